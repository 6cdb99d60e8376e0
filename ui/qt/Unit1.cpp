#include "Unit1.h"

#include "Unit2.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>

#include <algorithm>
#include <exception>
#include <new>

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

void PrepareForm(QWidget* form) {
    // "MS Sans Serif" where installed, else the application's font. Resolved when the
    // font is first used, by the font matcher: asking the font database whether the
    // family exists would load every font on the system first, and slow the start.
    QFont font = QApplication::font();
    font.setFamilies({"MS Sans Serif", font.family()});
    font.setPointSize(8);
    form->setFont(font);
    const auto fit = [](QWidget* widget) {
        const int need = widget->sizeHint().width();
        if (need > widget->width())
            widget->resize(need, widget->height());
    };
    for (QLabel* label : form->findChildren<QLabel*>())
        fit(label);
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
        fit(button);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Sorvale");
    setApplicationVersion(SORVALE_VERSION);
    setDesktopFileName("org.example.Sorvale");
    // Small icons with their sizes given: none is read before the window system asks.
    QIcon icon;
    icon.addFile(":/sorvale-32.png", QSize(32, 32));
    icon.addFile(":/sorvale-64.png", QSize(64, 64));
    setWindowIcon(icon);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
    }
    return false;
}

void TApplication::HandleException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        ShowException(tr("Not enough memory"));
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(tr("An unknown error occurred."));
    }
}

void TApplication::ShowException(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
}

TOpenDialog::TOpenDialog(QWidget* parent) : parent_(parent) {}

bool TOpenDialog::Execute() {
    // Made when first needed: building a file dialog is a good part of a window's start.
    if (dialog_ == nullptr) {
        dialog_ = new QFileDialog(parent_);
        // Any name may be confirmed, even one of a file that does not exist.
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    }
    if (!FileName.isEmpty())
        dialog_->selectFile(FileName);
    const bool accepted = dialog_->exec() == QDialog::Accepted;
    // A name confirmed with Enter while its completions were shown leaves their list open
    // after the dialog has closed, where it would take the next click.
    for (QCompleter* completer : dialog_->findChildren<QCompleter*>())
        completer->popup()->hide();
    if (!accepted || dialog_->selectedFiles().isEmpty())
        return false;
    FileName = QFileInfo(dialog_->selectedFiles().constFirst()).absoluteFilePath();
    return true;
}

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
        QMessageBox::information(this, windowTitle(), tr("Select the file"));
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
