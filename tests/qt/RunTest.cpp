// A long run of Make List, as the user sees it: the window stays served, the run can be
// stopped by Cancel, Esc or closing the window, nothing else can be started meanwhile, and
// a written list is told on the status line.
#include "OutputFile.h"
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

constexpr const char* kList = "List of items D-Grade.txt";
const std::string kOldList = "old list\r\n";

// What the status line says, without its link's markup.
QString StatusText(const QLabel* line) {
    return QTextDocumentFragment::fromHtml(line->text()).toPlainText();
}

// Takes the file URLs that QDesktopServices is asked to open, instead of a file manager.
class FileOpener : public QObject {
    Q_OBJECT

public:
    FileOpener() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~FileOpener() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// The accessibility events sent while it lives, as (object, type).
class AccessibleEvents {
public:
    AccessibleEvents() {
        wasActive_ = QAccessible::isActive();
        QAccessible::setActive(true);
        seen_ = &events;
        previous_ = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            seen_->append({event->object(), event->type()});
        });
    }
    ~AccessibleEvents() {
        QAccessible::installUpdateHandler(previous_);
        QAccessible::setActive(wasActive_);
        seen_ = nullptr;
    }
    QList<QPair<QObject*, QAccessible::Event>> events;

private:
    static inline QList<QPair<QObject*, QAccessible::Event>>* seen_ = nullptr;
    QAccessible::UpdateHandler previous_ = nullptr;
    bool wasActive_ = false;
};

} // namespace

class RunTest : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() {
        SetUpWindows();
        WriteLongItemData("big.txt");
        WriteFile(kList, kOldList);
    }
    void cleanup() {
        TearDownWindows();
    }

    // During a long run the window is served (timers fire, it repaints), and a Make List
    // that gets through meanwhile starts no second run.
    void aLongRunKeepsTheWindowServedAndStartsNoSecondRun() {
        fs::remove(kList);
        ChooseFile("big.txt");
        bool timerFired = false, served = false, called = false, secondRun = false;
        heldRun.OnReading = [&](int) {
            if (called) {
                served = served || timerFired; // the window was served since the first call
                return;
            }
            called = true;
            QTimer::singleShot(0, mainWindow.get(), [&timerFired] { timerFired = true; });
            mainWindow->runMakeList();
            secondRun = fs::exists(kList);
        };
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QVERIFY(called);
        QVERIFY2(!secondRun, "a Make List during the run made a list");
        QVERIFY2(served, "the window was not served during the run");
        QCOMPARE(ReadFile(kList), std::string("last\r\n"));
        QCOMPARE(mainWindow->cursor().shape(), Qt::ArrowCursor);
    }

    // A click on Cancel that comes while the list is written is taken at the write's progress
    // call: the old list stays, and the click starts no second run.
    void aLateCancelStartsNoNewRun() {
        std::string data; // a list of some MiB, whose writing takes a progress call
        while (data.size() < 8 * 1024 * 1024)
            data += "[an item whose name is long enough to make a long list]\tcrystal_type=d\r\n";
        WriteFile("big.txt", data);
        ChooseFile("big.txt");
        int runs = 0;
        QPushButton* button = mainWindow->ui.makeListButton;
        heldRun.OnWriting = [&](int call) {
            if (call != 1)
                return; // the write's own progress calls
            ++runs;
            const QPointF at = button->rect().center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                            Qt::LeftButton, Qt::NoModifier));
        };
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        heldRun.OnWriting = nullptr;
        QCOMPARE(runs, 1);
        QCOMPARE(ReadFile(kList), kOldList);
        QCOMPARE(mainWindow->ui.makeListButton->text(), QString("&Make List"));
        QVERIFY(!mainWindow->ui.makeListButton->isDown());
    }

    // Stopped by Cancel, by Esc, or by closing the window (as the window system closes it,
    // or as the program does), while the file is read or while the list is written, and
    // while the run runs or is already stopping: the run stops there, the old list stays
    // byte for byte and no temporary file is left. Cancelled, the window comes back ready
    // and says so; closed, it goes, and with it the application. Closed when no run is on,
    // it goes at once.
    void aStoppedRunKeepsTheOldList_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("state"); // "ready", "running" or "stopping" (Esc first)
        QTest::addColumn<QString>("point"); // "read" or "write"
        for (const char* how : {"cancel", "escape", "close", "close()"})
            for (const char* state : {"running", "stopping"})
                for (const char* point : {"read", "write"})
                    QTest::addRow("%s %s %s", how, state, point) << how << state << point;
        for (const char* how : {"close", "close()"})
            QTest::addRow("%s ready", how) << how << "ready" << "";
    }

    void aStoppedRunKeepsTheOldList() {
        QFETCH(QString, how);
        QFETCH(QString, state);
        QFETCH(QString, point);
        if (point == "write")
            WriteFile("big.txt", sorvale::test::LongListItemData());
        ChooseFile("big.txt");
        const auto before = folder->Names();
        const QRect place = mainWindow->ui.makeListButton->geometry();
        const bool closes = how.startsWith("close");
        int holdAt = 0; // the reading or writing call at which it comes
        QString during;
        const auto act = [&](int call) {
            if (call != holdAt)
                return;
            holdAt = -1; // done
            during = mainWindow->ui.makeListButton->text();
            QCOMPARE(mainWindow->ui.makeListButton->geometry(), place);
            if (state == "stopping")
                QTest::keyClick(mainWindow->focusWidget(), Qt::Key_Escape);
            if (how == "cancel")
                QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(mainWindow->focusWidget(), Qt::Key_Escape);
            else if (how == "close")
                mainWindow->windowHandle()->close();
            else
                mainWindow->close();
        };
        if (point == "read") {
            holdAt = 1;
            heldRun.OnReading = act;
        } else if (point == "write") {
            holdAt = 2; // the first call from within the write
            heldRun.OnWriting = act;
        }
        if (closes) {
            // The application runs as it does for the user, and must end by itself once
            // its window has closed; if it does not, the guard ends it with status 2.
            QTimer::singleShot(0, mainWindow.get(), [&] {
                if (state == "ready")
                    act(0);
                else
                    QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
            });
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
            guard.start(60000);
            QCOMPARE(QApplication::exec(), 0);
        } else {
            QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        }
        QCOMPARE(holdAt, -1); // it came
        QCOMPARE(ReadFile(kList), kOldList);
        QCOMPARE(folder->Names(), before);
        QVERIFY(!mainWindow->running());
        QCOMPARE(mainWindow->cursor().shape(), Qt::ArrowCursor);
        if (state == "ready") {
            QVERIFY(!mainWindow->isVisible());
            return;
        }
        QCOMPARE(during, QString("Cancel"));
        if (point == "read") {
            QCOMPARE(heldRun.ReadingCalls, 1);
            QCOMPARE(heldRun.WritingCalls, 0);
        } else {
            QCOMPARE(heldRun.WritingCalls, 2);
        }
        if (closes) {
            QVERIFY(!mainWindow->isVisible());
            return;
        }
        QVERIFY(mainWindow->isVisible());
        QCOMPARE(StatusText(mainWindow->ui.statusLine),
                 QString("Stopped: the list was left as it was."));
        QCOMPARE(mainWindow->ui.makeListButton->text(), QString("&Make List"));
        QVERIFY(mainWindow->ui.aboutButton->isEnabled());
        // Ready: the next Make List runs to its end.
        heldRun.OnReading = nullptr;
        heldRun.OnWriting = nullptr;
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(ReadFile(kList).substr(0, 6), std::string("last\r\n"));
    }

    // During a run the status line tells how much of the file is read; the window looks
    // busy but Cancel does not, and afterwards nothing does.
    void aRunShowsHowFarItIs() {
        ChooseFile("big.txt");
        const qint64 size = QFileInfo("big.txt").size();
        QString line;
        Qt::CursorShape window = Qt::ArrowCursor, cancel = Qt::WaitCursor;
        std::uint64_t read = 0, of = 0; // at the first call
        heldRun.OnReading = [&](int call) {
            if (call == 1) {
                read = heldRun.LastRead;
                of = heldRun.LastSize;
            }
            if (call != 2)
                return;
            line = StatusText(mainWindow->ui.statusLine);
            window = mainWindow->cursor().shape();
            cancel = mainWindow->ui.makeListButton->cursor().shape();
        };
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(of, static_cast<std::uint64_t>(size));
        QVERIFY(read >= sorvale::kProgressStep);
        QCOMPARE(line, QString::fromUtf8("Reading\u2026 %1 %").arg(read * 100 / of));
        QCOMPARE(window, Qt::WaitCursor);
        QCOMPARE(cancel, Qt::ArrowCursor);
        QCOMPARE(mainWindow->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(StatusText(mainWindow->ui.statusLine),
                 QString("1 item in \"List of items D-Grade.txt\""));
    }

    // Busy looks busy: during a run every control but Cancel is disabled, so no route
    // around them, an assistive technology's "Press" or an access key included, opens a
    // window or changes the choice; a drop is refused. Afterwards all is as before.
    void duringARunOnlyCancelIsReady() {
        ChooseFile("big.txt");
        QWidget* const others[] = {mainWindow->ui.pathBox, mainWindow->ui.chooseButton,
                                   mainWindow->ui.aboutButton, mainWindow->gradeButtons[2],
                                   mainWindow->gradeButtons[5]};
        mainWindow->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(mainWindow.get()));
        bool called = false, opened = false;
        Dropped dropped{true, true};
        heldRun.OnReading = [&](int) {
            if (called)
                return;
            called = true;
            for (QWidget* control : others)
                QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
            QVERIFY(mainWindow->ui.makeListButton->isEnabled());
            const ModalWatch watch;
            for (QWidget* control : {static_cast<QWidget*>(mainWindow->ui.aboutButton),
                                     static_cast<QWidget*>(mainWindow->ui.chooseButton),
                                     static_cast<QWidget*>(mainWindow->gradeButtons[2])}) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
                QVERIFY(accessible != nullptr && accessible->actionInterface() != nullptr);
                accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
            QCoreApplication::processEvents();
            opened = watch.opened;
            dropped = Drop(fs::absolute("other.txt"));
        };
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QVERIFY(called);
        QVERIFY2(!opened, "a window opened during the run");
        QVERIFY2(!dropped.EnterAccepted && !dropped.DropAccepted, "a drop was taken");
        QCOMPARE(mainWindow->chosenFile(), fs::absolute("big.txt"));
        QVERIFY(mainWindow->gradeButtons[1]->isChecked());
        QCOMPARE(ReadFile(kList), std::string("last\r\n"));
        for (QWidget* control : others)
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(!mainWindow->gradeButtons[0]->isEnabled()); // No-Grade stays disabled
        // Drops are taken again.
        DropFile(Absolute("other.txt"));
        QCOMPARE(mainWindow->chosenFile(), fs::absolute("other.txt"));
    }

    // A written list is told on the line under the controls, with how many items and the
    // list's name, which opens its folder; choosing another file or grade clears it.
    void theStatusLineTellsWhatWasWritten_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("line");
        QTest::newRow("eight") << "itemdata.txt" << 1 << "8 items in \"List of items D-Grade.txt\"";
        QTest::newRow("one") << "other.txt" << 1 << "1 item in \"List of items D-Grade.txt\"";
        QTest::newRow("none") << "other.txt" << 5 << "0 items in \"List of items S-Grade.txt\"";
    }

    void theStatusLineTellsWhatWasWritten() {
        QFETCH(QString, file);
        QFETCH(int, grade);
        QFETCH(QString, line);
        fs::create_directory("sub folder");
        fs::copy_file(file.toStdString(), fs::path("sub folder") / file.toStdString());
        QLabel* status = mainWindow->ui.statusLine;
        mainWindow->gradeButtons[grade]->setChecked(true);
        ChooseFile("sub folder/" + file);
        QCOMPARE(StatusText(status), QString());
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(status);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), line);
        // Whole on one line where there is room for it; where there is not, on two, the
        // list's name whole on the second.
        const QSize designed = mainWindow->size();
        const int lineWidth = status->width();
        mainWindow->resize(designed.width() * 2, designed.height());
        QTRY_COMPARE(StatusText(status), line);
        mainWindow->resize(designed);
        QTRY_COMPARE(status->width(), lineWidth);
        const QStringList shown = StatusText(status).split(QRegularExpression("[\n\u2028]"));
        QCOMPARE(shown.join(' '), line);
        QVERIFY(shown.size() <= 2 && shown.last().endsWith(".txt\"") &&
                shown.last().contains("List of items"));
        for (const QString& part : shown)
            QVERIFY2(status->fontMetrics().horizontalAdvance(part) <=
                         status->contentsRect().width(),
                     qPrintable(part));

        // The name is a link, reached by Tab, that opens the list's folder.
        const FileOpener opener;
        mainWindow->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(mainWindow.get()));
        mainWindow->ui.aboutButton->setFocus();
        QTest::keyClick(mainWindow->ui.aboutButton, Qt::Key_Tab); // the checked grade
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(status));
        QTest::keyClick(status, Qt::Key_Return);
        QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(Absolute("sub folder"))});

        // Another grade, another file: the line goes.
        mainWindow->gradeButtons[grade == 1 ? 2 : 1]->setChecked(true);
        QCOMPARE(StatusText(status), QString());
        QCOMPARE(status->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QVERIFY(!StatusText(status).isEmpty());
        ChooseFile("other.txt");
        QCOMPARE(StatusText(status), QString());
    }

    // Screen readers are told of the line each time a list is written, the same list
    // again included. Only where accessibility is on (with_accessibility.sh); the
    // offscreen platform has nobody to tell.
    void screenReadersAreToldOfTheStatusLine() {
        const AccessibleEvents events;
        if (!QAccessible::isActive()) {
            if (qEnvironmentVariableIsSet("SORVALE_EXPECT_ACCESSIBILITY"))
                QFAIL("accessibility should be on in this session, but is off");
            QSKIP("accessibility is off on this platform");
        }
        mainWindow->choose("other.txt");
        // Once each time, so that it is said once.
        for (int run = 1; run <= 2; ++run) {
            QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
            QCOMPARE(events.events.count({mainWindow->ui.statusLine, QAccessible::NameChanged}),
                     run);
        }
    }
};

int RunRunTest(int argc, char** argv) {
    RunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RunTest.moc"
