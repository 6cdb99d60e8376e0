#include "AboutWindow.h"

#include "AboutNotes.h"
#include "MainWindow.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QScreen>
#include <QStyle>

#include <algorithm>

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    ui.setupUi(this);
    ui.notes->setPlainText(QString::fromUtf8(sorvale::desktop::AboutNotes()));
    setFixedSize(size());
    PrepareForm(this);

    // The notes sit on the menu colour, as a flat panel rather than an input box.
    QPalette memo = ui.notes->palette();
    memo.setColor(QPalette::Base, QApplication::palette("QMenu").color(QPalette::Window));
    ui.notes->setPalette(memo);
    ui.notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.notes->document()->setDocumentMargin(1);
    // All twelve lines fit; a scroll bar would only narrow the text until the last line wraps.
    ui.notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each line of the notes stays one line. In a font wider than the classic one the
    // longest would run past the edge: the notes then get a smaller size of the same font,
    // the largest with which every line fits.
    ui.notes->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The viewport takes its size only when first shown; it will span the memo's frame.
    const qreal room =
        ui.notes->width() - 2 * ui.notes->frameWidth() - 2 * ui.notes->document()->documentMargin();
    const QStringList lines = ui.notes->toPlainText().split('\n');
    QFont font = ui.notes->font();
    const auto widest = [&lines](const QFont& candidate) {
        const QFontMetricsF metrics(candidate);
        qreal most = 0;
        for (const QString& line : lines)
            most = std::max(most, metrics.horizontalAdvance(line));
        return most;
    };
    while (widest(font) > room && font.pointSizeF() > 5)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    ui.notes->setFont(font);
}

void AboutWindow::showEvent(QShowEvent* event) {
    // Centred on the screen the first time; afterwards wherever the user left it.
    if (!shown_) {
        shown_ = true;
        // Looked up in the icon theme only now: at start-up it would hold up the main window.
        ui.closeButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}
