// The forms as defined, the grade keys, and the About window.
#include "WindowTestSupport.h"

class FormsTest : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() { SetUpWindows(); }
    void cleanup() { TearDownWindows(); }

    void noGradeCannotBeChosen() {
        QVERIFY(!form1->ui.RadioButton1->isEnabled());
        QTest::mouseClick(form1->ui.RadioButton1, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!form1->ui.RadioButton1->isChecked());
        QVERIFY(form1->ui.RadioButton2->isChecked());
    }

    // The arrow keys move among the grades in screen order, skipping No-Grade, and check
    // the grade they land on.
    void theArrowKeysMoveTheCheck_data() {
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
        QVERIFY(QTest::qWaitForWindowActive(form1.get()));
        radio(before)->setChecked(true);
        radio(before)->setFocus();
        QTest::keyClick(radio(before), static_cast<Qt::Key>(key));
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(radio(n)->isChecked(), n == after);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(radio(after)));
        // Tab comes back into the group at the checked grade.
        form1->ui.BitBtn2->setFocus();
        QTest::keyClick(form1->ui.BitBtn2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(radio(after)));
        // Make List takes the grade the arrow checked.
        ChooseFile("itemdata.txt");
        QTest::mouseClick(form1->ui.BitBtn1, Qt::LeftButton);
        QVERIFY(fs::exists("List of items " + radio(after)->text().toStdString() + ".txt"));
    }

    void theAboutWindowShowsTheNotesAndCloses() {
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
            QCOMPARE(seen, static_cast<QWidget*>(form2.get()));
            QVERIFY(!form2->isVisible());
            QVERIFY(form1->isVisible());
        }
    }

    // Names, kinds, texts, places and sizes of the components, and the order Tab visits them.
    void theFormsMatchTheirDefinitions() {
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
            QWidget* widget = row.form->findChild<QWidget*>(row.name);
            QVERIFY2(widget != nullptr, row.name);
            QCOMPARE(widget->metaObject()->className(), row.kind);
            QCOMPARE(widget->pos(), row.place.topLeft());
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
        for (const QSize size : icon.availableSizes())
            QCOMPARE(icon.pixmap(size).toImage().size(), size);
        QCOMPARE(form2->objectName(), QString("Form2"));
        QCOMPARE(form2->windowTitle(), QString("About"));
        QCOMPARE(form2->size(), QSize(233, 226));
        QCOMPARE(form2->minimumSize(), form2->maximumSize());
        QCOMPARE(form1->ui.SpeedButton1->focusPolicy(), Qt::NoFocus);
        QVERIFY(form1->ui.RadioButton2->isChecked());
        QVERIFY(!form2->isVisible());

        const QStringList expected = {"Edit1",        "BitBtn1",      "BitBtn2",
                                      "RadioButton1", "RadioButton6", "RadioButton5",
                                      "RadioButton4", "RadioButton3", "RadioButton2"};
        QStringList chain;
        QWidget* at = form1->ui.Edit1;
        for (int i = 0; i < 40 && chain.size() < expected.size();
             ++i, at = at->nextInFocusChain()) {
            if (at->focusPolicy() & Qt::TabFocus && expected.contains(at->objectName()) &&
                !chain.contains(at->objectName()))
                chain << at->objectName();
        }
        QCOMPARE(chain, expected);
    }
};

int RunFormsTest(int argc, char** argv) {
    FormsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FormsTest.moc"
