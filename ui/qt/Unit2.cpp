#include "Unit2.h"

#include "Unit1.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    ui.setupUi(this);
    setFixedSize(size());
    PrepareForm(this);

    // The notes sit on the menu colour, as a flat panel rather than an input box.
    QPalette memo = ui.Memo1->palette();
    memo.setColor(QPalette::Base, QApplication::palette("QMenu").color(QPalette::Window));
    ui.Memo1->setPalette(memo);
    ui.Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.Memo1->document()->setDocumentMargin(1);
    // All twelve lines fit; a scroll bar would only narrow the text until the last line wraps.
    ui.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TForm2::showEvent(QShowEvent* event) {
    // Centred on the screen the first time; afterwards wherever the user left it.
    if (!shown_) {
        shown_ = true;
        // Looked up in the icon theme only now: at start-up it would hold up the main window.
        ui.BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}
