// The main window for every user: the keyboard alone, a screen reader, a file given at
// start or dropped with a name that is not UTF-8, any window size, and a long run.
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAccessibleInterface>

class EveryUserTest : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() { SetUpWindows(); }
    void cleanup() {
        sorvale::desktop::hooks::duringRun = nullptr;
        TearDownWindows();
    }

    // No mouse event at all: Tab to "...", Enter, type the name, Enter; an arrow to a grade,
    // Tab to Make List, Enter.
    void theKeyboardAloneMakesAList() {
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
        mainWindow->ui.pathBox->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(mainWindow->ui.chooseButton));
        const QString data = Absolute("itemdata.txt");
        const auto answered = TypeNameInFileDialog("itemdata.txt");
        QTest::keyClick(mainWindow->ui.chooseButton, Qt::Key_Return);
        QTRY_VERIFY(*answered);
        QTRY_COMPARE(mainWindow->ui.pathBox->text(), data);
        // A window system gives the window back its activation when the dialog closes;
        // the offscreen one used here needs telling. The focus is back on "...".
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(mainWindow->ui.chooseButton));
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        };
        // Tab past Make List and About into the grades, at the checked one; Down checks
        // C-Grade; Shift+Tab back to Make List; Enter.
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(mainWindow->gradeButtons[1]));
        press(Qt::Key_Down);
        QVERIFY(mainWindow->gradeButtons[2]->isChecked());
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(mainWindow->ui.makeListButton));
        press(Qt::Key_Return);
        QTRY_COMPARE(ReadFile("List of items C-Grade.txt"), ListOf("itemdata.txt", 2));
    }

    // Enter presses a focused button, as Space does: Make List, About and Close.
    void enterPressesTheFocusedButton() {
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
        ChooseFile("other.txt");
        QTest::keyClick(mainWindow->ui.makeListButton, Qt::Key_Enter);
        QTRY_COMPARE(ReadFile("List of items D-Grade.txt"), std::string("other\r\n"));

        bool closedByEnter = false;
        const auto answered = AnswerNextModal([&closedByEnter](QWidget* modal) {
            const auto closed = qScopeGuard([modal] {
                if (modal->isVisible())
                    modal->close();
            });
            auto* close = modal->findChild<QPushButton*>("closeButton");
            QVERIFY(close != nullptr);
            close->setFocus();
            QTest::keyClick(close, Qt::Key_Return);
            QTRY_VERIFY(!modal->isVisible());
            closedByEnter = true;
        });
        QTest::keyClick(mainWindow->ui.aboutButton, Qt::Key_Return);
        QTRY_VERIFY(*answered);
        QVERIFY(closedByEnter);
    }

    // The path box always shows the file Make List reads: it cannot be typed into, its
    // text can be copied, and a long path shows its end, where the file's name is.
    void thePathBoxTellsTheTruth() {
        QVERIFY(mainWindow->ui.pathBox->isReadOnly());
        ChooseFile("other.txt");
        QTest::keyClicks(mainWindow->ui.pathBox, "typed");
        QCOMPARE(mainWindow->ui.pathBox->text(), Absolute("other.txt"));

        const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e');
        fs::create_directories(deep);
        WriteFile(deep + "/long.txt", "[long]\tcrystal_type=d\n");
        ChooseFile(QString::fromStdString(deep + "/long.txt"));
        QCOMPARE(mainWindow->ui.pathBox->cursorPosition(),
                 static_cast<int>(mainWindow->ui.pathBox->text().size()));
        QVERIFY(mainWindow->ui.pathBox->text().endsWith("/long.txt"));
    }

    // What a screen reader is told.
    void screenReadersHearWhatEachControlIs() {
        QAccessibleInterface* path = QAccessible::queryAccessibleInterface(mainWindow->ui.pathBox);
        QVERIFY(path != nullptr);
        QCOMPARE(path->text(QAccessible::Name), QString("Itemdata"));
        QAccessibleInterface* choose =
            QAccessible::queryAccessibleInterface(mainWindow->ui.chooseButton);
        QVERIFY(choose != nullptr);
        QCOMPARE(choose->text(QAccessible::Name), QString("Choose the item data file"));
        QCOMPARE(mainWindow->ui.chooseButton->toolTip(), QString("Choose the item data file"));
        QCOMPARE(mainWindow->ui.chooseButton->text(), QString("...")); // as designed
    }

    // A file given at start, or dropped, is taken by its bytes: a name that is not UTF-8
    // opens the real file.
    void namesThatAreNotUtf8OpenTheRealFile() {
        const std::string name = "caf\xe9.txt";
        WriteFile(name, "[cafe]\tcrystal_type=d\r\n");
        const fs::path real = fs::absolute(name);
        mainWindow->choose(name);
        QCOMPARE(mainWindow->chosenFile(), real);
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("cafe\r\n"));

        fs::remove("List of items D-Grade.txt");
        ChooseFile("other.txt");
        DropFile(real);
        QCOMPARE(QByteArray::fromStdString(mainWindow->chosenFile().native()).toHex(),
                 QByteArray::fromStdString(real.native()).toHex());
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("cafe\r\n"));
    }

    // A file saved as UTF-16: the list is written, empty, and a warning says why.
    void aWideTextFileIsWarnedOf() {
        std::string utf16 = "\xff\xfe";
        for (const char c : std::string("[sword]\tcrystal_type=d\r\n"))
            utf16 += std::string{c, '\0'};
        WriteFile("wide.txt", utf16);
        ChooseFile("wide.txt");
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string());
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QVERIFY2(seen.text.startsWith(Absolute("wide.txt") + " looks like 16-bit (Unicode) text"),
                 qPrintable(seen.text));
    }

    // Never smaller than designed; wider, the path box grows and the buttons keep to the
    // right edge; taller, everything stays where it is.
    void theWindowTakesAnySizeFromTheDesignedOneUp() {
        const QSize designed(sorvale::test::kMainWindowWidth, sorvale::test::kMainWindowHeight);
        QCOMPARE(mainWindow->minimumSize(), designed);
        mainWindow->resize(120, 90);
        QCOMPARE(mainWindow->size(), designed);
        const auto rightGap = [this](QWidget* control) {
            return mainWindow->width() - control->geometry().right();
        };
        QWidget* const right[] = {mainWindow->ui.chooseButton, mainWindow->ui.makeListButton,
                                  mainWindow->ui.aboutButton};
        std::vector<int> gaps;
        for (QWidget* control : right)
            gaps.push_back(rightGap(control));
        const int pathWidth = mainWindow->ui.pathBox->width();
        const QRect group = mainWindow->ui.gradeGroup->geometry();
        mainWindow->resize(designed * 2);
        QTRY_COMPARE(mainWindow->size(), designed * 2);
        for (std::size_t i = 0; i < std::size(right); ++i)
            QCOMPARE(rightGap(right[i]), gaps[i]);
        QCOMPARE(mainWindow->ui.pathBox->width(), pathWidth + designed.width());
        QCOMPARE(mainWindow->ui.gradeGroup->geometry(), group);
        QCOMPARE(mainWindow->ui.makeListButton->y(), 64);
    }

    // During a long run the window is served (timers fire, it repaints), but a press of
    // Make List meanwhile starts no second run.
    void aLongRunKeepsTheWindowServedAndTakesNoSecondPress() {
        std::string big;
        while (big.size() < 3 * sorvale::kProgressStep)
            big += "[filler item with a longish name]\tcrystal_type=c\r\n";
        big += "[last]\tcrystal_type=d\r\n";
        WriteFile("big.txt", big);
        ChooseFile("big.txt");
        bool timerFired = false, served = false, pressed = false, secondRun = false;
        sorvale::desktop::hooks::duringRun = [&] {
            if (pressed) {
                served = served || timerFired; // the window was served since the first call
                return;
            }
            QTimer::singleShot(0, mainWindow.get(), [&timerFired] { timerFired = true; });
            pressed = true;
            QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
            QTest::keyClick(mainWindow->ui.makeListButton, Qt::Key_Space);
            mainWindow->makeList(); // even a press that got through
            secondRun = fs::exists("List of items D-Grade.txt");
        };
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QVERIFY(pressed);
        QVERIFY2(!secondRun, "a press during the run made a list");
        QVERIFY2(served, "the window was not served during the run");
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("last\r\n"));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

int RunEveryUserTest(int argc, char** argv) {
    EveryUserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EveryUserTest.moc"
