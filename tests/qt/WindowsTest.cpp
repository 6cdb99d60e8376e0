// Drives the real windows with QTest. Modal dialogs are answered by a timer that waits for
// the dialog to open, looks at it and closes it, so no test ever blocks on one.
#include "ItemList.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

using sorvale::test::ReadFile;
using sorvale::test::ScratchFolder;
using sorvale::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Calls `answer` with the next modal window once it is open. Returns a flag that tells
// whether that happened.
std::shared_ptr<bool> AnswerNextModal(std::function<void(QWidget*)> answer) {
    // The flag is shared because this function returns before any dialog is open: the caller holds
    // one reference and the timer's lambda the other. It is set before `answer` runs, so it tells
    // that a modal window came up, not that the answer succeeded.
    auto answered = std::make_shared<bool>(false);
    // The timer has no parent and outlives this call, because the modal window opens only later.
    // It deletes itself on both ways out below: a window was found, or the time is up.
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, answer, answered, clock] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal window can be registered before it is on the screen, so a hidden one is left for
        // the next tick.
        if (modal != nullptr && modal->isVisible()) {
            // Stopped before `answer` is called, because an answer may process events itself (key
            // clicks, QTRY_VERIFY), and a running timer would then answer the same window a second
            // time. Deleting waits for the event loop, since this code runs inside the timer's own
            // signal.
            timer->stop();
            timer->deleteLater();
            *answered = true;
            answer(modal);
        } else if (clock->elapsed() > 5000) {
            // The first tick after 5000 ms without a modal window gives up; the flag then stays
            // false, which the callers check with QVERIFY.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return answered;
}

// Answers the open-file dialog with `name`, or cancels it when `name` is empty.
std::shared_ptr<bool> AnswerFileDialog(const QString& name) {
    // `name` is captured by value, because the lambda runs after this function has returned and
    // the caller's string may have been a temporary.
    return AnswerNextModal([name](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialog != nullptr, "the modal window is not a file dialog");
        if (name.isEmpty()) {
            dialog->reject();
        } else {
            // As a user does: type the name, press Open.
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(edit != nullptr);
            // The full path is typed so that the folder the dialog happens to open in does not
            // matter.
            edit->setText(QFileInfo(name).absoluteFilePath());
            // QFileDialog declares accept() protected, while in QDialog it is public, hence the
            // cast. The call is virtual, so the file dialog's own accept still runs.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

// A copy of what a message box showed, so that a test can compare it after the box is gone.
struct Box {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Reads the next message box and presses its OK.
std::shared_ptr<bool> AnswerMessageBox(Box& seen) {
    // `seen` is held by reference and filled in later, so it must live until the box is answered.
    // The tests declare it before the click or event that brings up the box.
    return AnswerNextModal([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box != nullptr, "the modal window is not a message box");
        // Read before OK is clicked, because the click closes the box.
        seen = {box->text(), box->icon(), box->standardButtons()};
        box->button(QMessageBox::Ok)->click();
    });
}

// Resolved against the folder that is current at the time of the call. Choosing a file can move
// the current folder, so a test that chooses across folders has to build its full paths another
// way, as eachListGoesBesideItsFile does from `start`.
QString Absolute(const QString& name) {
    return QFileInfo(name).absoluteFilePath();
}

// `grade` is an index into GradeTable, one less than the number in the radio button's name:
// RadioButton2, D-Grade, is index 1. The expected text comes from the program's own
// CollectItemLists, so a match shows that the window writes what that function makes, not that the
// collecting itself is right.
std::string ListOf(const char* path, std::size_t grade) {
    // A named local, because the span of one key points at it and needs it alive during the call.
    const std::string_view key = sorvale::GradeTable[grade].Key;
    return sorvale::CollectItemLists(fs::path(path), std::span(&key, 1)).front().Text();
}

} // namespace

// Tests of the two forms working together. QTest calls init before and cleanup after each test,
// and again for each row of a test that has a _data slot, so every run starts with a new folder,
// new forms and no file chosen. The helpers press the real buttons, and a dialog's answer is set
// up before the click that opens it.
class WindowsTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed from the last to the first, so form1 goes before form2, whose pointer
    // it was given, and the folder goes last. cleanup keeps the same order.
    std::unique_ptr<ScratchFolder> folder;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm1> form1;

    // The answer has to be arranged first: the click opens a modal dialog and comes back only once
    // that is closed. An empty name cancels the dialog.
    void ChooseFile(const QString& name) {
        const auto answered = AnswerFileDialog(name);
        QTest::mouseClick(form1->ui.SpeedButton1, Qt::LeftButton);
        QVERIFY(*answered);
    }

    // For every state in which no file counts as chosen. An information box with OK alone sets
    // this apart from the failures below, which show a critical one.
    void ExpectSelectTheFile() {
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(seen.text, QString("Select the file"));
        QCOMPARE(seen.icon, QMessageBox::Information);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

private slots:
    void init() {
        // Comes first, because the relative names that follow are meant to land in the scratch
        // folder. The two files written here are the ones that tests comparing folder->Names()
        // expect to find.
        folder = std::make_unique<ScratchFolder>();
        fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "itemdata.txt");
        WriteFile("other.txt", "[other]\tcrystal_type=d\r\n");
        // form2 is made first because form1 is handed a pointer to it.
        form2 = std::make_unique<TForm2>();
        form1 = std::make_unique<TForm1>(form2.get());
        form1->show();
        // Mouse clicks are sent only once the window is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(form1.get()));
    }

    void cleanup() {
        // form1 holds a pointer to form2, so it goes first; the folder stays until both windows
        // are gone.
        form1.reset();
        form2.reset();
        folder.reset();
    }

    void choosingAFileAndMakingTheListWritesIt() {
        ChooseFile("itemdata.txt");
        QCOMPARE(form1->ui.Edit1->text(), Absolute("itemdata.txt"));
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        // No grade is clicked here: RadioButton2, D-Grade, is checked from the start, which is
        // index 1 for ListOf.
        QCOMPARE(ReadFile("List of items D-Grade.txt"), ListOf("itemdata.txt", 1));
        QCOMPARE(QString::fromStdString(form1->ListBuffer.Text()),
                 QString::fromStdString(ListOf("itemdata.txt", 1)));
    }

    void makeListBeforeAnyFileSaysSelectTheFile() {
        ExpectSelectTheFile();
        // Only the two files from init are there, so the refused command wrote no list.
        QCOMPARE(folder->Names(), (std::vector<std::string>{"itemdata.txt", "other.txt"}));
    }

    void aNameConfirmedWhileCompletionsShowLeavesNoListOnScreen() {
        // As a user does: type the name, see it offered below, press Enter.
        const auto answered = AnswerNextModal([](QWidget* modal) {
            auto* dialog = static_cast<QDialog*>(modal);
            // Closed whatever fails below, so that the test goes on.
            const auto closed = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(edit != nullptr && edit->completer() != nullptr);
            // In this test's folder: the dialog opens where the last one was left.
            static_cast<QFileDialog*>(dialog)->setDirectory(QDir::currentPath());
            // Key clicks, not setText: a completer offers names for text that is edited by the
            // user, not for text set by the program.
            QTest::keyClicks(edit, "itemdata.txt");
            // The completions come as the folder is read.
            QTRY_VERIFY(edit->completer()->popup()->isVisible());
            // The list has the keyboard while it is shown; nothing is picked in it, so Enter
            // is for the dialog, which takes the name.
            edit->completer()->popup()->setCurrentIndex({});
            QTest::keyClick(edit->completer()->popup(), Qt::Key_Return);
        });
        QTest::mouseClick(form1->ui.SpeedButton1, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(form1->ui.Edit1->text(), Absolute("itemdata.txt"));
        // A list left on the screen would take the next click, meant for Make List.
        for (const QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible() || window->windowType() != Qt::Popup,
                     "a completion list is still on the screen");
    }

    // Two cases: a path typed with nothing chosen still counts as no file, and a path put in the
    // field after a choice does not replace that choice.
    void aTypedPathIsIgnored() {
        QTest::keyClicks(form1->ui.Edit1, Absolute("itemdata.txt"));
        ExpectSelectTheFile();
        QVERIFY(!fs::exists("List of items D-Grade.txt"));

        ChooseFile("other.txt");
        form1->ui.Edit1->setText(Absolute("itemdata.txt"));
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        // The one record of other.txt, "[other]" with crystal_type=d, gives the single line
        // "other", so this text shows that the chosen file was read and not the one named in the
        // field.
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("other\r\n"));
    }

    void cancellingKeepsTheEarlierChoice() {
        ChooseFile("other.txt");
        ChooseFile(QString());
        QCOMPARE(form1->ui.Edit1->text(), Absolute("other.txt"));
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("other\r\n"));
    }

    void theDialogOpensOnTheLastConfirmedFile() {
        ChooseFile("other.txt");
        QString opened;
        const auto answered = AnswerNextModal([&opened](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            // value(0) gives an empty string when nothing is selected, so a dialog that opens on
            // no file fails the comparison below instead of crashing here.
            opened = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        QTest::mouseClick(form1->ui.SpeedButton1, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(opened, Absolute("other.txt"));
    }

    // `button` is the number in the radio button's name and `grade` the index for ListOf, one
    // less. An empty caption keeps the form's own. The renamed row separates the two roles of a
    // button: the file is named after the caption, "Blue", while the items are still those of
    // index 3.
    void theCheckedGradeAndItsCaptionNameTheList_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("grade");
        QTest::newRow("S-Grade") << 6 << QString() << "List of items S-Grade.txt" << 5;
        QTest::newRow("C-Grade") << 3 << QString() << "List of items C-Grade.txt" << 2;
        QTest::newRow("renamed caption") << 4 << "Blue"
                                         << "List of items Blue.txt" << 3;
    }

    void theCheckedGradeAndItsCaptionNameTheList() {
        QFETCH(int, button);
        QFETCH(QString, caption);
        QFETCH(QString, file);
        QFETCH(int, grade);
        auto* radio = form1->findChild<QRadioButton*>(QString("RadioButton%1").arg(button));
        QVERIFY(radio != nullptr);
        if (!caption.isEmpty())
            radio->setText(caption);
        // Clicked near the left edge, on the round mark: the middle of the widget may lie beyond a
        // short caption, where a radio button need not take the click.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2));
        QVERIFY(radio->isChecked());
        ChooseFile("itemdata.txt");
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QCOMPARE(ReadFile(file.toStdString()),
                 ListOf("itemdata.txt", static_cast<std::size_t>(grade)));
    }

    void noGradeCannotBeChosen() {
        QVERIFY(!form1->ui.RadioButton1->isEnabled());
        // The point is on the round mark, about half way down a button 17 high, so the click
        // misses only because the button is disabled.
        QTest::mouseClick(form1->ui.RadioButton1, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!form1->ui.RadioButton1->isChecked());
        QVERIFY(form1->ui.RadioButton2->isChecked());
    }

    // The arrow keys move among the grades in screen order, skipping No-Grade, and check
    // the grade they land on.
    void theArrowKeysMoveTheCheck_data() {
        // `before` and `after` are the numbers in the buttons' names, from 2 for D to 6 for S. The
        // moves do not wrap: Down on 6 stays on 6, and Up on 2 stays on 2 because number 1 is
        // disabled.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        const int up = Qt::Key_Up, down = Qt::Key_Down, left = Qt::Key_Left, right = Qt::Key_Right;
        QTest::newRow("D, Down") << 2 << down << 3;
        QTest::newRow("C, Down") << 3 << down << 4;
        QTest::newRow("A, Down") << 5 << down << 6;
        QTest::newRow("S, Down: the last") << 6 << down << 6;
        QTest::newRow("C, Up") << 3 << up << 2;
        QTest::newRow("S, Up") << 6 << up << 5;
        QTest::newRow("D, Up: not to No-Grade") << 2 << up << 2;
        QTest::newRow("B, Right") << 4 << right << 5;
        QTest::newRow("B, Left") << 4 << left << 3;
    }

    void theArrowKeysMoveTheCheck() {
        QFETCH(int, before);
        QFETCH(int, key);
        QFETCH(int, after);
        const auto radio = [this](int n) {
            return form1->findChild<QRadioButton*>(QString("RadioButton%1").arg(n));
        };
        form1->activateWindow();
        // QApplication::focusWidget() tells of the active window only, so the focus checks below
        // need this window active.
        QVERIFY(QTest::qWaitForWindowActive(form1.get()));
        radio(before)->setChecked(true);
        radio(before)->setFocus();
        QTest::keyClick(radio(before), static_cast<Qt::Key>(key));
        // All six are looked at, so the check must have left the old button as well as reached the
        // new one.
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(radio(n)->isChecked(), n == after);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(radio(after)));
        // Tab comes back into the group at the checked grade.
        form1->ui.BitBtn2->setFocus();
        // Next after BitBtn2 in the focus chain come RadioButton1 and then RadioButton6 (see
        // theFormsMatchTheirDefinitions), so landing on, say, RadioButton3 shows that the checked
        // button is what Tab goes to.
        QTest::keyClick(form1->ui.BitBtn2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(radio(after)));
        // Make List takes the grade the arrow checked.
        ChooseFile("itemdata.txt");
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(fs::exists("List of items " + radio(after)->text().toStdString() + ".txt"));
    }

    void aMissingFileShowsTheErrorBoxAndTheWindowGoesOn() {
        ChooseFile("missing.txt"); // the dialog does not check that the file exists
        // An earlier list is put in place so that the comparison below can show that a failed run
        // leaves it untouched.
        WriteFile("List of items D-Grade.txt", "old list\r\n");
        Box seen;
        auto answered = AnswerMessageBox(seen);
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(seen.text, QString("File not found"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("old list\r\n"));
        // The failed run must not leave a busy cursor behind.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // The next command works as usual.
        ChooseFile("itemdata.txt");
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), ListOf("itemdata.txt", 1));
    }

    void aListThatCannotBeWrittenNamesItsFile() {
        // A folder bearing the list's name keeps the file from being created whatever the user's
        // rights are.
        fs::create_directory("List of items D-Grade.txt");
        ChooseFile("itemdata.txt");
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(*answered);
        // Only the start of the message is compared: the list's full path has to be in it, and the
        // wording after that is left open.
        QVERIFY2(seen.text.startsWith("Cannot create file \"" +
                                      Absolute("List of items D-Grade.txt") + "\"."),
                 qPrintable(seen.text));
        QVERIFY(fs::is_directory("List of items D-Grade.txt"));
    }

    // Started in one folder, the program puts each list beside the file it was made from,
    // chosen in the dialog or dropped, and nothing in the start folder; Cancel moves
    // nothing.
    void eachListGoesBesideItsFile() {
        // Taken once, before any choice, because each choice can move the current folder; all
        // paths below are built from it.
        const fs::path start = fs::current_path();
        for (const char* name : {"one", "two words"}) {
            fs::create_directory(name);
            // The item is named after its folder, so a list's text tells which file it was made
            // from: "one/data.txt" gives "one". The name with a space tries a path that needs care
            // in a URL.
            WriteFile(fs::path(name) / "data.txt", std::string("[") + name + "]\tcrystal_type=d\n");
        }
        const auto dataIn = [&](const char* name) {
            return QString::fromStdString((start / name / "data.txt").string());
        };
        const auto drop = [&](const QString& file) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file)});
            QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(form1.get(), &enter);
            QDropEvent event(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form1.get(), &event);
            QVERIFY(event.isAccepted());
        };
        // The steps run one after another in the same window, so each starts from the choice the
        // last one left. Any `how` other than "dialog" and "drop" cancels the dialog; `expected`
        // then names the folder that the list still goes to.
        for (const auto& step : sorvale::test::kChoiceSteps) {
            const std::string how = step.how;
            if (how == "dialog")
                ChooseFile(dataIn(step.folder));
            else if (how == "drop")
                drop(dataIn(step.folder));
            else
                ChooseFile(QString());
            // The list of an earlier step is removed first, so the one read below can only come
            // from this click. Removing a file that is not there is no error.
            fs::remove(start / step.expected / "List of items D-Grade.txt");
            QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
            QCOMPARE(ReadFile(start / step.expected / "List of items D-Grade.txt"),
                     std::string(step.expected) + "\r\n");
        }
        // The lists are inside the two folders; one put in the start folder would show here as a
        // fifth name.
        QCOMPARE(folder->Names(),
                 (std::vector<std::string>{"itemdata.txt", "one", "other.txt", "two words"}));
    }

    void aRemovedFolderIsNamedWhenTheListIsMade() {
        fs::create_directory("gone");
        WriteFile("gone/data.txt", "[x]\tcrystal_type=d\n");
        ChooseFile("gone/data.txt");
        // The full path is needed: a relative "gone" would be looked for inside the folder itself.
        fs::remove_all(folder->path() / "gone"); // the current folder now
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(seen.text, "Cannot make \"" + QString::fromStdString(folder->path() / "gone") +
                                "\" the current folder. No such file or directory");
        QCOMPARE(seen.icon, QMessageBox::Critical);
    }

    void anEndlessInputIsRefusedAtOnce() {
        // /dev/zero never comes to an end, so a run that tried to read it whole would not return
        // from the click below.
        ChooseFile("/dev/zero");
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(seen.text, QString("Not a regular file"));
        QCOMPARE(folder->Names(), (std::vector<std::string>{"itemdata.txt", "other.txt"}));
    }

    // Clicks queued faster than they are handled: each makes its own list, from the data
    // as it was when its turn came.
    void quickRepeatedClicksMakeOneListEach() {
        // Each round queues three calls on form1: write the data, click, compare. Calls queued for
        // one object are delivered in the order they were posted, and none runs before
        // QTRY_COMPARE starts serving events, so all the clicks are waiting by then.
        ChooseFile("itemdata.txt");
        constexpr int kClicks = 25;
        int right = 0;
        for (int i = 1; i <= kClicks; ++i) {
            std::string data;
            // Round i writes its own name i times, so round 2 gives two lines "click2": a list
            // made from another round's data differs in both text and length.
            for (int k = 0; k < i; ++k)
                data += "[click" + std::to_string(i) + "]\tcrystal_type=d\r\n";
            QMetaObject::invokeMethod(
                form1.get(), [data] { WriteFile("itemdata.txt", data); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                form1.get(), [this] { QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton); },
                Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                form1.get(),
                [data, &right] {
                    // A match adds 1 and a mismatch 0, so `right` reaches 25 only if every list
                    // was right; a single wrong one makes QTRY_COMPARE run out of time.
                    right += ReadFile("List of items D-Grade.txt") ==
                             sorvale::test::ModelList(data, "crystal_type=d");
                },
                Qt::QueuedConnection);
        }
        QTRY_COMPARE(right, kClicks);
        QCOMPARE(folder->Names(), (std::vector<std::string>{"List of items D-Grade.txt",
                                                            "itemdata.txt", "other.txt"}));
    }

    // The last line of defence: an exception thrown by any event handler.
    void anExceptionFromAnEventHandlerShowsTheErrorBox() {
        // Throws on QEvent::User alone and hands every other event on. It belongs to neither form,
        // so the box has to come from the application object.
        struct Throwing : QObject {
            bool event(QEvent* event) override {
                if (event->type() == QEvent::User)
                    throw std::runtime_error("Thrown by a handler");
                return QObject::event(event);
            }
        } receiver;
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        QEvent event(QEvent::User);
        // sendEvent delivers at once and returns after the box is closed; an exception that was
        // not caught on the way would come out here and end the test.
        QApplication::sendEvent(&receiver, &event);
        QVERIFY(*answered);
        QCOMPARE(seen.text, QString("Thrown by a handler"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
    }

    void theAboutWindowShowsTheNotesAndCloses() {
        // Compared letter for letter with the window's text, spelling and empty lines included, so
        // a change to either has to be made in both.
        const QStringList lines = {"Usage:",
                                   "-Save your itemdata.txt in ANSI",
                                   "-Select your itemdata",
                                   "-Select the Grade",
                                   "-Press \"Generate List\"",
                                   "Ready!! a txt file will be saved on ",
                                   "the same folder where you've placed the app.",
                                   "",
                                   "Program maded by Tarvel",
                                   "Drevane Team",
                                   "",
                                   "For Spam and more: info@example.org"};
        // Closed by its button in the first round and by the window's own close in the second,
        // which also shows that the window can be opened again.
        for (const bool byButton : {true, false}) {
            QWidget* seen = nullptr;
            const auto answered = AnswerNextModal([&](QWidget* modal) {
                seen = modal;
                // Closed whatever fails below, so that the test goes on.
                const auto closed = qScopeGuard([modal] {
                    if (modal->isVisible())
                        modal->close();
                });
                auto* memo = modal->findChild<QPlainTextEdit*>("Memo1");
                QVERIFY(memo != nullptr);
                QVERIFY(memo->isReadOnly());
                QCOMPARE(memo->toPlainText().split('\n'), lines);
                // Each line shows whole on one line of the screen, whatever the font; the
                // form's own size unless a smaller one is needed for that.
                const qreal room =
                    memo->viewport()->width() - 2 * memo->document()->documentMargin();
                // The width of the longest line in a given font, to be held against the room
                // inside the memo's margins.
                const auto widest = [&lines](const QFont& font) {
                    qreal most = 0;
                    for (const QString& line : lines)
                        most = std::max(most, QFontMetricsF(font).horizontalAdvance(line));
                    return most;
                };
                for (QTextBlock line = memo->document()->begin(); line.isValid();
                     line = line.next())
                    QCOMPARE(line.layout()->lineCount(), 1);
                QVERIFY(widest(memo->font()) <= room);
                // A font smaller than the form's is accepted only if half a point more would not
                // fit: at 8 points, the longest line must be too wide at 8.5.
                if (memo->font().pointSizeF() < form1->font().pointSizeF()) {
                    QFont larger = memo->font();
                    larger.setPointSizeF(larger.pointSizeF() + 0.5);
                    QVERIFY2(widest(larger) > room, "not the largest size that fits");
                }
                // Typing changes nothing.
                memo->setFocus();
                QTest::keyClicks(memo, "typed");
                QCOMPARE(memo->toPlainText().split('\n'), lines);
                if (byButton)
                    QTest::mouseClick(modal->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
                else
                    modal->close();
            });
            QTest::mouseClick(form1->ui.BitBtn2, Qt::LeftButton);
            QVERIFY(*answered);
            // The modal window was the very form2 that init gave to form1, not a second copy.
            QCOMPARE(seen, static_cast<QWidget*>(form2.get()));
            QVERIFY(!form2->isVisible());
            QVERIFY(form1->isVisible());
        }
    }

    void aDroppedFileCountsAsChosen() {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Absolute("other.txt"))});
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form1.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form1.get(), &drop);
        QVERIFY(drop.isAccepted());
        // The path shows in the field just as after the dialog, and the list below is made from
        // the dropped file.
        QCOMPARE(form1->ui.Edit1->text(), Absolute("other.txt"));
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("other\r\n"));
    }

    // Names, kinds, texts, places and sizes of the components, and the order Tab visits them.
    void theFormsMatchTheirDefinitions() {
        // What one component must look like. A null `text` leaves the text unchecked, as for the
        // memo, while "" demands an empty one.
        struct Row {
            QWidget* form;
            const char* name;
            const char* kind;
            QRect place;
            const char* text;
        };
        const Row rows[] = {
            {form1.get(), "Label1", "QLabel", {8, 8, 41, 13}, "Itemdata"},
            {form1.get(), "Edit1", "QLineEdit", {8, 24, 121, 21}, ""},
            {form1.get(), "SpeedButton1", "QToolButton", {136, 24, 23, 22}, "..."},
            {form1.get(), "BitBtn1", "QPushButton", {128, 64, 81, 25}, "Make List"},
            {form1.get(), "BitBtn2", "QPushButton", {128, 96, 81, 25}, "About"},
            {form1.get(), "GroupBox1", "QGroupBox", {8, 56, 105, 129}, "Select the Grade"},
            {form1.get(), "RadioButton1", "QRadioButton", {12, 19, 80, 17}, "No-Grade"},
            {form1.get(), "RadioButton2", "QRadioButton", {12, 34, 80, 17}, "D-Grade"},
            {form1.get(), "RadioButton3", "QRadioButton", {12, 52, 80, 17}, "C-Grade"},
            {form1.get(), "RadioButton4", "QRadioButton", {12, 70, 80, 17}, "B-Grade"},
            {form1.get(), "RadioButton5", "QRadioButton", {12, 86, 80, 17}, "A-Grade"},
            {form1.get(), "RadioButton6", "QRadioButton", {12, 103, 80, 17}, "S-Grade"},
            {form2.get(), "Memo1", "QPlainTextEdit", {0, 0, 233, 169}, nullptr},
            {form2.get(), "BitBtn1", "QPushButton", {79, 184, 75, 25}, "&Close"},
        };
        for (const Row& row : rows) {
            // The search starts from the row's own form, because both forms have a BitBtn1.
            QWidget* widget = row.form->findChild<QWidget*>(row.name);
            QVERIFY2(widget != nullptr, row.name);
            QCOMPARE(widget->metaObject()->className(), row.kind);
            // pos() counts from the parent widget, so for a component inside the group box the
            // place is within that box.
            QCOMPARE(widget->pos(), row.place.topLeft());
            // The height is exact, while labels and buttons may be wider than designed: Label1,
            // designed 41 wide, must be 45 if its hint is 45 and stay 41 if its hint is 30.
            QCOMPARE(widget->height(), row.place.height());
            // Wider only where the text would be clipped otherwise.
            QCOMPARE(widget->width(),
                     std::max(row.place.width(), qobject_cast<QLabel*>(widget) ||
                                                         qobject_cast<QAbstractButton*>(widget)
                                                     ? widget->sizeHint().width()
                                                     : 0));
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            else if (auto* box = qobject_cast<QGroupBox*>(widget))
                text = box->title();
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                text = edit->text();
            if (row.text != nullptr)
                QCOMPARE(text, QString(row.text));
        }
        QCOMPARE(form1->objectName(), QString("Form1"));
        QCOMPARE(form1->windowTitle(), QString("Sorvale"));
        QCOMPARE(form1->size(), QSize(216, 193));
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(64, 64)}));
        // An icon can list a size and still give a smaller picture, so each listed size is drawn
        // and measured.
        for (const QSize size : icon.availableSizes())
            QCOMPARE(icon.pixmap(size).toImage().size(), size);
        QCOMPARE(form2->objectName(), QString("Form2"));
        QCOMPARE(form2->windowTitle(), QString("About"));
        QCOMPARE(form2->size(), QSize(233, 226));
        // Equal limits mean that the user cannot resize the window.
        QCOMPARE(form2->minimumSize(), form2->maximumSize());
        QCOMPARE(form1->ui.SpeedButton1->focusPolicy(), Qt::NoFocus);
        QVERIFY(form1->ui.RadioButton2->isChecked());
        QVERIFY(!form2->isVisible());

        // After No-Grade the grades run from last to first. SpeedButton1 takes no focus and so is
        // not among them.
        const QStringList expected = {"Edit1",        "BitBtn1",      "BitBtn2",
                                      "RadioButton1", "RadioButton6", "RadioButton5",
                                      "RadioButton4", "RadioButton3", "RadioButton2"};
        QStringList chain;
        QWidget* at = form1->ui.Edit1;
        // The chain is a ring that also holds widgets Tab does not stop at, hence the filter
        // below. The limit of 40 steps ends the walk when an expected name is never met.
        for (int i = 0; i < 40 && chain.size() < expected.size();
             ++i, at = at->nextInFocusChain()) {
            if (at->focusPolicy() & Qt::TabFocus && expected.contains(at->objectName()) &&
                !chain.contains(at->objectName()))
                chain << at->objectName();
        }
        QCOMPARE(chain, expected);
    }
};

int main(int argc, char** argv) {
    // The program's own application class, not a plain QApplication, which would not turn a
    // handler's exception into an error box. It has to exist before any widget is made.
    TApplication app(argc, argv);
    WindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowsTest.moc"
