#include "MainWindow.h"

#include "AboutWindow.h"
#include "Notices.h"
#include "Version.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Names of files on this system are bytes; Qt names them in Unicode.
std::filesystem::path ToPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// The local files of a drop, by the bytes of their names. A file manager sends them as a
// list of file URLs with the bytes percent-encoded, UTF-8 or not; they are read from that
// list as sent, since Qt's URLs hold Unicode and would lose a name that is not UTF-8.
// Nothing when anything dropped is not a local file.
std::vector<std::filesystem::path> DroppedFiles(const QMimeData* data) {
    std::vector<std::filesystem::path> files;
    for (const QByteArray& line : data->data("text/uri-list").split('\n')) {
        QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        if (!uri.startsWith("file:"))
            return {};
        uri = uri.mid(5);
        if (uri.startsWith("//")) {
            const qsizetype slash = uri.indexOf('/', 2);
            const QByteArray host = uri.mid(2, slash < 0 ? -1 : slash - 2);
            if (slash < 0 || !(host.isEmpty() || host == "localhost"))
                return {};
            uri = uri.mid(slash);
        }
        files.emplace_back(QByteArray::fromPercentEncoding(uri).toStdString());
    }
    return files;
}

// While a list is made the window repaints, but what the user types or clicks meanwhile
// is dropped, not kept for later: only the Cancel button takes its clicks and keys, and
// Esc anywhere stops the run.
class RunInput : public QObject {
public:
    RunInput(QAbstractButton* cancel, std::function<void()> onEscape)
        : cancel_(cancel), onEscape_(std::move(onEscape)) {
        QApplication::instance()->installEventFilter(this);
    }
    ~RunInput() override { QApplication::instance()->removeEventFilter(this); }
    RunInput(const RunInput&) = delete;
    RunInput& operator=(const RunInput&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                onEscape_();
                return true;
            }
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            // A window hands its input on to the control it is for, where it is judged.
            return watched != cancel_ && !watched->isWindowType();
        default:
            return false;
        }
    }

private:
    QAbstractButton* cancel_;
    std::function<void()> onEscape_;
};

// Restores the cursor however the command ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The main window is a window to assistive technologies, not a pane in one.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("MainWindow") && object != nullptr && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

MainWindow::MainWindow(AboutWindow* about, QWidget* parent)
    : QWidget(parent), openDialog(this), about_(about) {
    static const bool accessible = [] {
        QAccessible::installFactory(MainWindowAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    ui.setupUi(this);
    makeListText_ = ui.makeListButton->text();
    gradeButtons = MakeGradeButtons(ui.gradeGroup, ui.aboutButton, ui.statusLine);
    PrepareForm(this, [this] { fitStatus(); });
    fitStatus();
    resize(minimumSize());
    ConnectCommand(ui.chooseButton, this, [this] { chooseFile(); });
    // During a run the button is Cancel.
    ConnectCommand(ui.makeListButton, this, [this] { running_ ? cancelRun() : makeList(); });
    ConnectCommand(ui.aboutButton, this, [this] { showAbout(); });
    connect(ui.statusLine, &QLabel::linkActivated, this, [this] { openListFolder(); });
    for (QRadioButton* grade : gradeButtons) {
        grade->installEventFilter(this);
        connect(grade, &QAbstractButton::toggled, this, [this](bool checked) {
            keepTabOnCheckedGrade();
            // The line spoke of the list of another grade.
            if (checked)
                clearStatus();
        });
    }
    keepTabOnCheckedGrade();
}

void MainWindow::choose(const std::filesystem::path& file) {
    chosen_ = sorvale::desktop::ChosenFile(file);
    clearStatus();
    openDialog.fileName = QFile::decodeName(QByteArray::fromStdString(chosen_.native()));
    ui.pathBox->setText(openDialog.fileName);
    // The end of a long path, where the file's name is.
    ui.pathBox->setCursorPosition(static_cast<int>(ui.pathBox->text().size()));
}

void MainWindow::chooseFile() {
    if (openDialog.exec())
        choose(ToPath(openDialog.fileName));
}

std::vector<sorvale::desktop::GradeButton> MainWindow::buttonStates() const {
    std::vector<sorvale::desktop::GradeButton> buttons;
    for (const QRadioButton* button : gradeButtons)
        buttons.push_back({QFile::encodeName(button->text()).toStdString(), button->isChecked(),
                           button->isEnabled()});
    return buttons;
}

void MainWindow::makeList() {
    // A press that reaches here while a list is being made does not start another.
    if (running_)
        return;
    running_ = true;
    closeAfterRun_ = false;
    stop_ = std::stop_source();
    sorvale::desktop::MadeList made;
    {
        const auto done = qScopeGuard([this] {
            setBusy(false);
            running_ = false;
        });
        setBusy(true);
        const WaitCursor wait;
        const RunInput input(ui.makeListButton, [this] { cancelRun(); });
        bool cancelShown = false; // the window has repainted since the run began
        made = sorvale::desktop::MakeList(
            chosen_, buttonStates(),
            [&cancelShown] {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                cancelShown = true;
            },
            stop_.get_token());
        // Once Cancel has been seen, what came while the list was written is taken while
        // the run still counts: a late Cancel does not become a new Make List, nor a press
        // held on it a click. (A run too short to show Cancel leaves a second press to make
        // the list again.)
        if (cancelShown) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            ui.makeListButton->setDown(false);
        }
    }
    using Outcome = sorvale::desktop::MadeList::Outcome;
    if (closeAfterRun_) {
        // The user closed the window to stop the run: it is stopped, and the window goes.
        close();
        return;
    }
    if (made.Result == Outcome::Written)
        showStatus(made);
    ShowNotice(this, made.Shown);
}

void MainWindow::cancelRun() {
    if (running_)
        stop_.request_stop();
}

void MainWindow::setBusy(bool busy) {
    QWidget* const others[] = {ui.pathBox, ui.chooseButton, ui.aboutButton, ui.gradeGroup,
                               ui.statusLine};
    // The focus goes to Cancel for the run and comes back where it was.
    if (busy) {
        focusBeforeRun_ = focusWidget();
        ui.makeListButton->setFocus(Qt::OtherFocusReason);
    }
    for (QWidget* control : others)
        control->setEnabled(!busy);
    setAcceptDrops(!busy);
    ui.makeListButton->setText(busy ? QString::fromUtf8(sorvale::desktop::kCancel) : makeListText_);
    if (!busy && focusBeforeRun_ != nullptr && focusBeforeRun_->isEnabled())
        focusBeforeRun_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showStatus(const sorvale::desktop::MadeList& made) {
    const auto text = [](const std::string& bytes) { return QString::fromLocal8Bit(bytes); };
    const sorvale::desktop::StatusLine& line = made.Status;
    listFolder_ = made.ListFile.parent_path();
    // Screen readers say the line when it changes, and again when the same list is made
    // again: once each time, by the name, which is set before the text so that the label
    // does not tell of the text as well.
    const QString name = text(line.Text());
    if (ui.statusLine->accessibleName() == name) {
        QAccessibleEvent said(ui.statusLine, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&said);
    } else {
        ui.statusLine->setAccessibleName(name);
    }
    status_.Line = line;
    fitStatus();
    ui.statusLine->setToolTip(name);
    // Reachable by Tab now that it has a link.
    ui.statusLine->setFocusPolicy(Qt::TabFocus);
}

void MainWindow::fitStatus() {
    LayOutMainWindow(this, ui, gradeButtons, status_, QString::fromUtf8(sorvale::desktop::kCancel));
}

void MainWindow::clearStatus() {
    if (ui.statusLine->text().isEmpty())
        return;
    status_ = {};
    if (ui.statusLine->hasFocus())
        focusNextChild();
    fitStatus();
    ui.statusLine->setToolTip({});
    ui.statusLine->setFocusPolicy(Qt::NoFocus);
    ui.statusLine->setAccessibleName({});
    listFolder_.clear();
}

void MainWindow::openListFolder() {
    if (!listFolder_.empty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(
                                    QByteArray::fromStdString(listFolder_.native())))))
        ShowNotice(this, {sorvale::desktop::Notice::Kind::Error,
                          sorvale::desktop::FolderNotOpened(sorvale::DisplayName(listFolder_))});
}

void MainWindow::showAbout() {
    if (about_ != nullptr)
        about_->exec();
}

// Closing the window during a run stops it; the window closes once it has stopped, so no
// run goes on without a window, and the old list stays as it was.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (running_) {
        closeAfterRun_ = true;
        cancelRun();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// One local file may be dropped, but not while a list is being made.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!running_ && DroppedFiles(event->mimeData()).size() == 1)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (running_)
        event->ignore();
    else
        QWidget::dragMoveEvent(event);
}

// A file dropped on the window counts as confirmed in the dialog.
void MainWindow::dropEvent(QDropEvent* event) {
    const auto files = DroppedFiles(event->mimeData());
    if (running_ || files.size() != 1) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    choose(files.front());
    event->acceptProposedAction();
}

// Enter makes the list, wherever the focus is, as a dialog's default button does; a
// focused button takes Enter itself.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!running_)
            ui.makeListButton->animateClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The arrow keys move the check among the grades, as in any radio group: Up and Left go
// up the screen, Down and Right go down it.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* grade = qobject_cast<QRadioButton*>(watched);
    if (grade != nullptr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                moveGrade(grade, -1);
                return true;
            case Qt::Key_Down:
            case Qt::Key_Right:
                moveGrade(grade, 1);
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::keepTabOnCheckedGrade() {
    for (QRadioButton* grade : gradeButtons)
        grade->setFocusPolicy(grade->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    fitStatus();
    QWidget::resizeEvent(event);
}

void MainWindow::moveGrade(QRadioButton* from, int step) {
    const auto at = std::find(gradeButtons.begin(), gradeButtons.end(), from);
    const auto to = sorvale::desktop::GradeAfter(buttonStates(), at - gradeButtons.begin(), step);
    if (!to)
        return;
    gradeButtons[*to]->setChecked(true);
    gradeButtons[*to]->setFocus(Qt::TabFocusReason);
}

namespace {

std::vector<std::filesystem::path> Arguments(int argc, char** argv) {
    std::vector<std::filesystem::path> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]); // bytes, as the system gives them
    return arguments;
}

// Prints what the command line asked for; returns the exit status, or -1 to start.
int Answer(const sorvale::desktop::StartRequest& request) {
    using Kind = sorvale::desktop::StartRequest::Kind;
    switch (request.What) {
    case Kind::Help:
    case Kind::Version:
        std::fputs(request.Text.c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case Kind::UsageError:
        std::fputs(request.Text.c_str(), stderr);
        return 2;
    case Kind::Start:
        break;
    }
    return -1;
}

} // namespace

int RunSorvale(int argc, char** argv) {
    // --help and --version need no display, so they are answered before Qt starts.
    const auto request =
        sorvale::desktop::ParseStartArguments(Arguments(argc, argv), "sorvale", SORVALE_VERSION);
    if (request.What != sorvale::desktop::StartRequest::Kind::UsageError) {
        if (const int status = Answer(request); status >= 0)
            return status;
    }
    Application app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of argv; the rest are ours.
    const auto start =
        sorvale::desktop::ParseStartArguments(Arguments(argc, argv), "sorvale", SORVALE_VERSION);
    if (const int status = Answer(start); status >= 0)
        return status;
    MainWindow mainWindow;
    if (!start.File.empty())
        mainWindow.choose(start.File);
    if (const QScreen* screen = QApplication::primaryScreen())
        mainWindow.move(screen->availableGeometry().center() - mainWindow.rect().center());
    mainWindow.show();
    // The window goes to the display now; the hidden About window is made meanwhile.
    QCoreApplication::processEvents();
    AboutWindow aboutWindow;
    mainWindow.setAboutWindow(&aboutWindow);
    return app.exec();
}
