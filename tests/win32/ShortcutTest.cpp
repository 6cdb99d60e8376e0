// Shortcuts (.lnk) given to the desktop program, dropped on it or named at start: the file
// they lead to is chosen, and the list goes beside it, not beside the shortcut.
#include "Shortcuts.h"
#include "WindowTestSupport.h"


// Dropped, or given at start (the same call, before the window is shown): the target is
// chosen and its list is written beside it; nothing is written beside the shortcut, and the
// shortcut itself is left as it was.
TEST_F(Win32WindowsTest, AShortcutIsFollowedToItsFile) {
    fs::create_directories("data");
    fs::create_directories("links");
    fs::copy_file("other.txt", "data/itemdata.txt");
    const fs::path target = fs::absolute("data/itemdata.txt");
    const fs::path link = fs::absolute("links/Item data.LNK");
    MakeShortcut(link, target);
    const std::string shortcutBytes = ReadFile(link);
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "dropped" : "at start");
        fs::remove("data/List of items D-Grade.txt");
        mainWindow->choose(Absolute("itemdata.txt"));
        if (dropped) {
            DropFile(mainWindow->handle(), link.wstring());
        } else {
            ::ShowWindow(mainWindow->handle(), SW_HIDE);
            ChooseFollowingShortcut(*mainWindow, link);
            ::ShowWindow(mainWindow->handle(), SW_SHOW);
        }
        EXPECT_EQ(mainWindow->chosenFile(), target);
        EXPECT_EQ(WindowText(mainWindow->pathBox), target.wstring());
        Click(mainWindow->makeListButton);
        EXPECT_EQ(ReadFile("data/List of items D-Grade.txt"), "other\r\n");
        EXPECT_FALSE(fs::exists("links/List of items D-Grade.txt"));
        EXPECT_EQ(ReadFile(link), shortcutBytes);
    }
}

// A shortcut whose file is gone chooses nothing, and says so, naming both; a file that only
// has the name of a shortcut is item data like any other.
TEST_F(Win32WindowsTest, AShortcutToAMissingFileSaysSo) {
    fs::create_directories("gone");
    fs::copy_file("other.txt", "gone/itemdata.txt");
    const fs::path target = fs::absolute("gone/itemdata.txt");
    const fs::path link = fs::absolute("to gone.lnk");
    MakeShortcut(link, target);
    fs::remove_all("gone");
    const std::wstring before = Absolute("itemdata.txt");
    mainWindow->choose(before);

    Box seen;
    EXPECT_TRUE(WithAnswer(mainWindow->handle(), AnswerBox(seen),
                           [&] { DropFile(mainWindow->handle(), link.wstring()); }));
    EXPECT_NE(seen.Text.find(L"\"" + link.wstring() + L"\""), std::wstring::npos) << seen.Text;
    EXPECT_NE(seen.Text.find(L"\"" + target.wstring() + L"\", which is not there"),
              std::wstring::npos)
        << seen.Text;
    EXPECT_EQ(seen.Buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(mainWindow->chosenFile(), fs::path(before));
    EXPECT_EQ(WindowText(mainWindow->pathBox), before);

    WriteFile("named like a shortcut.lnk", "[plain]\tcrystal_type=d\r\n");
    DropFile(mainWindow->handle(), Absolute("named like a shortcut.lnk"));
    EXPECT_EQ(mainWindow->chosenFile(), fs::path(Absolute("named like a shortcut.lnk")));
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "plain\r\n");
}
