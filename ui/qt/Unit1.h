// The main window, the open-file dialog it keeps, and the program's start-up.
#pragma once

#include "ItemList.h"
#include "ui_Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QWidget>

class TForm2;

// The application object: where a failure of a command or an event handler ends up. It
// is shown in an error box and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception being handled in the application's error box. Call it from a
    // catch block.
    static void HandleException() noexcept;
    // Shows `message` in the application's error box.
    static void ShowException(const QString& message);
};

// Makes a button's click run `command`. Whatever the command throws goes to the
// application's error box right here: Qt is built without exceptions, so one must not
// unwind through its signal and event code.
template <class Command>
void ConnectCommand(QAbstractButton* button, QObject* context, Command command) {
    QObject::connect(button, &QAbstractButton::clicked, context, [command] {
        try {
            command();
        } catch (...) {
            TApplication::HandleException();
        }
    });
}

// The open-file dialog: a Qt file dialog that the main window keeps for its whole life,
// and the file name the user last confirmed in it.
class TOpenDialog {
public:
    explicit TOpenDialog(QWidget* parent);

    // Shows the dialog, opened on the last confirmed file. Returns whether the user
    // confirmed a file; FileName is then that file.
    bool Execute();

    QString FileName;

private:
    QWidget* parent_;
    QFileDialog* dialog_ = nullptr; // a child of the window, so it lives as long as it
};

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // `about` is the About window that the About command shows.
    explicit TForm1(TForm2* about = nullptr, QWidget* parent = nullptr);
    void SetAboutWindow(TForm2* about) { about_ = about; }

    Ui::TForm1 ui;
    TOpenDialog OpenDialog1;
    // The last list made, kept until the next one.
    sorvale::NameList ListBuffer;

public slots:
    void SpeedButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Checks and focuses the next enabled grade after `from` in screen order, `step` = 1
    // downwards, -1 upwards; at either end the check stays.
    void MoveGrade(QRadioButton* from, int step);

    TForm2* about_;
};

// Gives a form its font: "MS Sans Serif" 8 pt where it is installed, else the system's
// sans-serif at 8 pt. A label or button whose text would be clipped in that font is
// widened just enough, keeping its place.
void PrepareForm(QWidget* form);

// Start-up: the application, the main window, the hidden About window, the event loop.
int RunSorvale(int argc, char** argv);
