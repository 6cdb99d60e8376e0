// The Win32 main window's commands, driven as a user would: choosing a file, making its
// list, the keys, dropping a file, and every failure in the error box.
#include "WindowTestSupport.h"

// ---------------------------------------------------------------------------------------
// Make List

TEST_F(Win32WindowsTest, MakeListBeforeAnyFileSaysSelectTheFileEvenWithATypedPath) {
    ExpectSelectTheFile();
    ::SetWindowTextW(form1->Edit1, Absolute("itemdata.txt").c_str());
    ExpectSelectTheFile();
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
}

TEST_F(Win32WindowsTest, ChoosingAFileAndMakingTheListWritesIt) {
    ChooseFile(Absolute("itemdata.txt"));
    EXPECT_EQ(WindowText(form1->Edit1), Absolute("itemdata.txt"));
    EXPECT_EQ(form1->OpenDialog1.FileName, Absolute("itemdata.txt"));
    Click(form1->BitBtn1);
    const std::string d = ReadFile("List of items D-Grade.txt");
    EXPECT_FALSE(d.empty());
    EXPECT_EQ(d, ListOf("itemdata.txt", 1));
    EXPECT_EQ(form1->ListBuffer.Text(), d);

    // The checked grade's caption names the list.
    Click(form1->RadioButton[5]);
    EXPECT_TRUE(Checked(form1->RadioButton[5]));
    EXPECT_FALSE(Checked(form1->RadioButton[1]));
    Click(form1->BitBtn1);
    const std::string s = ReadFile("List of items S-Grade.txt");
    EXPECT_EQ(s.substr(0, 13), "arcana_mace\r\n") << "the last S-Grade item comes first";
    EXPECT_EQ(s, ListOf("itemdata.txt", 5));
}

TEST_F(Win32WindowsTest, TheConfirmedFileCountsNotTheTypedOneAndCancelKeepsIt) {
    ChooseFile(Absolute("other.txt"));
    ::SetWindowTextW(form1->Edit1, Absolute("itemdata.txt").c_str());
    Click(form1->BitBtn1);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");

    std::wstring opened;
    ChooseFile(L"", &opened);
    EXPECT_NE(opened.find(L"other.txt"), std::wstring::npos) << "opens on the last confirmed file";
    EXPECT_EQ(form1->OpenDialog1.FileName, Absolute("other.txt"));
    EXPECT_EQ(WindowText(form1->Edit1), Absolute("itemdata.txt")) << "cancel changes nothing";
    fs::remove("List of items D-Grade.txt");
    Click(form1->BitBtn1);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}

TEST_F(Win32WindowsTest, NamesOutsideTheAnsiCodePageWork) {
    const fs::path folderName = fs::path(L"\u7269\u54c1 \u0434\u0430\u043d\u043d\u044b\u0435");
    fs::create_directory(folderName);
    const fs::path data = fs::absolute(folderName / L"\u03b1\u03b2.txt");
    fs::copy_file("other.txt", data);
    ChooseFile(data.wstring());
    EXPECT_EQ(WindowText(form1->Edit1), data.wstring());
    Click(form1->BitBtn1);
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
            DropFile(form1->Handle(), (start / step.folder / "data.txt").wstring());
        else
            ChooseFile(L"");
        fs::remove(start / step.expected / "List of items D-Grade.txt");
        Click(form1->BitBtn1);
        EXPECT_EQ(ReadFile(start / step.expected / "List of items D-Grade.txt"),
                  std::string(step.expected) + "\r\n");
    }
    EXPECT_EQ(folder->Names(),
              (std::vector<std::string>{"itemdata.txt", "one", "other.txt", "two words"}));
}

TEST_F(Win32WindowsTest, AFolderGoneByTheTimeTheListIsMadeIsNamed) {
    fs::create_directory("gone");
    WriteFile("gone/data.txt", "[x]\tcrystal_type=d\n");
    ChooseFile(Absolute("gone/data.txt"));
    // Windows keeps the current folder from being removed: step out of it first.
    fs::current_path(folder->path());
    fs::remove_all(folder->path() / "gone");
    const Box seen = MakeListExpectingABox();
    // The system's reason follows: "not found", for a file or a path, as the system words it.
    const std::wstring said =
        L"Cannot make \"" + (fs::current_path() / "gone").wstring() + L"\" the current folder. ";
    EXPECT_EQ(seen.text.substr(0, said.size()), said);
    EXPECT_NE(seen.text.find(L"not found"), std::wstring::npos) << sorvale::Utf8FromWide(seen.text);
    EXPECT_EQ(seen.icon, ::LoadIconW(nullptr, IDI_ERROR));
}

TEST_F(Win32WindowsTest, AMissingFileShowsTheErrorBoxAndTheWindowGoesOn) {
    ChooseFile(Absolute("missing.txt"));
    EXPECT_EQ(form1->OpenDialog1.FileName, Absolute("missing.txt")) << "need not exist";
    const Box seen = MakeListExpectingABox();
    EXPECT_EQ(seen.text, L"File not found");
    EXPECT_EQ(seen.caption, L"Sorvale");
    EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(seen.icon, ::LoadIconW(nullptr, IDI_ERROR));
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
    EXPECT_TRUE(::IsWindowEnabled(form1->Handle()));

    ChooseFile(Absolute("other.txt"));
    Click(form1->BitBtn1);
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
    EXPECT_EQ(form1->ListBuffer.Text(), "other\r\n") << "the list was made all the same";
}

// ---------------------------------------------------------------------------------------
// The grades, focus and dropping

TEST_F(Win32WindowsTest, NoGradeCannotBeChosenAndTabFollowsTheCheckedGrade) {
    Click(form1->RadioButton[0]);
    EXPECT_FALSE(Checked(form1->RadioButton[0]));
    EXPECT_TRUE(Checked(form1->RadioButton[1]));

    Click(form1->RadioButton[3]);
    EXPECT_EQ(::GetNextDlgTabItem(form1->Handle(), form1->BitBtn2, FALSE), form1->RadioButton[3]);
    EXPECT_FALSE(::GetWindowLongPtrW(form1->RadioButton[1], GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Win32WindowsTest, TheBrowseButtonTakesNoFocus) {
    ::SetFocus(form1->Edit1);
    ASSERT_EQ(::GetFocus(), form1->Edit1);
    ChooseFile(L"");
    EXPECT_EQ(::GetFocus(), form1->Edit1);
}

// The arrow keys move among the grades in screen order, skipping No-Grade, and check the
// grade they land on; the keys go through the dialog manager, as in the message loop.
TEST_F(Win32WindowsTest, TheArrowKeysMoveTheCheck) {
    const struct {
        int before; // 1 to 6: RadioButton1 to RadioButton6
        WPARAM key;
        int after;
    } rows[] = {
        {2, VK_DOWN, 3}, {3, VK_DOWN, 4}, {5, VK_DOWN, 6},  {6, VK_DOWN, 6}, {3, VK_UP, 2},
        {6, VK_UP, 5},   {2, VK_UP, 2},   {4, VK_RIGHT, 5}, {4, VK_LEFT, 3},
    };
    ChooseFile(Absolute("itemdata.txt"));
    for (const auto& row : rows) {
        SCOPED_TRACE("RadioButton" + std::to_string(row.before) + ", key " +
                     std::to_string(row.key));
        const HWND before = form1->RadioButton[row.before - 1];
        const HWND after = form1->RadioButton[row.after - 1];
        Click(before);
        ::SetFocus(before);
        MSG key{};
        key.hwnd = before;
        key.message = WM_KEYDOWN;
        key.wParam = row.key;
        key.lParam = 1;
        if (!::IsDialogMessageW(form1->Handle(), &key)) {
            ::TranslateMessage(&key);
            ::DispatchMessageW(&key);
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Checked(form1->RadioButton[i]), i == row.after - 1) << "RadioButton" << i + 1;
        EXPECT_EQ(::GetFocus(), after);
        // Tab comes back into the group at the checked grade.
        EXPECT_EQ(::GetNextDlgTabItem(form1->Handle(), form1->BitBtn2, FALSE), after);
        // Make List takes the grade the arrow checked.
        const fs::path list = L"List of items " + WindowText(after) + L".txt";
        fs::remove(list);
        Click(form1->BitBtn1);
        EXPECT_TRUE(fs::exists(list));
    }
}

TEST_F(Win32WindowsTest, ADroppedFileCountsAsChosen) {
    const std::wstring name = Absolute("other.txt");
    DropFile(form1->Handle(), name);

    EXPECT_EQ(form1->OpenDialog1.FileName, name);
    EXPECT_EQ(WindowText(form1->Edit1), name);
    Click(form1->BitBtn1);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}
