#include "Dialogs.h"

#include "FileFilters.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

namespace {

// A filter as the dialog takes it: its name, with its pattern in brackets after it unless
// the name shows it already.
QString DialogFilter(const sorvale::desktop::FileFilter& filter) {
    const QString name = QString::fromUtf8(sorvale::Tr(filter.Name));
    const QString pattern = QString::fromUtf8(filter.Pattern);
    return name.endsWith('(' + pattern + ')') ? name : name + " (" + pattern + ')';
}

} // namespace

OpenFileDialog::OpenFileDialog(QWidget* parent) : parent_(parent) {}

bool OpenFileDialog::exec() {
    // Made when first needed: building a file dialog is a good part of a window's start.
    if (dialog_ == nullptr) {
        dialog_ = new QFileDialog(parent_);
        // Any name may be confirmed, even one of a file that does not exist.
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        QStringList filters;
        for (const auto& filter : sorvale::desktop::kItemDataFilters)
            filters << DialogFilter(filter);
        dialog_->setNameFilters(filters);
    }
    if (!fileName.isEmpty()) {
        // In the chosen file's folder, with its name, however long the path; shown by the
        // first filter that takes it.
        const QFileInfo chosen(fileName);
        dialog_->setDirectory(chosen.absolutePath());
        for (const auto& filter : sorvale::desktop::kItemDataFilters) {
            if (QDir::match(QString::fromUtf8(filter.Pattern), chosen.fileName())) {
                dialog_->selectNameFilter(DialogFilter(filter));
                break;
            }
        }
        dialog_->selectFile(chosen.fileName());
    }
    const bool accepted = dialog_->exec() == QDialog::Accepted;
    // A name confirmed with Enter while its completions were shown leaves their list open
    // after the dialog has closed, where it would take the next click.
    for (QCompleter* completer : dialog_->findChildren<QCompleter*>())
        completer->popup()->hide();
    if (!accepted || dialog_->selectedFiles().isEmpty())
        return false;
    fileName = QFileInfo(dialog_->selectedFiles().constFirst()).absoluteFilePath();
    return true;
}

void ShowNoticeBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, owner);
    // The window manager draws the title, in a bolder font, with its buttons beside it: the
    // box is made wide enough for both, however short its text.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int title = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                      4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(title, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

void ShowNotice(QWidget* owner, const sorvale::desktop::Notice& notice) {
    using Kind = sorvale::desktop::Notice::Kind;
    const QString text = QString::fromLocal8Bit(notice.Text);
    switch (notice.What) {
    case Kind::Nothing:
        return;
    case Kind::Message:
        return ShowNoticeBox(owner, QMessageBox::Information, text);
    case Kind::Warning:
        return ShowNoticeBox(owner, QMessageBox::Warning, text);
    case Kind::Error:
        return ShowNoticeBox(owner, QMessageBox::Critical, text);
    }
}
