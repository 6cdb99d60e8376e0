#include "Dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileInfo>
#include <QMessageBox>

OpenFileDialog::OpenFileDialog(QWidget* parent) : parent_(parent) {}

bool OpenFileDialog::exec() {
    // Made when first needed: building a file dialog is a good part of a window's start.
    if (dialog_ == nullptr) {
        dialog_ = new QFileDialog(parent_);
        // Any name may be confirmed, even one of a file that does not exist.
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    }
    if (!fileName.isEmpty())
        dialog_->selectFile(fileName);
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

void ShowMessage(QWidget* owner, const QString& text) {
    QMessageBox::information(owner, owner->windowTitle(), text);
}

void ShowWarning(QWidget* owner, const QString& text) {
    QMessageBox::warning(owner, owner->windowTitle(), text);
}
