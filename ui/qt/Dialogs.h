// The dialogs the forms use.
#pragma once

#include "MakeListCommand.h"

#include <QFileDialog>
#include <QMessageBox>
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

// A notice in a box with one OK button, titled with the program's name and wide enough for
// that title: the information icon for a message, the warning or error icon for those.
// Nothing for no notice. The same kinds of box as on Windows.
void ShowNotice(QWidget* owner, const sorvale::desktop::Notice& notice);
// The box itself, for a text made elsewhere (a failure inside Qt's event handling).
void ShowNoticeBox(QWidget* owner, QMessageBox::Icon icon, const QString& text);
