#include "Unit1.h"

#include "Unit2.h"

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

// A confirmed or dropped file's folder becomes the current folder, where Make List puts its
// list. One that cannot be entered now is reported when the list is made.
void EnterChosenFolder(const QString& file) {
    try {
        sorvale::EnterFolderOf(ToPath(file));
    } catch (const sorvale::ItemListError&) {
    }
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

TForm1::TForm1(TForm2* about, QWidget* parent) : QWidget(parent), OpenDialog1(this), about_(about) {
    ui.setupUi(this);
    PrepareForm(this);
    ConnectCommand(ui.SpeedButton1, this, [this] { SpeedButton1Click(); });
    ConnectCommand(ui.BitBtn1, this, [this] { BitBtn1Click(); });
    ConnectCommand(ui.BitBtn2, this, [this] { BitBtn2Click(); });
    for (QRadioButton* grade : ui.GroupBox1->findChildren<QRadioButton*>())
        grade->installEventFilter(this);
}

void TForm1::SpeedButton1Click() {
    if (OpenDialog1.Execute()) {
        ui.Edit1->setText(OpenDialog1.FileName);
        EnterChosenFolder(OpenDialog1.FileName);
    }
}

void TForm1::BitBtn1Click() {
    // The first checked grade in the table's order; its caption as the user sees it.
    QRadioButton* const buttons[] = {ui.RadioButton1, ui.RadioButton2, ui.RadioButton3,
                                     ui.RadioButton4, ui.RadioButton5, ui.RadioButton6};
    sorvale::GradeOption grade;
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        if (buttons[i]->isChecked()) {
            grade = {QFile::encodeName(buttons[i]->text()).toStdString(),
                     sorvale::GradeTable[i].Key};
            break;
        }
    }
    if (grade.Key.empty())
        return;
    // The file confirmed in the dialog, not whatever the path box holds.
    if (OpenDialog1.FileName.isEmpty()) {
        ShowMessage(this, tr("Select the file"));
        return;
    }
    const WaitCursor wait;
    // The list goes beside the file, in its folder, made current again in case it was left.
    const std::filesystem::path path = ToPath(OpenDialog1.FileName);
    sorvale::EnterFolderOf(path);
    sorvale::MakeItemList(path, grade, ListBuffer);
}

void TForm1::BitBtn2Click() {
    if (about_ != nullptr)
        about_->exec();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

// A file dropped on the window counts as confirmed in the dialog.
void TForm1::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    OpenDialog1.FileName = QFileInfo(urls.first().toLocalFile()).absoluteFilePath();
    ui.Edit1->setText(OpenDialog1.FileName);
    EnterChosenFolder(OpenDialog1.FileName);
    event->acceptProposedAction();
}

// The arrow keys move the check among the grades, as in any radio group: Up and Left go
// up the screen, Down and Right go down it.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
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

void TForm1::MoveGrade(QRadioButton* from, int step) {
    QList<QRadioButton*> grades = ui.GroupBox1->findChildren<QRadioButton*>();
    std::stable_sort(grades.begin(), grades.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    for (qsizetype i = grades.indexOf(from) + step; i >= 0 && i < grades.size(); i += step) {
        if (grades[i]->isEnabled()) {
            grades[i]->setChecked(true);
            grades[i]->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

int RunSorvale(int argc, char** argv) {
    TApplication app(argc, argv);
    TForm1 form1;
    if (const QScreen* screen = QApplication::primaryScreen())
        form1.move(screen->availableGeometry().center() - form1.rect().center());
    form1.show();
    // The window goes to the display now; the hidden About window is made meanwhile.
    QCoreApplication::processEvents();
    TForm2 form2;
    form1.SetAboutWindow(&form2);
    return app.exec();
}
