#include "MainWindow.h"

#include "AboutWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>

#include <algorithm>

namespace {

// Names of files on this system are bytes; Qt names them in Unicode.
std::filesystem::path ToPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// Restores the cursor however the command ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

MainWindow::MainWindow(AboutWindow* about, QWidget* parent) : QWidget(parent), openDialog(this), about_(about) {
    ui.setupUi(this);
    gradeButtons = {ui.gradeNone, ui.gradeD, ui.gradeC, ui.gradeB, ui.gradeA, ui.gradeS};
    PrepareForm(this);
    ConnectCommand(ui.chooseButton, this, [this] { chooseFile(); });
    ConnectCommand(ui.makeListButton, this, [this] { makeList(); });
    ConnectCommand(ui.aboutButton, this, [this] { showAbout(); });
    for (QRadioButton* grade : gradeButtons)
        grade->installEventFilter(this);
}

void MainWindow::chooseFile() {
    if (openDialog.Execute())
        ui.pathBox->setText(openDialog.FileName);
}

std::vector<sorvale::desktop::GradeButton> MainWindow::GradeButtons() const {
    std::vector<sorvale::desktop::GradeButton> buttons;
    for (const QRadioButton* button : gradeButtons)
        buttons.push_back({QFile::encodeName(button->text()).toStdString(), button->isChecked(),
                           button->isEnabled()});
    return buttons;
}

void MainWindow::makeList() {
    // The file confirmed in the dialog, not whatever the path box holds.
    sorvale::desktop::MadeList made;
    {
        const WaitCursor wait;
        made = sorvale::desktop::MakeList(ToPath(openDialog.FileName), GradeButtons());
    }
    if (made.Result == sorvale::desktop::MadeList::Outcome::NoFileChosen)
        ShowMessage(this, tr(sorvale::desktop::kSelectTheFile));
}

void MainWindow::showAbout() {
    if (about_ != nullptr)
        about_->exec();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

// A file dropped on the window counts as confirmed in the dialog.
void MainWindow::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    openDialog.FileName = QFileInfo(urls.first().toLocalFile()).absoluteFilePath();
    ui.pathBox->setText(openDialog.FileName);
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
                MoveGrade(grade, -1);
                return true;
            case Qt::Key_Down:
            case Qt::Key_Right:
                MoveGrade(grade, 1);
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::MoveGrade(QRadioButton* from, int step) {
    const auto at = std::find(gradeButtons.begin(), gradeButtons.end(), from);
    const auto to = sorvale::desktop::GradeAfter(GradeButtons(), at - gradeButtons.begin(), step);
    if (!to)
        return;
    gradeButtons[*to]->setChecked(true);
    gradeButtons[*to]->setFocus(Qt::TabFocusReason);
}

int RunSorvale(int argc, char** argv) {
    TApplication app(argc, argv);
    MainWindow mainWindow;
    if (const QScreen* screen = QApplication::primaryScreen())
        mainWindow.move(screen->availableGeometry().center() - mainWindow.rect().center());
    mainWindow.show();
    // The window goes to the display now; the hidden About window is made meanwhile.
    QCoreApplication::processEvents();
    AboutWindow aboutWindow;
    mainWindow.SetAboutWindow(&aboutWindow);
    return app.exec();
}
