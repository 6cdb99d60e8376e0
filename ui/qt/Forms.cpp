#include "Forms.h"

#include "ItemList.h"
#include "Version.h"

#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// Enter or Return on a focused button presses it, as Space does, the way Windows has it.
class PressOnEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QAbstractButton*>(watched)->animateClick();
                return true;
            }
        }
        return false;
    }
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
    auto* enter = new PressOnEnter(form);
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        fit(button);
        if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))
            button->installEventFilter(enter);
    }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Sorvale");
    setApplicationVersion(SORVALE_VERSION);
    setDesktopFileName("org.example.Sorvale");
    // Small icons with their sizes given: none is read before the window system asks.
    QIcon icon;
    icon.addFile(":/sorvale-32.png", QSize(32, 32));
    icon.addFile(":/sorvale-64.png", QSize(64, 64));
    setWindowIcon(icon);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException();
    }
    return false;
}

void Application::handleException() noexcept {
    try {
        showException(QString::fromLocal8Bit(sorvale::CurrentErrorMessage()));
    } catch (...) {
        showException(QString::fromUtf8(sorvale::Tr("Not enough memory"))); // not even for the message
    }
}

void Application::showException(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
}

void LinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // The label moves its focus among its links as Tab moves it among widgets.
    if (event->reason() == Qt::TabFocusReason)
        QLabel::focusNextPrevChild(true);
    else if (event->reason() == Qt::BacktabFocusReason)
        QLabel::focusNextPrevChild(false);
}
