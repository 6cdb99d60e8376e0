// The forms as defined, the grade keys, every text whole at any size, and the About window.
#include "Texts.h"
#include "Version.h"
#include "WindowTestSupport.h"

#include <QGroupBox>
#include <QScrollBar>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextDocumentFragment>

class FormsTest : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and, for a test with data, before each row;
    // cleanup follows in the same way.
    void init() { SetUpWindows(); }
    void cleanup() { TearDownWindows(); }

    // The grade buttons are the grade table's rows: one each, in its order, with its
    // captions, and Make List on each writes the list that the table names.
    void theGradeButtonsAreTheGradeTables() {
        const QList<QRadioButton*> shown = mainWindow->ui.gradeGroup->findChildren<QRadioButton*>();
        QCOMPARE(shown.size(), static_cast<qsizetype>(sorvale::GradeTable.size()));
        ChooseFile("itemdata.txt");
        for (std::size_t i = 0; i < sorvale::GradeTable.size(); ++i) {
            QRadioButton* button = mainWindow->gradeButtons[i];
            QVERIFY(shown.contains(button));
            QCOMPARE(button->text(), QString::fromUtf8(sorvale::GradeTable[i].Caption));
            QCOMPARE(button->isEnabled(), i != sorvale::kNoGrade);
            if (i > 0)
                QVERIFY(button->y() > mainWindow->gradeButtons[i - 1]->y());
            if (!button->isEnabled())
                continue;
            button->setChecked(true);
            QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
            QVERIFY(fs::exists(sorvale::ListFileName(sorvale::GradeTable[i])));
        }
    }

    void noGradeCannotBeChosen() {
        QVERIFY(!mainWindow->gradeButtons[0]->isEnabled());
        // The click lands near the left edge, on the round mark, because a radio button does not
        // react to clicks beyond its text.
        QTest::mouseClick(mainWindow->gradeButtons[0], Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!mainWindow->gradeButtons[0]->isChecked());
        QVERIFY(mainWindow->gradeButtons[1]->isChecked());
    }

    // The arrow keys move among the grades in screen order, skipping No-Grade, and check
    // the grade they land on.
    void theArrowKeysMoveTheCheck_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        for (const auto& row : sorvale::test::kArrowKeyRows) {
            const Qt::Key key = row.Key == Arrow::Up     ? Qt::Key_Up
                                : row.Key == Arrow::Down ? Qt::Key_Down
                                : row.Key == Arrow::Left ? Qt::Key_Left
                                                         : Qt::Key_Right;
            QTest::addRow("%d, key %x", row.Before, key) << row.Before << int(key) << row.After;
        }
    }

    void theArrowKeysMoveTheCheck() {
        QFETCH(int, before);
        QFETCH(int, key);
        QFETCH(int, after);
        const auto radio = [this](int n) { return mainWindow->gradeButtons[n]; };
        mainWindow->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and the focus checks below
        // would fail.
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
        radio(before)->setChecked(true);
        radio(before)->setFocus();
        QTest::keyClick(radio(before), static_cast<Qt::Key>(key));
        // Going over the whole table proves both that the new grade is checked and that the old
        // one was released.
        for (int n = 0; n < static_cast<int>(sorvale::GradeTable.size()); ++n)
            QCOMPARE(radio(n)->isChecked(), n == after);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(radio(after)));
        // Tab comes back into the group at the checked grade.
        mainWindow->ui.aboutButton->setFocus();
        QTest::keyClick(mainWindow->ui.aboutButton, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(radio(after)));
        // Make List takes the grade the arrow checked.
        ChooseFile("itemdata.txt");
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        // The list is named after the caption of the checked button, so the file's name shows
        // which grade was used.
        QVERIFY(fs::exists("List of items " + radio(after)->text().toStdString() + ".txt"));
    }

    void theAboutWindowShowsTheNotesAndCloses() {
        const QStringList lines = {"Usage:",
                                   "-Save your itemdata.txt in ANSI",
                                   "-Select your itemdata",
                                   "-Select the Grade",
                                   "-Press \"Make List\"",
                                   "Ready!! a txt file will be saved on ",
                                   "the same folder where you've placed the itemdata.",
                                   "",
                                   "Program maded by Tarvel",
                                   "Drevane Team",
                                   "",
                                   "For Spam and more: info@example.org"};
        for (const bool byButton : {true, false}) {
            QWidget* seen = nullptr;
            const auto answered = AnswerNextModal([&](QWidget* modal) {
                seen = modal;
                // Closed whatever fails below, so that the test goes on.
                const auto closed = qScopeGuard([modal] {
                    if (modal->isVisible())
                        modal->close();
                });
                auto* memo = modal->findChild<QPlainTextEdit*>("notes");
                QVERIFY(memo != nullptr);
                QVERIFY(memo->isReadOnly());
                QCOMPARE(memo->toPlainText().split('\n'), lines);
                // Each line shows whole on one line of the screen, in the window's own font:
                // the window is as wide as the longest needs.
                const qreal room =
                    memo->viewport()->width() - 2 * memo->document()->documentMargin();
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
                QCOMPARE(memo->font(), modal->font());
                // Close shows the Windows program's glyph, an image of each size it takes.
                const QIcon glyph = modal->findChild<QPushButton*>("closeButton")->icon();
                QVERIFY(glyph.availableSizes().contains(QSize(16, 16)));
                QVERIFY(glyph.availableSizes().contains(QSize(32, 32)));
                // On the window's own background, in its text colour.
                QCOMPARE(memo->palette().color(QPalette::Base),
                         modal->palette().color(QPalette::Window));
                QCOMPARE(memo->palette().color(QPalette::Text),
                         modal->palette().color(QPalette::WindowText));
                // Typing changes nothing.
                memo->setFocus();
                QTest::keyClicks(memo, "typed");
                QCOMPARE(memo->toPlainText().split('\n'), lines);
                if (byButton)
                    QTest::mouseClick(modal->findChild<QPushButton*>("closeButton"),
                                      Qt::LeftButton);
                else
                    modal->close();
            });
            QTest::mouseClick(mainWindow->ui.aboutButton, Qt::LeftButton);
            QVERIFY(*answered);
            QCOMPARE(seen, static_cast<QWidget*>(aboutWindow.get()));
            QVERIFY(!aboutWindow->isVisible());
            QVERIFY(mainWindow->isVisible());
        }
    }

    // At the designed size and with a large system font (and, run again at 200 %, on a
    // high-DPI screen): every text shows whole in its control, as the control's own font
    // measures it against its contents, and the status line of a long list names the list.
    void everyTextShowsWhole_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("8 point") << 8;
        QTest::newRow("14 point") << 14;
    }

    void everyTextShowsWhole() {
        QFETCH(int, points);
        const QFont before = QApplication::font();
        const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
        AboutWindow about;
        MainWindow main(&about);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The user's text size changes while the windows are open: they take it at once.
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        QTRY_COMPARE(main.font().pointSize(), points);
        QTRY_COMPARE(about.font().pointSize(), points);

        std::string many;
        for (int i = 0; i < 1'234'567; ++i)
            many += "[i]\tcrystal_type=d\r\n";
        WriteFile("many.txt", many);
        main.choose("many.txt");
        QTest::mouseClick(main.ui.makeListButton, Qt::LeftButton);
        // The whole line, in whatever language the windows speak: the list's name whole.
        const QString whole = main.ui.statusLine->accessibleName();
        QVERIFY2(whole.contains("\"List of items D-Grade.txt\"") ||
                     whole.contains("\u201EList of items D-Grade.txt\u201C") ||
                     whole.contains("List of items D-Grade.txt"),
                 qPrintable(whole));
        if (sorvale::texts::Language().empty())
            QCOMPARE(whole, QString("1234567 items in \"List of items D-Grade.txt\""));
        QCOMPARE(main.ui.statusLine->toolTip(), whole);

        const auto fits = [](QWidget* widget, int need, const QString& text) {
            QVERIFY2(need <= widget->contentsRect().width(),
                     qPrintable(widget->objectName() + ": \"" + text + "\" needs " +
                                QString::number(need) + " px, has " +
                                QString::number(widget->contentsRect().width())));
        };
        const auto buttonNeed = [](QAbstractButton* button, const QString& text) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            return button->style()
                ->sizeFromContents(QStyle::CT_PushButton, &option,
                                   button->fontMetrics().size(Qt::TextShowMnemonic, text), button)
                .width();
        };
        const QFontMetrics labelMetrics(main.ui.pathLabel->font());
        fits(main.ui.pathLabel, labelMetrics.horizontalAdvance(main.ui.pathLabel->text()),
             main.ui.pathLabel->text());
        QVERIFY(labelMetrics.height() <= main.ui.pathLabel->contentsRect().height());
        for (QPushButton* button : {main.ui.makeListButton, main.ui.aboutButton}) {
            fits(button, buttonNeed(button, button->text()), button->text());
        }
        // Make List says Cancel during a run, in the same place.
        fits(main.ui.makeListButton, buttonNeed(main.ui.makeListButton, "Cancel"), "Cancel");
        fits(main.ui.chooseButton, main.ui.chooseButton->sizeHint().width(), "...");
        for (QRadioButton* grade : main.gradeButtons) {
            fits(grade, grade->sizeHint().width(), grade->text());
            QVERIFY(grade->geometry().right() < main.ui.gradeGroup->width());
        }
        QStyleOptionGroupBox group;
        group.initFrom(main.ui.gradeGroup);
        group.text = main.ui.gradeGroup->title();
        group.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = main.style()->subControlRect(
            QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxLabel, main.ui.gradeGroup);
        QVERIFY(title.width() >= QFontMetrics(main.ui.gradeGroup->font())
                                     .horizontalAdvance(main.ui.gradeGroup->title()));
        QVERIFY2(title.left() >= 0 && title.right() < main.ui.gradeGroup->width() - 4,
                 qPrintable(QString("the group's title inside its frame: %1..%2 of %3")
                                .arg(title.left())
                                .arg(title.right())
                                .arg(main.ui.gradeGroup->width())));
        // The status line, whole, each of its lines.
        QLabel* status = main.ui.statusLine;
        const QFontMetrics statusMetrics(status->font());
        const QString shown = QTextDocumentFragment::fromHtml(status->text()).toPlainText();
        const QStringList lines = shown.split(QRegularExpression("[\n\u2028]"));
        // (The label's plain text has plain spaces where the count has no-break ones.)
        QCOMPARE(lines.join(' '),
                 QString(whole).replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' '));
        QVERIFY(lines.last().contains("List of items D-Grade.txt"));
        for (const QString& line : lines)
            fits(status, statusMetrics.horizontalAdvance(line), line);
        QVERIFY2(status->sizeHint().height() <= status->contentsRect().height(),
                 qPrintable(QString::number(status->sizeHint().height()) + " px high, has " +
                            QString::number(status->contentsRect().height()) + "; spacing " +
                            QString::number(statusMetrics.lineSpacing()) + ", height " +
                            QString::number(statusMetrics.height())));
        // Nothing overlaps the status line, and the window holds it.
        QVERIFY(status->geometry().top() > main.ui.gradeGroup->geometry().bottom());
        QVERIFY(status->geometry().bottom() < main.height());
        QVERIFY(main.ui.aboutButton->geometry().right() < main.width());

        // The About window: each line of the notes on one line, all of them, in the window's
        // font; the version under them; Close.
        auto* notes = about.ui.notes;
        QCOMPARE(notes->font(), main.font());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QFontMetricsF notesMetrics(notes->font());
        const qreal room = notes->viewport()->width() - 2 * notes->document()->documentMargin();
        const QStringList noteLines = notes->toPlainText().split('\n');
        for (const QString& line : noteLines)
            QVERIFY2(notesMetrics.horizontalAdvance(line) <= room, qPrintable(line));
        // Every line shown, as the memo lays them out (letters of other fonts included).
        QVERIFY2(std::max(noteLines.size() * notesMetrics.lineSpacing(),
                          notes->document()->size().height() -
                              2 * notes->document()->documentMargin()) <=
                     notes->viewport()->height() - 2 * notes->document()->documentMargin() + 1,
                 qPrintable(QString("%1 lines, the text %2 px high, the memo %3, bar %4")
                                .arg(noteLines.size())
                                .arg(notes->document()->size().height())
                                .arg(notes->viewport()->height())
                                .arg(notes->horizontalScrollBar()->isVisible())));
        fits(about.ui.versionLine,
             QFontMetrics(about.ui.versionLine->font())
                 .horizontalAdvance(about.ui.versionLine->text()),
             about.ui.versionLine->text());
        // In the language the test runs in: "Version 0.1.0", "Versión 0.1.0", "버전 0.1.0".
        QCOMPARE(about.ui.versionLine->text(),
                 QString::fromStdString(sorvale::TrFormat("Version %s", SORVALE_VERSION)));
        QVERIFY(about.ui.versionLine->geometry().top() >= notes->geometry().bottom());
        QVERIFY(about.ui.closeButton->geometry().top() > about.ui.versionLine->geometry().bottom());
        fits(about.ui.closeButton, about.ui.closeButton->sizeHint().width(),
             about.ui.closeButton->text());
        about.hide();
    }

    // A folder the status line's link cannot open (no file manager: the offscreen platform
    // opens nothing) is told in an error box that names it.
    void aFolderThatCannotBeOpenedIsTold() {
        if (QGuiApplication::platformName() != "offscreen")
            QSKIP("only where nothing opens folders");
        ChooseFile("itemdata.txt");
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        emit mainWindow->ui.statusLine->linkActivated("list");
        QVERIFY(*answered);
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        QVERIFY2(
            seen.Text.contains(QString::fromLocal8Bit(sorvale::DisplayName(fs::current_path()))),
            qPrintable(seen.Text));
    }

    // Names, texts, places and sizes of the components, and the order Tab visits them.
    void theFormsMatchTheirDefinitions() {
        for (const auto& row : sorvale::test::kDesignedControls) {
            QWidget* form = std::string_view(row.Window) == "MainWindow"
                                ? static_cast<QWidget*>(mainWindow.get())
                                : static_cast<QWidget*>(aboutWindow.get());
            QWidget* widget = form->findChild<QWidget*>(row.Name);
            QVERIFY2(widget != nullptr, row.Name);
            // At 8 point every control has its designed top and height; it is as wide as
            // designed or wider (where its text needs it), at the place its anchor keeps.
            QCOMPARE(widget->y(), row.Top);
            QCOMPARE(widget->height(), row.Height);
            QVERIFY2(widget->width() >= row.Width, row.Name);
            const auto left = sorvale::test::LeftEdge(row, form->width(), widget->width());
            QVERIFY2(widget->x() >= left.Least && widget->x() <= left.Most, row.Name);
            if (row.Anchored == sorvale::test::Anchor::Stretch)
                QVERIFY2(form->width() - (widget->x() + widget->width()) >=
                             sorvale::test::RightGap(row),
                         row.Name);
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            else if (auto* box = qobject_cast<QGroupBox*>(widget))
                text = box->title();
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                text = edit->text();
            if (row.Text != nullptr)
                QCOMPARE(text, QString(row.Text));
        }
        // Wider than designed only by what a text needs.
        if (mainWindow->width() > sorvale::test::kMainWindowWidth) {
            QStyleOptionGroupBox group;
            group.initFrom(mainWindow->ui.gradeGroup);
            group.text = mainWindow->ui.gradeGroup->title();
            group.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            group.rect.setWidth(1000);
            const QRect title = mainWindow->style()->subControlRect(
                QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxLabel, mainWindow->ui.gradeGroup);
            const bool needed =
                2 * title.left() + title.width() > 105 ||
                mainWindow->ui.chooseButton->sizeHint().width() > 23 ||
                mainWindow->ui.makeListButton->sizeHint().width() > 81 ||
                mainWindow->ui.pathLabel->sizeHint().width() > 41 ||
                std::any_of(mainWindow->gradeButtons.begin(), mainWindow->gradeButtons.end(),
                            [](QRadioButton* b) { return b->sizeHint().width() > 80; });
            QVERIFY2(needed, "wider than designed, though every text fits");
        }
        QCOMPARE(mainWindow->objectName(), QString("MainWindow"));
        QCOMPARE(mainWindow->windowTitle(), QString("Sorvale"));
        QCOMPARE(mainWindow->height(), sorvale::test::kMainWindowHeight);
        QVERIFY(mainWindow->width() >= sorvale::test::kMainWindowWidth);
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(64, 64)}));
        for (const QSize size : icon.availableSizes())
            QCOMPARE(icon.pixmap(size).toImage().size(), size);
        QCOMPARE(aboutWindow->objectName(), QString("AboutWindow"));
        QCOMPARE(aboutWindow->windowTitle(), QString("About"));
        QCOMPARE(aboutWindow->height(), sorvale::test::kAboutWindowHeight);
        QVERIFY(aboutWindow->width() >= sorvale::test::kAboutWindowWidth);
        QCOMPARE(aboutWindow->minimumSize(), aboutWindow->maximumSize());
        QVERIFY(mainWindow->gradeButtons[1]->isChecked());
        QVERIFY(!aboutWindow->isVisible());

        // Tab goes round: the path box, "...", Make List, About, the checked grade.
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
        const QStringList expected = {"pathBox", "chooseButton", "makeListButton", "aboutButton",
                                      "gradeD"};
        QStringList chain;
        mainWindow->ui.pathBox->setFocus();
        for (int i = 0; i < 10; ++i) {
            chain << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == mainWindow->ui.pathBox)
                break;
        }
        QCOMPARE(chain, expected);
    }
};

// Returns zero only if every test passed.
int RunFormsTest(int argc, char** argv) {
    FormsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FormsTest.moc"
