// The main window's commands, driven as a user would: choosing a file, making its list,
// dropping a file, and every failure in the error box.
#include "WindowTestSupport.h"

class CommandsTest : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void init() { SetUpWindows(); }
    void cleanup() { TearDownWindows(); }

    void choosingAFileAndMakingTheListWritesIt() {
        ChooseFile("itemdata.txt");
        QCOMPARE(mainWindow->ui.pathBox->text(), Absolute("itemdata.txt"));
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), ListOf("itemdata.txt", 1));
    }

    void makeListBeforeAnyFileSaysSelectTheFile() {
        ExpectSelectTheFile();
        QCOMPARE(folder->Names(), (std::vector<std::string>{"itemdata.txt", "other.txt"}));
    }

    void aNameConfirmedWhileCompletionsShowLeavesNoListOnScreen() {
        // As a user does: type the name, see it offered below, press Enter.
        const auto answered = TypeNameInFileDialog("itemdata.txt");
        QTest::mouseClick(mainWindow->ui.chooseButton, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(mainWindow->ui.pathBox->text(), Absolute("itemdata.txt"));
        // A list left on the screen would take the next click, meant for Make List.
        for (const QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible() || window->windowType() != Qt::Popup,
                     "a completion list is still on the screen");
    }

    void aTypedPathIsIgnored() {
        QTest::keyClicks(mainWindow->ui.pathBox, Absolute("itemdata.txt"));
        ExpectSelectTheFile();
        QVERIFY(!fs::exists("List of items D-Grade.txt"));

        ChooseFile("other.txt");
        mainWindow->ui.pathBox->setText(Absolute("itemdata.txt"));
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("other\r\n"));
    }

    void cancellingKeepsTheEarlierChoice() {
        ChooseFile("other.txt");
        ChooseFile(QString());
        QCOMPARE(mainWindow->ui.pathBox->text(), Absolute("other.txt"));
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("other\r\n"));
    }

    // The dialog opens in the folder of the file chosen last, however it was chosen and
    // however long its path, with its name filled in, and offers text files first; a file
    // that is not one is shown by the filter that takes it.
    void theDialogOpensOnTheLastChosenFile_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        const QString deep = QString(100, 'd') + '/' + QString(100, 'e') + '/' + QString(100, 'f');
        QTest::newRow("here") << "."
                              << "other.txt"
                              << "Text files (*.txt)";
        QTest::newRow("300 characters") << deep << "long.txt"
                                        << "Text files (*.txt)";
        QTest::newRow("not a text file") << "sub"
                                         << "items.dat"
                                         << "All files (*)";
    }

    void theDialogOpensOnTheLastChosenFile() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        fs::create_directories(folder.toStdString());
        const QString file = QDir::cleanPath(Absolute(folder + '/' + name));
        WriteFile(file.toStdString(), "[x]\tcrystal_type=d\n");
        if (QByteArray(QTest::currentDataTag()) == "300 characters")
            QVERIFY(file.size() > 300);
        // Left elsewhere last time; the file comes by a drop.
        ChooseFile("itemdata.txt");
        DropFile(file);
        QString directory, typed, offered;
        QStringList filters;
        const auto answered = AnswerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            directory = dialog->directory().absolutePath();
            typed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            filters = dialog->nameFilters();
            offered = dialog->selectedNameFilter();
            dialog->reject();
        });
        QTest::mouseClick(mainWindow->ui.chooseButton, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(directory, QFileInfo(file).absolutePath());
        QCOMPARE(typed, name);
        QCOMPARE(filters, (QStringList{"Text files (*.txt)", "All files (*)"}));
        QCOMPARE(offered, filter);
        // Confirmed as it opened, it gives the same file back.
        ChooseFile(directory + '/' + typed);
        QCOMPARE(mainWindow->chosenFile().string(), file.toStdString());
    }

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
        QRadioButton* radio = mainWindow->gradeButtons[button - 1];
        QVERIFY(radio != nullptr);
        if (!caption.isEmpty())
            radio->setText(caption);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2));
        QVERIFY(radio->isChecked());
        ChooseFile("itemdata.txt");
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(ReadFile(file.toStdString()),
                 ListOf("itemdata.txt", static_cast<std::size_t>(grade)));
    }

    // Each failure in the error box, with the old list kept; the window goes on.
    void failuresShowTheErrorBoxAndTheWindowGoesOn_data() {
        QTest::addColumn<QString>("arrange"); // "folder": the list's name is a folder's
        QTest::addColumn<QString>("chosen");
        // How the message starts; FILE: the chosen file's full path, LIST: the list's.
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "" << "missing.txt" << "FILE: File not found";
        QTest::newRow("endless input") << "" << "/dev/zero" << "FILE: It is a device, not a file.";
        QTest::newRow("list name taken by a folder")
            << "folder" << "itemdata.txt"
            << "Cannot create file \"LIST\".";
    }

    void failuresShowTheErrorBoxAndTheWindowGoesOn() {
        QFETCH(QString, arrange);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        if (arrange == "folder")
            fs::create_directory("List of items D-Grade.txt");
        else
            WriteFile("List of items D-Grade.txt", "old list\r\n");
        ChooseFile(chosen); // the dialog does not check that the file exists
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QVERIFY(*answered);
        message.replace("FILE", Absolute(chosen)).replace("LIST", Absolute("List of items D-Grade.txt"));
        QVERIFY2(seen.Text.startsWith(message), qPrintable(seen.Text));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        QCOMPARE(mainWindow->cursor().shape(), Qt::ArrowCursor);
        if (arrange == "folder")
            QVERIFY(fs::is_directory("List of items D-Grade.txt"));
        else
            QCOMPARE(ReadFile("List of items D-Grade.txt"), std::string("old list\r\n"));
        QCOMPARE(folder->Names(), (std::vector<std::string>{"List of items D-Grade.txt",
                                                            "itemdata.txt", "other.txt"}));

        // The next command works as usual.
        fs::remove_all("List of items D-Grade.txt");
        ChooseFile("itemdata.txt");
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QCOMPARE(ReadFile("List of items D-Grade.txt"), ListOf("itemdata.txt", 1));
    }

    // Started in one folder, the program puts each list beside the file it was made from,
    // chosen in the dialog or dropped, and nothing in the start folder; Cancel moves
    // nothing.
    void eachListGoesBesideItsFile() {
        const fs::path start = fs::current_path();
        for (const char* name : {"one", "two words"}) {
            fs::create_directory(name);
            WriteFile(fs::path(name) / "data.txt", std::string("[") + name + "]\tcrystal_type=d\n");
        }
        const auto dataIn = [&](const char* name) {
            return QString::fromStdString((start / name / "data.txt").string());
        };
        for (const auto& step : sorvale::test::kChoiceSteps) {
            const std::string how = step.How;
            if (how == "dialog")
                ChooseFile(dataIn(step.Folder));
            else if (how == "drop")
                DropFile(dataIn(step.Folder));
            else
                ChooseFile(QString());
            // The path box shows the file Make List reads.
            if (step.Folder != nullptr)
                QCOMPARE(mainWindow->ui.pathBox->text(), dataIn(step.Folder));
            fs::remove(start / step.Expected / "List of items D-Grade.txt");
            QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
            QCOMPARE(ReadFile(start / step.Expected / "List of items D-Grade.txt"),
                     std::string(step.Expected) + "\r\n");
        }
        QCOMPARE(folder->Names(),
                 (std::vector<std::string>{"itemdata.txt", "one", "other.txt", "two words"}));
    }

    // Clicks queued faster than they are handled: each makes its own list, from the data
    // as it was when its turn came.
    void quickRepeatedClicksMakeOneListEach() {
        ChooseFile("itemdata.txt");
        constexpr int kClicks = 25;
        int right = 0;
        for (int i = 1; i <= kClicks; ++i) {
            std::string data;
            for (int k = 0; k < i; ++k)
                data += "[click" + std::to_string(i) + "]\tcrystal_type=d\r\n";
            QMetaObject::invokeMethod(
                mainWindow.get(), [data] { WriteFile("itemdata.txt", data); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                mainWindow.get(), [this] { QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton); },
                Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                mainWindow.get(),
                [data, &right] {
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
        QApplication::sendEvent(&receiver, &event);
        QVERIFY(*answered);
        QCOMPARE(seen.Text, QString("Thrown by a handler"));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
    }
};

int RunCommandsTest(int argc, char** argv) {
    CommandsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CommandsTest.moc"
