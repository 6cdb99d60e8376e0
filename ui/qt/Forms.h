// What the two forms stand on: the application object (where every failure of a command
// ends up, in an error box), command wiring, and the forms' font.
#pragma once

#include "Layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <array>
#include <functional>

class QDialog;
class QGroupBox;
namespace Ui {
class AboutWindow;
class MainWindow;
} // namespace Ui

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

// Readies a form: Enter presses a focused button, as Space does, and `layOut` runs again
// whenever the form's font or style changes (the user's text size, a theme). The form
// keeps the application's font, which the platform's theme gives at the user's size.
void PrepareForm(QWidget* form, std::function<void()> layOut = {});

// The layout's view of the font `widget` is drawn in.
sorvale::desktop::LayoutFont LayoutFontOf(const QWidget* widget);

// The main window's grade buttons, one a row of the grade table, made in `group` with the
// table's captions: "No-Grade" disabled, the default grade checked; between `before` and
// `after` in tab order.
std::array<QRadioButton*, sorvale::desktop::kGrades>
MakeGradeButtons(QGroupBox* group, QWidget* before, QWidget* after);

// The status line's words, in full; all empty while it is empty.
struct StatusWords {
    sorvale::desktop::StatusLine Line; // as the desktop's command made it
    QString Before() const { return QString::fromLocal8Bit(Line.Before); }
    QString Link() const { return QString::fromLocal8Bit(Line.Link); }
    QString After() const { return QString::fromLocal8Bit(Line.After); }
};

// Places the main window's controls for its font and texts, in its width, on one layout
// for every front end; the window is never smaller than what holds them whole, and grows
// to that. The status line shows `status` whole: on a second line when it does not fit.
// `busyText` is what Make List says during a run, which it has room for too.
void LayOutMainWindow(QWidget* form, Ui::MainWindow& ui,
                      const std::array<QRadioButton*, sorvale::desktop::kGrades>& grades,
                      const StatusWords& status, const QString& busyText);

// The About window likewise: the notes whole, each line on one line, the version's line
// under them, Close in the middle.
void LayOutAboutWindow(QDialog* form, Ui::AboutWindow& ui);

// A label whose links Tab reaches at once: focused from the keyboard, the first link (the
// last, going back) has the focus, and Enter opens it.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent* event) override;
};
