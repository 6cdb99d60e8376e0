// The Qt program in German, started as the program starts (ui/qt/Languages.h) under a
// German locale (with_locale.sh): its forms, its messages and Qt's own file dialog speak
// German, numbers are written as German writes them, and what stays the same in every
// language (the grade captions, the list's name and bytes) does.
#include "AboutWindow.h"
#include "DesktopCommand.h"
#include "Forms.h"
#include "HeldRun.h"
#include "Languages.h"
#include "MainWindow.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest>

namespace fs = std::filesystem;

// Drives the program's own windows and engine and compares what they show with literal German
// strings, so a changed translation fails here by its exact wording. The language is state of the
// whole process: main sets it before any window exists, and the tests share it. Each test builds
// its own MainWindow where it needs one, and those that write files use their own scratch folder.
// The one test that switches to English must switch back before it ends, or the tests after it
// would read the wrong language.
class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this first and skips the other tests when it fails, so a missing German locale
    // shows as one failure here and not as a mismatch for each string.
    void initTestCase() {
        QCOMPARE(QString::fromStdString(sorvale::texts::Language()), QString("de"));
    }

    // The windows are never shown: their texts must be German as soon as they are constructed.
    void theFormsSpeakGerman() {
        MainWindow window;
        QCOMPARE(window.ui.makeListButton->text(), QString("&Liste erstellen"));
        QCOMPARE(window.ui.aboutButton->text(), QString("Ü&ber"));
        QCOMPARE(window.ui.gradeGroup->title(), QString("Stufe wählen"));
        QCOMPARE(window.ui.pathLabel->text(), QString("Itemdaten"));
        QCOMPARE(window.ui.chooseButton->accessibleName(), QString("Item-Datei auswählen"));
        // The grade captions are the game's words, and part of the lists' names.
        QStringList captions;
        for (const QRadioButton* grade : window.gradeButtons)
            captions << grade->text();
        QCOMPARE(captions, QStringList({"No-Grade", "D-Grade", "C-Grade", "B-Grade", "A-Grade",
                                        "S-Grade"}));
        AboutWindow about;
        QCOMPARE(about.windowTitle(), QString("Über"));
        QCOMPARE(about.ui.closeButton->text(), QString("&Schließen"));
        const QString notes = about.ui.notes->toPlainText();
        // Only the first two lines and the credits are pinned; the wording between them can change
        // without failing here.
        QVERIFY2(notes.startsWith("Bedienung:\n-Speichern Sie Ihre itemdata.txt als ANSI\n"),
                 qPrintable(notes));
        // The credits stay as they are.
        QVERIFY2(notes.endsWith("Program maded by Tarvel\nDrevane Team\n\n"
                                "For Spam and more: info@example.org"),
                 qPrintable(notes));
    }

    void qtsFileDialogSpeaksGerman() {
        MainWindow window;
        window.show();
        QString lookIn, fileName, filter, open, cancel;
        bool seen = false;
        // Queued before exec() because exec() blocks: the timer fires inside the dialog's own
        // event loop, when the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr) {
                seen = true;
                lookIn = dialog->findChild<QLabel*>("lookInLabel")->text();
                fileName = dialog->findChild<QLabel*>("fileNameLabel")->text();
                filter = dialog->findChild<QComboBox*>("fileTypeCombo")->currentText();
                const auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
                open = buttons->button(QDialogButtonBox::Open)->text();
                cancel = buttons->button(QDialogButtonBox::Cancel)->text();
                dialog->reject();
            }
        });
        // If the first timer found no QFileDialog, nothing would end exec(). This closes whatever
        // modal is open after five seconds, and the check of seen then reports the failure.
        QTimer::singleShot(5000, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                static_cast<QDialog*>(modal)->reject();
        });
        window.openDialog.exec();
        QVERIFY(seen);
        QCOMPARE(lookIn, QString("Suchen in:"));
        QCOMPARE(fileName, QString("Datei&name:"));
        QCOMPARE(filter, QString("Textdateien (*.txt)"));
        // The mnemonic mark is dropped so that only the word counts, wherever the ampersand
        // stands.
        QCOMPARE(open.remove('&'), QString("Öffnen"));
        QCOMPARE(cancel.remove('&'), QString("Abbrechen"));
    }

    void aListIsCountedInGermanAndNamedAndWrittenAsInEnglish() {
        const sorvale::test::ScratchFolder folder;
        const fs::path itemData = folder.path() / "itemdata.txt";
        // The list is written beside its input, so the example is copied and its own folder stays
        // untouched.
        fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, itemData);
        MainWindow window;
        window.choose(itemData);
        QTest::mouseClick(window.ui.makeListButton, Qt::LeftButton);
        QTRY_COMPARE(window.ui.statusLine->accessibleName(),
                     QString("8 Elemente in „List of items D-Grade.txt“"));
        // The same bytes the engine writes in English.
        const fs::path english = folder.path() / "english.txt";
        // The language is restored before the comparison, since a failing QCOMPARE leaves the test
        // at once and would skip anything after it.
        sorvale::texts::UseCatalogue({}, {});
        sorvale::MakeItemList(itemData, sorvale::GradeTable[sorvale::kDefaultGrade], english);
        UseUserLanguage();
        QCOMPARE(sorvale::test::ReadFile(folder.path() / "List of items D-Grade.txt"),
                 sorvale::test::ReadFile(english));
    }

    // A run's words: how far the read is, Cancel, and what the line says once the run has
    // stopped, each as the window shows it.
    void aRunSpeaksGerman() {
        const sorvale::test::ScratchFolder folder;
        const fs::path itemData = folder.path() / "big.txt";
        sorvale::test::WriteFile(itemData, sorvale::test::LongItemData(3));
        MainWindow window;
        sorvale::test::HeldRun held;
        window.runController().Watch(&held);
        window.choose(itemData);
        // The status line holds rich text, so its markup is removed before comparing.
        const auto line = [&window] {
            return QTextDocumentFragment::fromHtml(window.ui.statusLine->text()).toPlainText();
        };
        std::uint64_t read = 0, of = 0; // at the first call, which the line shows
        QString reading, cancel;
        // Called from within the run. The line shows the first call's progress by the second call,
        // so the figures are kept at call 1 and the text is read at call 2. The button says Cancel
        // by then, and clicking it stops the run.
        held.OnReading = [&](int call) {
            if (call == 1) {
                read = held.LastRead;
                of = held.LastSize;
            }
            if (call != 2)
                return;
            reading = line();
            cancel = window.ui.makeListButton->text();
            QTest::mouseClick(window.ui.makeListButton, Qt::LeftButton);
        };
        // The checks below do not wait: they rely on the run having ended when this click returns.
        QTest::mouseClick(window.ui.makeListButton, Qt::LeftButton);
        // Shows that the callback ran, and keeps the division below from dividing by zero.
        QVERIFY(of > 0);
        // Multiplied before dividing, as whole numbers: 250 of 1000 gives 25, where 250 / 1000
        // first would give 0.
        QCOMPARE(reading, QString::fromUtf8("Wird gelesen\u2026 %1 %").arg(read * 100 / of));
        QCOMPARE(cancel, QString("Abbrechen"));
        QCOMPARE(line(), QString("Angehalten: Die Liste ist unverändert."));
        QVERIFY(!fs::exists(folder.path() / "List of items D-Grade.txt"));
    }

    void numbersAsGermanWritesThem() {
        QCOMPARE(QString::fromStdString(sorvale::desktop::ShownNumber(1029759)),
                 QString("1.029.759"));
        // The count goes in twice, as a number and as the grouped text to print; 1 alone must give
        // the singular.
        QCOMPARE(QString::fromStdString(sorvale::ItemCount(1029759, sorvale::desktop::ShownNumber(1029759))),
                 QString("1.029.759 Elemente"));
        QCOMPARE(QString::fromStdString(sorvale::ItemCount(1)), QString("1 Element"));
    }
};

int main(int argc, char** argv) {
    // The language comes first and the translators after the application object, which Qt needs in
    // order to install them; both precede the tests, whose windows take their texts when built.
    UseUserLanguage();
    Application app(argc, argv);
    InstallTranslators();
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LanguageTest.moc"
