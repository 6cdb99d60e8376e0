#include "MainWindow.h"

#include "AboutWindow.h"
#include "Version.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>
#include <cstdio>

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
// is dropped, not kept for later.
class InputDropper : public QObject {
public:
    InputDropper() { QApplication::instance()->installEventFilter(this); }
    ~InputDropper() override { QApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

// Restores the cursor however the command ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

MainWindow::MainWindow(AboutWindow* about, QWidget* parent)
    : QWidget(parent), openDialog(this), about_(about) {
    ui.setupUi(this);
    QRadioButton* const designed[] = {ui.gradeNone, ui.gradeD, ui.gradeC,
                                      ui.gradeB,    ui.gradeA, ui.gradeS};
    static_assert(std::size(designed) == sorvale::GradeTable.size(),
                  "the form has a button for each row of the grade table, in its order");
    std::copy(std::begin(designed), std::end(designed), gradeButtons.begin());
    PrepareForm(this);
    // Never smaller than designed; wider, the path box grows and the buttons keep to the
    // right edge.
    setMinimumSize(size());
    pathBoxPlace_ = ui.pathBox->geometry();
    chooseButtonPlace_ = ui.chooseButton->geometry();
    makeListButtonPlace_ = ui.makeListButton->geometry();
    aboutButtonPlace_ = ui.aboutButton->geometry();
    ConnectCommand(ui.chooseButton, this, [this] { chooseFile(); });
    ConnectCommand(ui.makeListButton, this, [this] { makeList(); });
    ConnectCommand(ui.aboutButton, this, [this] { showAbout(); });
    for (QRadioButton* grade : gradeButtons) {
        grade->installEventFilter(this);
        connect(grade, &QAbstractButton::toggled, this, [this] { keepTabOnCheckedGrade(); });
    }
    keepTabOnCheckedGrade();
}

void MainWindow::choose(const std::filesystem::path& file) {
    chosen_ = sorvale::desktop::ChosenFile(file);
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
    const auto done = qScopeGuard([this] { running_ = false; });
    sorvale::desktop::MadeList made;
    {
        const WaitCursor wait;
        const InputDropper dropper;
        made = sorvale::desktop::MakeList(chosen_, buttonStates(), [] {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        });
    }
    using Notice = sorvale::desktop::Notice;
    const QString text = QString::fromLocal8Bit(made.Shown.Text);
    if (made.Shown.What == Notice::Kind::Message)
        ShowMessage(this, text);
    else if (made.Shown.What == Notice::Kind::Warning)
        ShowWarning(this, text);
    else if (made.Shown.What == Notice::Kind::Error)
        Application::showException(text);
}

void MainWindow::showAbout() {
    if (about_ != nullptr)
        about_->exec();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFiles(event->mimeData()).size() == 1)
        event->acceptProposedAction();
}

// A file dropped on the window counts as confirmed in the dialog.
void MainWindow::dropEvent(QDropEvent* event) {
    const auto files = DroppedFiles(event->mimeData());
    if (files.size() != 1)
        return;
    choose(files.front());
    event->acceptProposedAction();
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
    const int wider = width() - minimumWidth();
    ui.pathBox->setGeometry(pathBoxPlace_.adjusted(0, 0, wider, 0));
    ui.chooseButton->setGeometry(chooseButtonPlace_.translated(wider, 0));
    ui.makeListButton->setGeometry(makeListButtonPlace_.translated(wider, 0));
    ui.aboutButton->setGeometry(aboutButtonPlace_.translated(wider, 0));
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
