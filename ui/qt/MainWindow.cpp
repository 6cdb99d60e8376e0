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
#include <QSessionManager>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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
// Esc anywhere goes to the run.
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

constexpr const char* kAnnouncement = "runAnnouncement";

// The main window is a window to assistive technologies, not a pane in one; what it says at
// the end of a run is a notification, which screen readers read out as it shows.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("MainWindow"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (object->objectName() == QLatin1String(kAnnouncement))
        return new QAccessibleWidget(widget, QAccessible::Notification);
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
    // Screen readers are told what came of a run by a notification that shows each time,
    // without the focus moving; the status line shows the words. It takes no room and no
    // focus.
    announcement_ = new QWidget(this);
    announcement_->setObjectName(kAnnouncement);
    announcement_->setGeometry(0, 0, 0, 0);
    announcement_->setFocusPolicy(Qt::NoFocus);
    announcement_->hide();
    makeListText_ = ui.makeListButton->text();
    gradeButtons = MakeGradeButtons(ui.gradeGroup, ui.aboutButton, ui.statusLine);
    PrepareForm(this, [this] { fitStatus(); });
    fitStatus();
    resize(minimumSize());
    ConnectCommand(ui.chooseButton, this, [this] { chooseFile(); });
    // During a run the button is Cancel.
    ConnectCommand(ui.makeListButton, this, [this] { onMakeListPressed(); });
    ConnectCommand(ui.aboutButton, this, [this] { showAbout(); });
    connect(ui.statusLine, &QLabel::linkActivated, this, [this] { openListFolder(); });
    for (QRadioButton* grade : gradeButtons) {
        grade->installEventFilter(this);
        connect(grade, &QAbstractButton::toggled, this, [this](bool checked) {
            keepTabOnCheckedGrade();
            if (checked)
                run_.On(sorvale::desktop::WindowEvent::Change);
        });
    }
    keepTabOnCheckedGrade();
    // The session ends as the window closes: a run stops, and the old list stays.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (run_.On(sorvale::desktop::WindowEvent::EndSession) == sorvale::desktop::Response::Go)
            close();
    });
}

void MainWindow::choose(const std::filesystem::path& file) {
    if (run_.On(sorvale::desktop::WindowEvent::Change) != sorvale::desktop::Response::Go)
        return;
    chosen_ = sorvale::desktop::ChosenFile(file);
    openDialog.fileName = QFile::decodeName(QByteArray::fromStdString(chosen_.native()));
    ui.pathBox->setText(openDialog.fileName);
    // The end of a long path, where the file's name is.
    ui.pathBox->setCursorPosition(static_cast<int>(ui.pathBox->text().size()));
}

void MainWindow::chooseFile() {
    if (run_.On(sorvale::desktop::WindowEvent::Choose) == sorvale::desktop::Response::Go &&
        openDialog.exec())
        choose(ToPath(openDialog.fileName));
}

std::vector<sorvale::desktop::GradeButton> MainWindow::buttonStates() const {
    std::vector<sorvale::desktop::GradeButton> buttons;
    for (const QRadioButton* button : gradeButtons)
        buttons.push_back({QFile::encodeName(button->text()).toStdString(), button->isChecked(),
                           button->isEnabled()});
    return buttons;
}

void MainWindow::onMakeListPressed() {
    if (run_.On(sorvale::desktop::WindowEvent::MakeList) == sorvale::desktop::Response::Go)
        runMakeList();
}

void MainWindow::runMakeList() {
    std::optional<sorvale::desktop::MakeListResult> made;
    {
        const RunInput input(ui.makeListButton,
                             [this] { run_.On(sorvale::desktop::WindowEvent::Escape); });
        made = run_.Run(chosen_, buttonStates());
    }
    if (!made)
        return; // a run is under way
    // A press held on Cancel does not become a click on Make List.
    ui.makeListButton->setDown(false);
    if (run_.CloseAfterRun()) {
        // The user closed the window to stop the run: it is stopped, and the window goes.
        close();
        return;
    }
    using Outcome = sorvale::desktop::MakeListResult::Outcome;
    if (made->Result == Outcome::Written)
        listFolder_ = made->ListFile.parent_path();
    ShowNotice(this, made->Shown);
}

void MainWindow::Serve() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MainWindow::Show(const sorvale::desktop::RunView& view) {
    QWidget* const others[] = {ui.pathBox, ui.chooseButton, ui.aboutButton, ui.gradeGroup};
    // The focus goes to Cancel for the run and comes back where it was.
    if (view.SaysCancel && !busyShown_) {
        focusBeforeRun_ = focusWidget();
        ui.makeListButton->setFocus(Qt::OtherFocusReason);
    }
    for (QWidget* control : others)
        control->setEnabled(view.OthersEnabled);
    setAcceptDrops(view.AcceptsDrops);
    ui.makeListButton->setText(view.SaysCancel ? QString::fromUtf8(sorvale::Tr(sorvale::desktop::kCancel))
                                               : makeListText_);
    // Busy over the window, but Cancel looks ready to be pressed.
    if (view.Busy) {
        setCursor(Qt::WaitCursor);
        ui.makeListButton->setCursor(Qt::ArrowCursor);
    } else {
        unsetCursor();
        ui.makeListButton->unsetCursor();
    }
    if (!view.SaysCancel && busyShown_ && focusBeforeRun_ != nullptr &&
        focusBeforeRun_->isEnabled())
        focusBeforeRun_->setFocus(Qt::OtherFocusReason);
    busyShown_ = view.SaysCancel;
    showStatus(view.Status, view.Tell);
}

void MainWindow::showStatus(const sorvale::desktop::StatusLine& line, bool tell) {
    const auto text = [](const std::string& bytes) { return QString::fromLocal8Bit(bytes); };
    const QString name = text(line.Text());
    if (line.Link.empty()) {
        listFolder_.clear();
        ui.statusLine->setToolTip({});
        if (ui.statusLine->hasFocus())
            focusNextChild();
        ui.statusLine->setFocusPolicy(Qt::NoFocus);
    } else {
        // Reachable by Tab now that it has a link.
        ui.statusLine->setFocusPolicy(Qt::TabFocus);
    }
    // Screen readers say the line when a run has ended, and again when the same words come
    // again: once each time, by the name, which is set before the text so that the label
    // does not tell of the text as well.
    // During a run the name stays what came of the last one.
    if (tell && ui.statusLine->accessibleName() == name) {
        QAccessibleEvent said(ui.statusLine, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&said);
    } else if (tell || (name.isEmpty() && !busyShown_ &&
                        !ui.statusLine->accessibleName().isEmpty())) {
        ui.statusLine->setAccessibleName(name);
    }
    if (tell && !name.isEmpty()) {
        announcement_->hide();
        announcement_->setAccessibleName(name);
        announcement_->show();
    }
    status_.Line = line;
    fitStatus();
    ui.statusLine->setToolTip(name);
}

void MainWindow::fitStatus() {
    LayOutMainWindow(this, ui, gradeButtons, status_,
                     QString::fromUtf8(sorvale::Tr(sorvale::desktop::kCancel)));
}

void MainWindow::openListFolder() {
    if (!listFolder_.empty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(
                                    QByteArray::fromStdString(listFolder_.native())))))
        ShowNotice(this, {sorvale::desktop::Notice::Kind::Error,
                          sorvale::desktop::FolderNotOpened(sorvale::DisplayName(listFolder_))});
}

void MainWindow::showAbout() {
    if (about_ != nullptr &&
        run_.On(sorvale::desktop::WindowEvent::About) == sorvale::desktop::Response::Go)
        about_->exec();
}

// Closing the window during a run stops it; the window closes once it has stopped, so no
// run goes on without a window, and the old list stays as it was.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (run_.On(sorvale::desktop::WindowEvent::Close) != sorvale::desktop::Response::Go) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// One local file may be dropped, but not while a list is being made.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (run_.View().AcceptsDrops && DroppedFiles(event->mimeData()).size() == 1)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!run_.View().AcceptsDrops)
        event->ignore();
    else
        QWidget::dragMoveEvent(event);
}

// A file dropped on the window counts as confirmed in the dialog.
void MainWindow::dropEvent(QDropEvent* event) {
    const auto files = DroppedFiles(event->mimeData());
    if (files.size() != 1 ||
        run_.On(sorvale::desktop::WindowEvent::Drop) != sorvale::desktop::Response::Go) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    choose(files.front());
    event->acceptProposedAction();
}

// Enter presses Make List (Cancel during a run), wherever the focus is, as a dialog's
// default button does; a focused button takes Enter itself.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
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

int RunSorvale(int argc, char** argv, const StartPlatform& platform) {
    std::vector<char*> given(argv, argv + argc + 1); // Qt takes its options out of argv
    const int givenCount = argc;
    std::optional<Application> app(std::in_place, argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of argv; the rest are ours.
    const auto start =
        sorvale::desktop::ParseStartArguments(Arguments(argc, argv), "sorvale", SORVALE_VERSION);
    if (const int status = Answer(start); status >= 0)
        return status;
    if (platform.WithoutDisplay != nullptr) {
        std::fputs(platform.WithoutDisplay, stderr);
        return 1;
    }
    if (platform.LeaveStandIn != nullptr) {
        // What looked like --help was the value of one of Qt's options: the windows are
        // shown after all, on the platform they were to be shown on.
        app.reset();
        platform.LeaveStandIn();
        argc = givenCount;
        app.emplace(argc, given.data());
    }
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
    return app->exec();
}
