// The main window for every user: the keyboard alone and its access keys, a screen reader,
// a file given at start or dropped with a name that is not UTF-8, and any window size.
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAccessibleInterface>

class EveryUserTest : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() { SetUpWindows(); }
    void cleanup() { TearDownWindows(); }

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
        // The main window is a window, not a pane; the About notes have a name.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(mainWindow.get());
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("Sorvale"));
        QAccessibleInterface* notes = QAccessible::queryAccessibleInterface(aboutWindow->ui.notes);
        QVERIFY(notes != nullptr);
        QCOMPARE(notes->text(QAccessible::Name), QString("Usage and credits"));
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
    // A file saved as Unicode in Notepad (UTF-16LE, a byte order mark, CR LF) gives its
    // list, in the same encoding, with no box: the status line counts its items.
    void aUtf16FileGivesItsListInUtf16() {
        WriteFile("wide.txt", sorvale::test::NotepadUnicode(
                                  u"[\u00e9p\u00e9e]\tcrystal_type=d\r\n[bow]\tcrystal_type=c\r\n"
                                  u"[\U0001F5E1 dagger]\tcrystal_type=d\r\n"));
        ChooseFile("wide.txt");
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"),
                 sorvale::test::NotepadUnicode(u"\U0001F5E1 dagger\r\n\u00e9p\u00e9e\r\n"));
        QCOMPARE(mainWindow->ui.statusLine->accessibleName(),
                 QString("2 items in \"List of items D-Grade.txt\""));
    }

    // UTF-32 without a byte order mark is not read: an empty list, and a warning that says
    // why.
    void aUtf32FileWithoutAMarkIsWarnedOf() {
        std::string utf32;
        for (const char c : std::string("[sword]\tcrystal_type=d\r\n"))
            utf32 += std::string{c, '\0', '\0', '\0'};
        WriteFile("wide.txt", utf32);
        ChooseFile("wide.txt");
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string());
        QCOMPARE(seen.Icon, QMessageBox::Warning);
        QVERIFY2(seen.Text.startsWith(Absolute("wide.txt") + " looks like 32-bit (UTF-32) text"),
                 qPrintable(seen.Text));
    }

    // Never smaller than designed, nor than its texts need; wider, the path box grows and
    // the buttons keep to the right edge; taller, everything stays where it is.
    void theWindowTakesAnySizeFromTheDesignedOneUp() {
        const QSize designed = mainWindow->minimumSize();
        QVERIFY(designed.width() >= sorvale::test::kMainWindowWidth);
        QCOMPARE(designed.height(), sorvale::test::kMainWindowHeight);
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

    // The keys of a dialog: Alt with the underlined letter presses Make List or About, and
    // Enter anywhere but on another button makes the list.
    void accessKeysAndEnterMakeTheList_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("list");
        const int alt = Qt::AltModifier, none = Qt::NoModifier;
        QTest::newRow("Alt+M") << "pathBox" << int(Qt::Key_M) << alt << "D-Grade";
        QTest::newRow("Enter in the path box")
            << "pathBox" << int(Qt::Key_Return) << none << "D-Grade";
        QTest::newRow("keypad Enter in the path box")
            << "pathBox" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "D-Grade";
        QTest::newRow("Enter on a grade") << "gradeC" << int(Qt::Key_Return) << none << "C-Grade";
    }

    void accessKeysAndEnterMakeTheList() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, list);
        mainWindow->choose("other.txt");
        mainWindow->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(mainWindow.get()));
        auto* start = mainWindow->findChild<QWidget*>(focus);
        QVERIFY(start != nullptr);
        if (auto* grade = qobject_cast<QRadioButton*>(start))
            grade->setChecked(true);
        start->setFocus();
        QTest::keyClick(start, static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        const std::string name = "List of items " + list.toStdString() + ".txt";
        QTRY_VERIFY(fs::exists(name));
        QCOMPARE(ReadFile(name), std::string(list == "D-Grade" ? "other\r\n" : ""));
        // The underlined letters aside, the buttons say what they did.
        QCOMPARE(mainWindow->ui.makeListButton->text().remove('&'), QString("Make List"));
        QVERIFY(mainWindow->ui.makeListButton->isDefault());
    }

    void altAOpensTheAboutWindow() {
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
        QWidget* seen = nullptr;
        const auto answered = AnswerNextModal([&seen](QWidget* modal) {
            seen = modal;
            modal->close();
        });
        QTest::keyClick(mainWindow->ui.pathBox, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(*answered);
        QCOMPARE(seen, static_cast<QWidget*>(aboutWindow.get()));
        QCOMPARE(mainWindow->ui.aboutButton->text().remove('&'), QString("About"));
    }
};

int RunEveryUserTest(int argc, char** argv) {
    EveryUserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EveryUserTest.moc"
