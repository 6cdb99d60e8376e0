// The Win32 main window's commands, driven as a user would: choosing a file, making its
// list, the keys, dropping a file, and every failure in the error box.
#include "WindowTestSupport.h"

// ---------------------------------------------------------------------------------------
// Make List

TEST_F(Win32WindowsTest, MakeListBeforeAnyFileSaysSelectTheFileEvenWithATypedPath) {
    ExpectSelectTheFile();
    ::SetWindowTextW(mainWindow->pathBox, Absolute("itemdata.txt").c_str());
    ExpectSelectTheFile();
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
}

TEST_F(Win32WindowsTest, ChoosingAFileAndMakingTheListWritesIt) {
    ChooseFile(Absolute("itemdata.txt"));
    EXPECT_EQ(WindowText(mainWindow->pathBox), Absolute("itemdata.txt"));
    EXPECT_EQ(mainWindow->openDialog.FileName, Absolute("itemdata.txt"));
    Click(mainWindow->makeListButton);
    const std::string d = ReadFile("List of items D-Grade.txt");
    EXPECT_FALSE(d.empty());
    EXPECT_EQ(d, ListOf("itemdata.txt", 1));

    // The checked grade's caption names the list.
    Click(mainWindow->gradeButtons[5]);
    EXPECT_TRUE(Checked(mainWindow->gradeButtons[5]));
    EXPECT_FALSE(Checked(mainWindow->gradeButtons[1]));
    Click(mainWindow->makeListButton);
    const std::string s = ReadFile("List of items S-Grade.txt");
    EXPECT_EQ(s.substr(0, 13), "arcana_mace\r\n") << "the last S-Grade item comes first";
    EXPECT_EQ(s, ListOf("itemdata.txt", 5));
}

TEST_F(Win32WindowsTest, TheConfirmedFileCountsNotTheTypedOneAndCancelKeepsIt) {
    ChooseFile(Absolute("other.txt"));
    ::SetWindowTextW(mainWindow->pathBox, Absolute("itemdata.txt").c_str());
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");

    std::wstring opened;
    ChooseFile(L"", &opened);
    EXPECT_NE(opened.find(L"other.txt"), std::wstring::npos) << "opens on the last confirmed file";
    EXPECT_EQ(mainWindow->openDialog.FileName, Absolute("other.txt"));
    EXPECT_EQ(WindowText(mainWindow->pathBox), Absolute("itemdata.txt")) << "cancel changes nothing";
    fs::remove("List of items D-Grade.txt");
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}

TEST_F(Win32WindowsTest, NamesOutsideTheAnsiCodePageWork) {
    const fs::path folderName = fs::path(L"\u7269\u54c1 \u0434\u0430\u043d\u043d\u044b\u0435");
    fs::create_directory(folderName);
    const fs::path data = fs::absolute(folderName / L"\u03b1\u03b2.txt");
    fs::copy_file("other.txt", data);
    ChooseFile(data.wstring());
    EXPECT_EQ(WindowText(mainWindow->pathBox), data.wstring());
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile(data.parent_path() / "List of items D-Grade.txt"), "other\r\n");
}

// Started in one folder, the program puts each list beside the file it was made from,
// chosen in the dialog or dropped, and nothing in the start folder; Cancel moves nothing.
TEST_F(Win32WindowsTest, EachListGoesBesideItsFile) {
    const fs::path start = fs::current_path();
    for (const char* name : {"one", "two words"}) {
        fs::create_directory(name);
        WriteFile(fs::path(name) / "data.txt", std::string("[") + name + "]\tcrystal_type=d\n");
    }
    for (const auto& step : sorvale::test::kChoiceSteps) {
        SCOPED_TRACE(std::string(step.how) + " " + step.expected);
        const std::string how = step.how;
        if (how == "dialog")
            ChooseFile((start / step.folder / "data.txt").wstring());
        else if (how == "drop")
            DropFile(mainWindow->Handle(), (start / step.folder / "data.txt").wstring());
        else
            ChooseFile(L"");
        fs::remove(start / step.expected / "List of items D-Grade.txt");
        Click(mainWindow->makeListButton);
        EXPECT_EQ(ReadFile(start / step.expected / "List of items D-Grade.txt"),
                  std::string(step.expected) + "\r\n");
    }
    EXPECT_EQ(folder->Names(),
              (std::vector<std::string>{"itemdata.txt", "one", "other.txt", "two words"}));
}

TEST_F(Win32WindowsTest, AMissingFileShowsTheErrorBoxAndTheWindowGoesOn) {
    ChooseFile(Absolute("missing.txt"));
    EXPECT_EQ(mainWindow->openDialog.FileName, Absolute("missing.txt")) << "need not exist";
    const Box seen = MakeListExpectingABox();
    EXPECT_EQ(seen.text, L"File not found");
    EXPECT_EQ(seen.caption, L"Sorvale");
    EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(seen.icon, ::LoadIconW(nullptr, IDI_ERROR));
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
    EXPECT_TRUE(::IsWindowEnabled(mainWindow->Handle()));

    ChooseFile(Absolute("other.txt"));
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}

TEST_F(Win32WindowsTest, AListThatCannotBeWrittenShowsWhy) {
    fs::create_directory("List of items D-Grade.txt");
    ChooseFile(Absolute("other.txt"));
    const Box seen = MakeListExpectingABox();
    EXPECT_EQ(seen.text.rfind(
                  L"Cannot create file \"" + Absolute("List of items D-Grade.txt") + L"\". ", 0),
              0u)
        << sorvale::Utf8FromWide(seen.text);
}

// ---------------------------------------------------------------------------------------
// The grades, focus and dropping

TEST_F(Win32WindowsTest, NoGradeCannotBeChosenAndTabFollowsTheCheckedGrade) {
    Click(mainWindow->gradeButtons[0]);
    EXPECT_FALSE(Checked(mainWindow->gradeButtons[0]));
    EXPECT_TRUE(Checked(mainWindow->gradeButtons[1]));

    Click(mainWindow->gradeButtons[3]);
    EXPECT_EQ(::GetNextDlgTabItem(mainWindow->Handle(), mainWindow->aboutButton, FALSE), mainWindow->gradeButtons[3]);
    EXPECT_FALSE(::GetWindowLongPtrW(mainWindow->gradeButtons[1], GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Win32WindowsTest, TheBrowseButtonTakesNoFocus) {
    ::SetFocus(mainWindow->pathBox);
    ASSERT_EQ(::GetFocus(), mainWindow->pathBox);
    ChooseFile(L"");
    EXPECT_EQ(::GetFocus(), mainWindow->pathBox);
}

// The arrow keys move among the grades in screen order, skipping No-Grade, and check the
// grade they land on; the keys go through the dialog manager, as in the message loop.
TEST_F(Win32WindowsTest, TheArrowKeysMoveTheCheck) {
    ChooseFile(Absolute("itemdata.txt"));
    for (const auto& row : sorvale::test::kArrowKeyRows) {
        const WPARAM keyCode = row.key == Arrow::Up     ? VK_UP
                               : row.key == Arrow::Down ? VK_DOWN
                               : row.key == Arrow::Left ? VK_LEFT
                                                        : VK_RIGHT;
        SCOPED_TRACE("grade " + std::to_string(row.before) + ", key " + std::to_string(keyCode));
        const HWND before = mainWindow->gradeButtons[row.before];
        const HWND after = mainWindow->gradeButtons[row.after];
        Click(before);
        ::SetFocus(before);
        MSG key{};
        key.hwnd = before;
        key.message = WM_KEYDOWN;
        key.wParam = keyCode;
        key.lParam = 1;
        if (!::IsDialogMessageW(mainWindow->Handle(), &key)) {
            ::TranslateMessage(&key);
            ::DispatchMessageW(&key);
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Checked(mainWindow->gradeButtons[i]), i == row.after) << "grade " << i;
        EXPECT_EQ(::GetFocus(), after);
        // Tab comes back into the group at the checked grade.
        EXPECT_EQ(::GetNextDlgTabItem(mainWindow->Handle(), mainWindow->aboutButton, FALSE), after);
        // Make List takes the grade the arrow checked.
        const fs::path list = L"List of items " + WindowText(after) + L".txt";
        fs::remove(list);
        Click(mainWindow->makeListButton);
        EXPECT_TRUE(fs::exists(list));
    }
}

TEST_F(Win32WindowsTest, ADroppedFileCountsAsChosen) {
    const std::wstring name = Absolute("other.txt");
    DropFile(mainWindow->Handle(), name);

    EXPECT_EQ(mainWindow->openDialog.FileName, name);
    EXPECT_EQ(WindowText(mainWindow->pathBox), name);
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}
