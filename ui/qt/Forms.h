// What the two forms stand on: the application object (where every failure of a command
// ends up, in an error box), command wiring, and the forms' font.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWidget>

// The application object: where a failure of a command or an event handler ends up. It
// is shown in an error box and the program goes on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception being handled in the application's error box. Call it from a
    // catch block.
    static void handleException() noexcept;
    // Shows `message` in the application's error box.
    static void showException(const QString& message);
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
            Application::handleException();
        }
    });
}

// Gives a form its font: "MS Sans Serif" 8 pt where it is installed, else the system's
// sans-serif at 8 pt. A label or button whose text would be clipped in that font is
// widened just enough, keeping its place. Enter presses a focused button, as Space does.
void PrepareForm(QWidget* form);

// A label whose links Tab reaches at once: focused from the keyboard, the first link (the
// last, going back) has the focus, and Enter opens it.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent* event) override;
};
