#include "AboutWindow.h"

#include "AboutNotes.h"
#include "MainWindow.h"
#include "Notices.h"
#include "Version.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    ui.setupUi(this);
    ui.notes->setPlainText(QString::fromUtf8(sorvale::desktop::AboutNotes()));
    ui.versionLine->setText(QString::fromUtf8(sorvale::desktop::VersionLine(SORVALE_VERSION)));

    // The notes sit on the window's own background, in its text colour, as a flat panel
    // rather than an input box.
    QPalette memo = ui.notes->palette();
    memo.setColor(QPalette::Base, palette().color(QPalette::Window));
    memo.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    ui.notes->setPalette(memo);
    ui.notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.notes->document()->setDocumentMargin(1);
    // Each line of the notes stays one line: the window is laid out to hold the longest.
    ui.notes->setLineWrapMode(QPlainTextEdit::NoWrap);
    ui.notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PrepareForm(this, [this] { LayOutAboutWindow(this, ui); });
    LayOutAboutWindow(this, ui);
}

void AboutWindow::showEvent(QShowEvent* event) {
    // Centred on the screen the first time; afterwards wherever the user left it.
    if (!shown_) {
        shown_ = true;
        // Read only now: at start-up it would hold up the main window. The same glyph as on
        // Windows, with an image for each size it is drawn at.
        ui.closeButton->setIcon(QIcon(":/close.ico"));
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}
