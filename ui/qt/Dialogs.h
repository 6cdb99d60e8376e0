// The dialogs the forms use.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QWidget>

// The open-file dialog: a Qt file dialog that the main window keeps for its whole life,
// and the file name the user last confirmed in it.
class OpenFileDialog {
public:
    explicit OpenFileDialog(QWidget* parent);

    // Shows the dialog, opened on the last confirmed file. Returns whether the user
    // confirmed a file; fileName is then that file.
    bool exec();

    QString fileName;

private:
    QWidget* parent_;
    QFileDialog* dialog_ = nullptr; // a child of the window, so it lives as long as it
};

// A plain message box with one OK button, titled as `owner` is.
void ShowMessage(QWidget* owner, const QString& text);
// The same with the warning icon.
void ShowWarning(QWidget* owner, const QString& text);
