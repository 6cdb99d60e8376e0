// The Win32 main window's commands, driven as a user would: choosing a file, making its
// list, the keys, dropping a file, and every failure in the error box.
#include "WindowTestSupport.h"

#include <iostream>

// ---------------------------------------------------------------------------------------
// Make List

TEST_F(Win32WindowsTest, MakeListBeforeAnyFileSaysSelectTheFileAndThePathBoxTakesNoTyping) {
    ExpectSelectTheFile();
    ::SetFocus(mainWindow->pathBox);
    TypeText(mainWindow->pathBox, Absolute("itemdata.txt"));
    EXPECT_EQ(WindowText(mainWindow->pathBox), L"") << "read-only";
    ExpectSelectTheFile();
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
}

TEST_F(Win32WindowsTest, ChoosingAFileAndMakingTheListWritesIt) {
    ChooseFile(Absolute("itemdata.txt"));
    EXPECT_EQ(WindowText(mainWindow->pathBox), Absolute("itemdata.txt"));
    EXPECT_EQ(mainWindow->chosenFile(), fs::path(Absolute("itemdata.txt")));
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

TEST_F(Win32WindowsTest, ThePathBoxShowsTheFileMakeListReadsAndCancelKeepsIt) {
    ChooseFile(Absolute("other.txt"));
    ::SetFocus(mainWindow->pathBox);
    ::SendMessageW(mainWindow->pathBox, EM_SETSEL, 0, -1);
    TypeText(mainWindow->pathBox, Absolute("itemdata.txt"));
    ::SendMessageW(mainWindow->pathBox, WM_CLEAR, 0, 0);
    EXPECT_EQ(WindowText(mainWindow->pathBox), Absolute("other.txt")) << "typing changes nothing";
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");

    std::wstring opened;
    ChooseFile(L"", &opened);
    EXPECT_NE(opened.find(L"other.txt"), std::wstring::npos) << "opens on the last confirmed file";
    EXPECT_EQ(mainWindow->chosenFile(), fs::path(Absolute("other.txt")));
    EXPECT_EQ(WindowText(mainWindow->pathBox), Absolute("other.txt")) << "cancel changes nothing";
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
        SCOPED_TRACE(std::string(step.How) + " " + step.Expected);
        const std::string how = step.How;
        if (how == "dialog")
            ChooseFile((start / step.Folder / "data.txt").wstring());
        else if (how == "drop")
            DropFile(mainWindow->handle(), (start / step.Folder / "data.txt").wstring());
        else
            ChooseFile(L"");
        fs::remove(start / step.Expected / "List of items D-Grade.txt");
        Click(mainWindow->makeListButton);
        EXPECT_EQ(ReadFile(start / step.Expected / "List of items D-Grade.txt"),
                  std::string(step.Expected) + "\r\n");
    }
    EXPECT_EQ(folder->Names(),
              (std::vector<std::string>{"itemdata.txt", "one", "other.txt", "two words"}));
}

TEST_F(Win32WindowsTest, AMissingFileShowsTheErrorBoxAndTheWindowGoesOn) {
    ChooseFile(Absolute("missing.txt"));
    EXPECT_EQ(mainWindow->chosenFile(), fs::path(Absolute("missing.txt"))) << "need not exist";
    const Box seen = MakeListExpectingABox();
    EXPECT_EQ(seen.Text, Absolute("missing.txt") + L": File not found");
    EXPECT_EQ(seen.Caption, L"Sorvale");
    EXPECT_EQ(seen.Buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(seen.Icon, ::LoadIconW(nullptr, IDI_ERROR));
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
    EXPECT_TRUE(::IsWindowEnabled(mainWindow->handle()));

    ChooseFile(Absolute("other.txt"));
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}

TEST_F(Win32WindowsTest, AListThatCannotBeWrittenShowsWhy) {
    fs::create_directory("List of items D-Grade.txt");
    ChooseFile(Absolute("other.txt"));
    const Box seen = MakeListExpectingABox();
    EXPECT_EQ(seen.Text.rfind(
                  L"Cannot create file \"" + Absolute("List of items D-Grade.txt") + L"\". ", 0),
              0u)
        << sorvale::Utf8FromWide(seen.Text);
}

// The status line's text as the user reads it, without the link's markup.
std::wstring StatusText(HWND line) {
    std::wstring text = WindowText(line);
    for (const std::wstring tag : {L"<a>", L"</a>"}) {
        for (std::size_t at; (at = text.find(tag)) != std::wstring::npos;)
            text.erase(at, tag.size());
    }
    return text;
}

// What screen readers are told about the status line.
std::vector<DWORD>* statusEvents = nullptr;
HWND statusWindow = nullptr;
void CALLBACK RecordStatusEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD, DWORD) {
    if (statusEvents != nullptr && window == statusWindow)
        statusEvents->push_back(event);
}

// Once a list is written, the line under the controls says how many items it holds and
// where (0 too), and screen readers are told; its link opens the list's folder with the
// list selected. Another file or grade chosen clears it.
TEST_F(Win32WindowsTest, TheStatusLineSaysHowManyItemsAndItsLinkOpensTheFolder) {
    WriteFile("none.txt", "[other]\tcrystal_type=c\r\n");
    const std::string_view key = "crystal_type=d";
    const std::size_t many =
        sorvale::ReadItemLists("itemdata.txt", std::span(&key, 1)).Lists.front().Count();
    ASSERT_GT(many, 1u);
    struct Row {
        const char* File;
        std::wstring Line;
    };
    const Row rows[] = {
        {"other.txt", L"1 item in \"List of items D-Grade.txt\""},
        {"itemdata.txt", std::to_wstring(many) + L" items in \"List of items D-Grade.txt\""},
        {"none.txt", L"0 items in \"List of items D-Grade.txt\""},
    };
    std::vector<fs::path> opened;
    services.FolderOpened = [&](const fs::path& list) { opened.push_back(list); };
    std::vector<DWORD> events;
    statusEvents = &events;
    statusWindow = mainWindow->statusLine;
    const HWINEVENTHOOK hook = ::SetWinEventHook(
        EVENT_OBJECT_NAMECHANGE, 0x8019 /* EVENT_OBJECT_LIVEREGIONCHANGED */, nullptr,
        RecordStatusEvent, ::GetCurrentProcessId(), ::GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    const HWND form = mainWindow->handle();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.File);
        mainWindow->choose(Absolute(row.File));
        EXPECT_FALSE(::IsWindowVisible(mainWindow->statusLine));
        events.clear();
        Click(mainWindow->makeListButton);
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
        EXPECT_TRUE(::IsWindowVisible(mainWindow->statusLine));
        EXPECT_EQ(StatusText(mainWindow->statusLine), row.Line);
        EXPECT_NE(std::find(events.begin(), events.end(), DWORD{EVENT_OBJECT_NAMECHANGE}),
                  events.end())
            << "screen readers were not told";

        // Enter on the link, as the keyboard gives it.
        opened.clear();
        ::SetFocus(mainWindow->statusLine);
        PressKey(form, VK_RETURN);
        EXPECT_EQ(opened, std::vector<fs::path>{fs::path(Absolute("List of items D-Grade.txt"))});

        // Clicked, on the first point of the line that is the link.
        opened.clear();
        const RECT line = ClientRect(mainWindow->statusLine);
        LHITTESTINFO hit{};
        hit.pt.y = line.bottom / 2;
        for (hit.pt.x = 0; hit.pt.x < line.right; ++hit.pt.x) {
            if (::SendMessageW(mainWindow->statusLine, LM_HITTEST, 0,
                               reinterpret_cast<LPARAM>(&hit)))
                break;
        }
        ASSERT_LT(hit.pt.x, line.right) << "no link on the line";
        const LPARAM at = MAKELPARAM(hit.pt.x, hit.pt.y);
        ::SendMessageW(mainWindow->statusLine, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(mainWindow->statusLine, WM_LBUTTONUP, 0, at);
        EXPECT_EQ(opened, std::vector<fs::path>{fs::path(Absolute("List of items D-Grade.txt"))});
    }
    ::UnhookWinEvent(hook);
    statusEvents = nullptr;

    // Another grade clears it, as does another file; the next list shows its own.
    Click(mainWindow->gradeButtons[2]);
    EXPECT_FALSE(::IsWindowVisible(mainWindow->statusLine));
    Click(mainWindow->makeListButton);
    EXPECT_EQ(StatusText(mainWindow->statusLine), L"1 item in \"List of items C-Grade.txt\"");
    mainWindow->choose(Absolute("other.txt"));
    EXPECT_FALSE(::IsWindowVisible(mainWindow->statusLine));
    EXPECT_EQ(StatusText(mainWindow->statusLine), L"");
    services.FolderOpened = nullptr;
}

// ---------------------------------------------------------------------------------------
// The grades, focus and dropping

TEST_F(Win32WindowsTest, NoGradeCannotBeChosenAndTabFollowsTheCheckedGrade) {
    Click(mainWindow->gradeButtons[0]);
    EXPECT_FALSE(Checked(mainWindow->gradeButtons[0]));
    EXPECT_TRUE(Checked(mainWindow->gradeButtons[1]));

    Click(mainWindow->gradeButtons[3]);
    EXPECT_EQ(::GetNextDlgTabItem(mainWindow->handle(), mainWindow->aboutButton, FALSE),
              mainWindow->gradeButtons[3]);
    EXPECT_FALSE(::GetWindowLongPtrW(mainWindow->gradeButtons[1], GWL_STYLE) & WS_TABSTOP);
}

// The arrow keys move among the grades in screen order, skipping No-Grade, and check the
// grade they land on; the keys go through the dialog manager, as in the message loop.
TEST_F(Win32WindowsTest, TheArrowKeysMoveTheCheck) {
    ChooseFile(Absolute("itemdata.txt"));
    for (const auto& row : sorvale::test::kArrowKeyRows) {
        const WPARAM keyCode = row.Key == Arrow::Up     ? VK_UP
                               : row.Key == Arrow::Down ? VK_DOWN
                               : row.Key == Arrow::Left ? VK_LEFT
                                                        : VK_RIGHT;
        SCOPED_TRACE("grade " + std::to_string(row.Before) + ", key " + std::to_string(keyCode));
        const HWND before = mainWindow->gradeButtons[row.Before];
        const HWND after = mainWindow->gradeButtons[row.After];
        Click(before);
        ::SetFocus(before);
        MSG key{};
        key.hwnd = before;
        key.message = WM_KEYDOWN;
        key.wParam = keyCode;
        key.lParam = 1;
        if (!::IsDialogMessageW(mainWindow->handle(), &key)) {
            ::TranslateMessage(&key);
            ::DispatchMessageW(&key);
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Checked(mainWindow->gradeButtons[i]), i == row.After) << "grade " << i;
        EXPECT_EQ(::GetFocus(), after);
        // Tab comes back into the group at the checked grade.
        EXPECT_EQ(::GetNextDlgTabItem(mainWindow->handle(), mainWindow->aboutButton, FALSE), after);
        // Make List takes the grade the arrow checked.
        const fs::path list = L"List of items " + WindowText(after) + L".txt";
        fs::remove(list);
        Click(mainWindow->makeListButton);
        EXPECT_TRUE(fs::exists(list));
    }
}

TEST_F(Win32WindowsTest, ADroppedFileCountsAsChosen) {
    const std::wstring name = Absolute("other.txt");
    DropFile(mainWindow->handle(), name);

    EXPECT_EQ(mainWindow->chosenFile(), fs::path(name));
    EXPECT_EQ(WindowText(mainWindow->pathBox), name);
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}

// ---------------------------------------------------------------------------------------
// The keyboard alone

// The whole job without a mouse: Tab to "...", Enter, the path typed in the dialog, Enter;
// an arrow to a grade, Tab to Make List, Enter. Every key goes through the dialog managers
// of the window and of the open-file dialog, as their message loops pass them.
TEST_F(Win32WindowsTest, TheKeyboardAloneMakesAList) {
    fs::create_directory("data");
    fs::copy_file("itemdata.txt", "data/itemdata.txt");
    const std::wstring name = Absolute("data/itemdata.txt");
    const HWND form = mainWindow->handle();
    ::SetFocus(::GetNextDlgTabItem(form, nullptr, FALSE)); // as when the window is activated
    ASSERT_EQ(::GetFocus(), mainWindow->pathBox);

    PressKey(form, VK_TAB);
    ASSERT_EQ(::GetFocus(), mainWindow->chooseButton);
    Deadline late;
    const bool answered = WithAnswer(
        form,
        [&name, &late](HWND dialog) {
            StartDeadline(late, dialog);
            // The file name box (an edit inside a combo box, on some systems inside another).
            HWND box = ::GetDlgItem(dialog, kFileNameCombo);
            if (box == nullptr)
                box = ::GetDlgItem(dialog, kFileNameEdit);
            ::SetFocus(box);
            const HWND edit = ::GetFocus();
            // Typed and confirmed through the dialog's own loop, as keys arrive.
            for (const wchar_t c : name)
                ::PostMessageW(edit, WM_CHAR, c, 1);
            ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
            ::PostMessageW(edit, WM_KEYUP, VK_RETURN, LPARAM(0xC0000001));
        },
        [&] { PressKey(form, VK_RETURN); });
    EndDeadline(late);
    ASSERT_TRUE(answered);
    ASSERT_FALSE(late.Forced) << "the dialog stayed open with "
                              << sorvale::Utf8FromWide(late.FocusedText);
    EXPECT_EQ(WindowText(mainWindow->pathBox), name);
    EXPECT_EQ(mainWindow->chosenFile(), fs::path(name));

    // To the checked grade, one down, then round to Make List.
    ::SetFocus(mainWindow->chooseButton);
    for (const HWND next :
         {mainWindow->makeListButton, mainWindow->aboutButton, mainWindow->gradeButtons[1]}) {
        PressKey(form, VK_TAB);
        ASSERT_EQ(::GetFocus(), next);
    }
    PressKey(form, VK_DOWN);
    EXPECT_TRUE(Checked(mainWindow->gradeButtons[2]));
    for (const HWND next :
         {mainWindow->pathBox, mainWindow->chooseButton, mainWindow->makeListButton}) {
        PressKey(form, VK_TAB);
        ASSERT_EQ(::GetFocus(), next);
    }
    PressKey(form, VK_RETURN);
    EXPECT_EQ(ReadFile("data/List of items C-Grade.txt"), ListOf("itemdata.txt", 2));
    EXPECT_FALSE(fs::exists("List of items C-Grade.txt"));
}

// Space and Enter press the focused button, whichever it is.
TEST_F(Win32WindowsTest, SpaceAndEnterPressTheFocusedButton) {
    ChooseFile(Absolute("other.txt"));
    struct Row {
        const char* Button;
        WPARAM Key;
    };
    const Row rows[] = {
        {"...", VK_SPACE},        {"...", VK_RETURN},   {"Make List", VK_SPACE},
        {"Make List", VK_RETURN}, {"About", VK_SPACE},  {"About", VK_RETURN},
        {"Close", VK_SPACE},      {"Close", VK_RETURN},
    };
    const HWND form = mainWindow->handle();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Button) + (row.Key == VK_SPACE ? " Space" : " Enter"));
        const std::string button = row.Button;
        fs::remove("List of items D-Grade.txt");
        if (button == "...") {
            ::SetFocus(mainWindow->chooseButton);
            EXPECT_TRUE(WithAnswer(form, AnswerFileDialog(L""), [&] { PressKey(form, row.Key); }));
        } else if (button == "Make List") {
            ::SetFocus(mainWindow->makeListButton);
            PressKey(form, row.Key);
            EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
        } else if (button == "About") {
            ::SetFocus(mainWindow->aboutButton);
            EXPECT_TRUE(WithAnswer(
                form, [](HWND about) { ::PostMessageW(about, WM_CLOSE, 0, 0); },
                [&] { PressKey(form, row.Key); }));
        } else {
            Deadline late;
            EXPECT_TRUE(WithAnswer(
                form,
                [&](HWND about) {
                    StartDeadline(late, about);
                    ::SetFocus(aboutWindow->closeButton);
                    PressKey(about, row.Key);
                },
                [&] { Click(mainWindow->aboutButton); }));
            EndDeadline(late);
            EXPECT_FALSE(late.Forced) << "the key did not close it";
        }
    }
}

TEST_F(Win32WindowsTest, TabLeavesTheAboutNotesForClose) {
    HWND afterNotes = nullptr, afterClose = nullptr;
    EXPECT_TRUE(WithAnswer(
        mainWindow->handle(),
        [&](HWND about) {
            ::SetFocus(aboutWindow->notes);
            PressKey(about, VK_TAB);
            afterNotes = ::GetFocus();
            PressKey(about, VK_TAB);
            afterClose = ::GetFocus();
            ::PostMessageW(about, WM_CLOSE, 0, 0);
        },
        [&] { Click(mainWindow->aboutButton); }));
    EXPECT_EQ(afterNotes, aboutWindow->closeButton);
    EXPECT_EQ(afterClose, aboutWindow->notes);
}

// The buttons' access keys work from anywhere in the window, and Enter anywhere but on
// another button makes the list: Make List is the default button.
TEST_F(Win32WindowsTest, AltMAndEnterMakeTheList) {
    mainWindow->choose(Absolute("other.txt"));
    const HWND form = mainWindow->handle();
    EXPECT_EQ(::GetWindowLongPtrW(mainWindow->makeListButton, GWL_STYLE) & BS_TYPEMASK,
              BS_DEFPUSHBUTTON);
    struct Row {
        const char* What;
        HWND Focus;
        UINT Message;
        WPARAM Key;
    };
    const Row rows[] = {
        {"Alt+M on the path box", mainWindow->pathBox, WM_SYSCHAR, 'm'},
        {"Alt+M on a grade", mainWindow->gradeButtons[1], WM_SYSCHAR, 'M'},
        {"Enter on the path box", mainWindow->pathBox, WM_KEYDOWN, VK_RETURN},
        {"Enter on a grade", mainWindow->gradeButtons[1], WM_KEYDOWN, VK_RETURN},
        {"Enter on Make List", mainWindow->makeListButton, WM_KEYDOWN, VK_RETURN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        fs::remove("List of items D-Grade.txt");
        ::SetFocus(row.Focus);
        MSG key{};
        key.hwnd = row.Focus;
        key.message = row.Message;
        key.wParam = row.Key;
        key.lParam = row.Message == WM_SYSCHAR ? LPARAM(0x20000001) : 1;
        if (!::IsDialogMessageW(form, &key)) {
            ::TranslateMessage(&key);
            ::DispatchMessageW(&key);
        }
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
    }

    // Another focused button looks like the default one, since Enter presses it.
    const auto looksDefault = [](HWND button) {
        return (::GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };
    for (const HWND button : {mainWindow->chooseButton, mainWindow->aboutButton}) {
        ::SetFocus(button);
        EXPECT_TRUE(looksDefault(button));
        EXPECT_FALSE(looksDefault(mainWindow->makeListButton));
    }
    ::SetFocus(mainWindow->gradeButtons[1]);
    EXPECT_FALSE(looksDefault(mainWindow->aboutButton));
    EXPECT_TRUE(looksDefault(mainWindow->makeListButton));

    // Alt+A shows the About window.
    ::SetFocus(mainWindow->pathBox);
    EXPECT_TRUE(WithAnswer(
        form, [](HWND about) { ::PostMessageW(about, WM_CLOSE, 0, 0); },
        [&] {
            MSG key{};
            key.hwnd = mainWindow->pathBox;
            key.message = WM_SYSCHAR;
            key.wParam = 'a';
            key.lParam = LPARAM(0x20000001);
            ::IsDialogMessageW(form, &key);
        }));
}

// ---------------------------------------------------------------------------------------
// The path box

TEST_F(Win32WindowsTest, ThePathBoxIsReadOnlyButCanBeCopiedAndShowsTheEndOfALongPath) {
    fs::path deep = fs::absolute("a folder with a rather long name");
    deep /= "and another folder inside it, as deep folders go";
    const fs::path file = deep / "the file.txt";
    fs::create_directories(deep);
    fs::copy_file("other.txt", file);
    ChooseFile(file.wstring());
    const HWND box = mainWindow->pathBox;
    EXPECT_TRUE(::GetWindowLongPtrW(box, GWL_STYLE) & ES_READONLY);

    // Its last letter shows; its first is scrolled out on the left.
    const std::wstring text = WindowText(box);
    ASSERT_EQ(text, file.wstring());
    const RECT client = ClientRect(box);
    const LRESULT last =
        ::SendMessageW(box, EM_POSFROMCHAR, static_cast<WPARAM>(text.size() - 1), 0);
    EXPECT_GE(static_cast<short>(LOWORD(last)), 0);
    EXPECT_LT(static_cast<short>(LOWORD(last)), client.right);
    EXPECT_LT(static_cast<short>(LOWORD(::SendMessageW(box, EM_POSFROMCHAR, 0, 0))), 0);

    // Selected and copied, as text anywhere.
    ::SetFocus(box);
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    ASSERT_TRUE(::OpenClipboard(mainWindow->handle()));
    ::EmptyClipboard();
    ::CloseClipboard();
    ::SendMessageW(box, WM_COPY, 0, 0);
    ::SendMessageW(box, WM_CUT, 0, 0);
    ::SendMessageW(box, WM_PASTE, 0, 0);
    std::wstring copied;
    ASSERT_TRUE(::OpenClipboard(mainWindow->handle()));
    if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        copied = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    EXPECT_EQ(copied, file.wstring());
    EXPECT_EQ(WindowText(box), file.wstring()) << "cut and paste change nothing";
}

// The open-file dialog starts in the chosen file's folder with its name filled in, however
// long the path, and offers text files first, then all files. (The folder and name are
// asked of the dialog itself; the file types are read from its list of them.)
TEST_F(Win32WindowsTest, TheOpenDialogStartsInTheChosenFilesFolderWhateverItsLength) {
    fs::path deep = fs::absolute("long");
    while (deep.wstring().size() < 300)
        deep /= std::wstring(40, L'f') + std::to_wstring(deep.wstring().size());
    fs::create_directories(deep);
    const fs::path file = deep / "data.txt";
    WriteFile(file, "[deep]\tcrystal_type=d\r\n");
    ASSERT_GT(file.wstring().size(), 300u);
    // Wine's shell makes no item for a folder whose path is longer than MAX_PATH, by its
    // whole path, its short form or one name at a time: there the long path is checked on
    // Windows only.
    const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    const bool longPaths = !wine || ShellItemFor(deep);
    if (!longPaths)
        std::cout << "Wine's shell knows no folder past MAX_PATH; the long path is checked on "
                     "Windows only\n";
    std::vector<fs::path> chosenFiles = {fs::absolute("other.txt")};
    if (longPaths)
        chosenFiles.push_back(file);
    for (const fs::path& chosen : chosenFiles) {
        SCOPED_TRACE(chosen.wstring().size());
        mainWindow->choose(chosen);
        std::wstring folder, name;
        std::vector<std::wstring> types;
        EXPECT_TRUE(WithAnswer(
            mainWindow->handle(),
            [&](HWND dialog) {
                if (IFileDialog* shown = services.Shown) {
                    IShellItem* item = nullptr;
                    PWSTR text = nullptr;
                    if (SUCCEEDED(shown->GetFolder(&item))) {
                        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &text)))
                            folder = text;
                        ::CoTaskMemFree(text);
                        item->Release();
                    }
                    if (SUCCEEDED(shown->GetFileName(&text)))
                        name = text;
                    ::CoTaskMemFree(text);
                }
                const HWND typeBox = ::GetDlgItem(dialog, kFileTypeCombo);
                const auto count = ::SendMessageW(typeBox, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; typeBox != nullptr && i < count; ++i) {
                    std::wstring type(
                        static_cast<std::size_t>(::SendMessageW(typeBox, CB_GETLBTEXTLEN, i, 0)),
                        L'\0');
                    type.resize(static_cast<std::size_t>(::SendMessageW(
                        typeBox, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(type.data()))));
                    types.push_back(type);
                }
                ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            },
            [&] { Click(mainWindow->chooseButton); }));
        EXPECT_EQ(fs::path(folder), chosen.parent_path());
        EXPECT_EQ(name, chosen.filename().wstring());
        ASSERT_GE(types.size(), 2u);
        EXPECT_EQ(types[0].rfind(L"Text files (*.txt)", 0), 0u);
        EXPECT_EQ(types[1].rfind(L"All files", 0), 0u);
    }
    // A name typed in that folder is confirmed there, and the list goes beside it.
    if (!longPaths)
        return;
    mainWindow->choose(deep / "first.txt");
    ChooseFile(L"data.txt");
    EXPECT_EQ(mainWindow->chosenFile(), file);
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile(deep / "List of items D-Grade.txt"), "deep\r\n");
}

// ---------------------------------------------------------------------------------------
// A file given at start

TEST_F(Win32WindowsTest, AFileGivenAtStartIsChosenAsInTheDialog) {
    fs::create_directory("given folder");
    fs::copy_file("other.txt", "given folder/other.txt");
    const std::vector<fs::path> arguments =
        StartArguments(L"C:\\Programs\\sorvale.exe \"given folder\\other.txt\"");
    ASSERT_EQ(arguments, std::vector<fs::path>{fs::path(L"given folder\\other.txt")});
    const sorvale::desktop::StartRequest start = ParseStartArguments(arguments);
    EXPECT_EQ(AnswerWithoutStarting(start), std::nullopt);
    mainWindow->choose(start.File);

    const std::wstring name = Absolute("given folder/other.txt");
    EXPECT_EQ(fs::path(WindowText(mainWindow->pathBox)), fs::path(name));
    std::wstring opened;
    ChooseFile(L"", &opened);
    EXPECT_NE(opened.find(L"other.txt"), std::wstring::npos) << "the dialog opens on it";
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("given folder/List of items D-Grade.txt"), "other\r\n");
}

TEST_F(Win32WindowsTest, HelpVersionAndUsageErrorsAnswerInAMessageBox) {
    struct Row {
        const wchar_t* CommandLine;
        const wchar_t* TextStart;
        LPCWSTR Icon;
        int Status;
    };
    const Row rows[] = {
        {L"sorvale.exe --help", L"Usage: sorvale [ITEMDATA]\r\n", IDI_INFORMATION, 0},
        {L"sorvale.exe -v", L"sorvale ", IDI_INFORMATION, 0},
        {L"sorvale.exe one.txt two.txt", L"sorvale: only one item data file can be given\r\n",
         IDI_ERROR, 2},
        {L"sorvale.exe --colour", L"sorvale: unrecognized option '--colour'\r\n", IDI_ERROR, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(sorvale::Utf8FromWide(row.CommandLine));
        const auto arguments = StartArguments(row.CommandLine);
        Box seen;
        std::optional<int> status;
        EXPECT_TRUE(WithAnswer(mainWindow->handle(), AnswerBox(seen), [&] {
            status = AnswerWithoutStarting(ParseStartArguments(arguments));
        }));
        EXPECT_EQ(status, row.Status);
        EXPECT_EQ(seen.Text.rfind(row.TextStart, 0), 0u) << sorvale::Utf8FromWide(seen.Text);
        EXPECT_EQ(seen.Caption, L"Sorvale");
        EXPECT_EQ(seen.Icon, ::LoadIconW(nullptr, row.Icon));
    }
}

// sorvale.exe itself, started with `arguments` in the scratch folder: what its first window
// shows, and its exit status once that window is answered.
struct StartedProgram {
    std::wstring WindowClass;
    Box Box;              // when the first window is a message box
    std::wstring PathBox; // when it is the main window
    DWORD Status = STILL_ACTIVE;
};

inline BOOL CALLBACK FindProcessWindow(HWND window, LPARAM found) {
    auto* state = reinterpret_cast<std::pair<DWORD, HWND>*>(found);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == state->first && ::IsWindowVisible(window)) {
        state->second = window;
        return FALSE;
    }
    return TRUE;
}

StartedProgram StartSorvale(const std::wstring& arguments) {
    std::wstring exe = sorvale::WideFromUtf8(SORVALE_EXE);
    if (!exe.empty() && exe.front() == L'/') // a Unix path, as Wine sees it
        exe = L"Z:" + exe;
    std::replace(exe.begin(), exe.end(), L'/', L'\\');
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    StartedProgram started;
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start " << sorvale::Utf8FromWide(exe);
        return started;
    }
    // Until its first window shows (polled: a busy machine may take its time); then until
    // the program is back in its message loop, with that window's controls made.
    std::pair<DWORD, HWND> found{process.dwProcessId, nullptr};
    for (int waited = 0; found.second == nullptr && waited < 120000; waited += 20) {
        ::Sleep(20);
        ::EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&found));
    }
    DWORD_PTR answer = 0;
    if (found.second != nullptr &&
        ::SendMessageTimeoutW(found.second, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &answer) != 0) {
        started.WindowClass = ClassOf(found.second);
        if (started.WindowClass == L"MainWindow") {
            // Asked, as the text of another program's edit box is not in its window.
            std::wstring text(1024, L'\0');
            text.resize(static_cast<std::size_t>(
                ::SendMessageW(::GetDlgItem(found.second, MainWindow::IdPathBox), WM_GETTEXT,
                               text.size(), reinterpret_cast<LPARAM>(text.data()))));
            started.PathBox = text;
            ::PostMessageW(found.second, WM_CLOSE, 0, 0);
        } else {
            started.Box = ReadBox(found.second);
            ::PostMessageW(found.second, WM_COMMAND, IDOK, 0);
        }
    }
    if (::WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0)
        ::TerminateProcess(process.hProcess, 99);
    ::GetExitCodeProcess(process.hProcess, &started.Status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return started;
}

TEST_F(Win32WindowsTest, TheProgramTakesItsCommandLine) {
    fs::create_directory("given folder");
    fs::copy_file("other.txt", "given folder/other.txt");
    const fs::path given = fs::absolute("given folder/other.txt");

    const StartedProgram file = StartSorvale(L"\"" + given.wstring() + L"\"");
    EXPECT_EQ(file.WindowClass, L"MainWindow");
    EXPECT_EQ(file.PathBox, given.wstring());
    EXPECT_EQ(file.Status, 0u);

    const StartedProgram two = StartSorvale(L"one.txt two.txt");
    EXPECT_EQ(two.Box.Text.rfind(L"sorvale: only one item data file can be given\r\n", 0), 0u)
        << sorvale::Utf8FromWide(two.Box.Text);
    EXPECT_EQ(two.Box.Caption, L"Sorvale");
    EXPECT_EQ(two.Status, 2u);

    const StartedProgram version = StartSorvale(L"--version");
    EXPECT_EQ(version.Box.Text.rfind(L"sorvale ", 0), 0u)
        << sorvale::Utf8FromWide(version.Box.Text);
    EXPECT_EQ(version.Status, 0u);

    // "/?", as Windows' own programs take it: the usage box, not a file named "C:\?".
    const StartedProgram help = StartSorvale(L"/?");
    EXPECT_EQ(help.Box.Text.rfind(L"Usage: sorvale [ITEMDATA]\r\n", 0), 0u)
        << sorvale::Utf8FromWide(help.Box.Text);
    EXPECT_EQ(help.Status, 0u);

    // A shortcut to the item data: the file it leads to (see ShortcutTest.cpp).
    fs::create_directory("links");
    MakeShortcut(fs::absolute("links/other.lnk"), given);
    const StartedProgram followed = StartSorvale(L"links\\other.lnk");
    EXPECT_EQ(followed.WindowClass, L"MainWindow");
    EXPECT_EQ(followed.PathBox, given.wstring());
}

// ---------------------------------------------------------------------------------------
// Wide text

// A file saved as Unicode in Notepad (UTF-16LE, a byte order mark, CR LF) gives its list,
// in the same encoding, with no box: the status line counts its items.
TEST_F(Win32WindowsTest, AUtf16FileGivesItsListInUtf16) {
    WriteFile("wide.txt", sorvale::test::NotepadUnicode(
                              u"[\u00e9p\u00e9e]\tcrystal_type=d\r\n[bow]\tcrystal_type=c\r\n"
                              u"[\U0001F5E1 dagger]\tcrystal_type=d\r\n"));
    ChooseFile(Absolute("wide.txt"));
    Click(mainWindow->makeListButton);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"),
              sorvale::test::NotepadUnicode(u"\U0001F5E1 dagger\r\n\u00e9p\u00e9e\r\n"));
    EXPECT_EQ(StatusText(mainWindow->statusLine), L"2 items in \"List of items D-Grade.txt\"");
}

// UTF-32 without a byte order mark is not read: an empty list, and a warning that says why.
TEST_F(Win32WindowsTest, AUtf32FileWithoutAMarkGivesAnEmptyListAndAWarning) {
    std::string wide;
    for (const char c : std::string("[wide]\tcrystal_type=d\r\n"))
        wide += std::string{c, '\0', '\0', '\0'};
    WriteFile("wide.txt", wide);
    ChooseFile(Absolute("wide.txt"));
    const Box seen = MakeListExpectingABox();
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "") << "written, empty";
    EXPECT_EQ(seen.Text.rfind(Absolute("wide.txt") + L" looks like ", 0), 0u)
        << sorvale::Utf8FromWide(seen.Text);
    EXPECT_NE(seen.Text.find(L"32-bit"), std::wstring::npos);
    EXPECT_EQ(seen.Icon, ::LoadIconW(nullptr, IDI_WARNING));
    EXPECT_EQ(seen.Buttons, std::vector<std::wstring>{L"OK"});
}

// ---------------------------------------------------------------------------------------
// A long run

// An item data file of some MiB, whose list is made with pauses in between (the test hook).
void ChooseABigFile(HWND form) {
    std::string data;
    while (data.size() < 10 * 1024 * 1024)
        data += "[filler]\tcrystal_type=c\r\n";
    data += "[last]\tcrystal_type=d\r\n";
    WriteFile("big.txt", data);
    DropFile(form, Absolute("big.txt"));
}

// Touch and pen input, as Windows 8 and later post it (WM_POINTERDOWN, WM_POINTERUP).
constexpr UINT kPointerDown = 0x0246, kPointerUp = 0x0247;

// A long run: the window repaints, and a grade clicked, tapped and keyed meanwhile is not
// checked, then or later (Cancel, which acts, has its own tests).
TEST_F(Win32WindowsTest, DuringALongRunTheWindowRepaintsAndPressesAreDropped) {
    ChooseABigFile(mainWindow->handle());

    const HWND form = mainWindow->handle();
    const HWND grade = mainWindow->gradeButtons[5];
    int calls = 0;
    bool repainted = false, busyCursor = false;
    heldRun.OnReading = [&](int) {
        ++calls;
        if (calls == 1) {
            // Clicked and keyed, for the queue.
            ::PostMessageW(grade, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            ::PostMessageW(grade, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            ::PostMessageW(grade, WM_KEYDOWN, VK_SPACE, 1);
            ::PostMessageW(grade, WM_KEYUP, VK_SPACE, LPARAM(0xC0000001));
            // Tapped: the window's default handling would make a click of it later.
            ::PostMessageW(grade, kPointerDown, 1, MAKELPARAM(5, 5));
            ::PostMessageW(grade, kPointerUp, 1, MAKELPARAM(5, 5));
            ::InvalidateRect(form, nullptr, TRUE);
        } else if (calls == 2) {
            RECT dirty{};
            repainted = !::GetUpdateRect(form, &dirty, FALSE);
            busyCursor = ::SendMessageW(form, WM_SETCURSOR, reinterpret_cast<WPARAM>(form),
                                        MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)) != 0 &&
                         ::GetCursor() == ::LoadCursorW(nullptr, IDC_WAIT);
        }
    };
    Click(mainWindow->makeListButton);
    MSG message{};
    EXPECT_FALSE(::PeekMessageW(&message, nullptr, kPointerDown, kPointerUp, PM_NOREMOVE))
        << "a tap is left for later";
    // Whatever is left in the queue now comes through, as in the message loop.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    heldRun.OnReading = nullptr;

    EXPECT_EQ(calls, 2) << "every 4 MiB, once";
    EXPECT_TRUE(repainted);
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "last\r\n");
    EXPECT_TRUE(Checked(mainWindow->gradeButtons[1]));
    EXPECT_FALSE(Checked(grade)) << "a click during the run was kept for later";

    // The same click, now that no list is being made, checks the grade: it was dropped
    // above, not lost on the way.
    ::PostMessageW(grade, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(grade, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    EXPECT_TRUE(Checked(grade));
}

// A failure at the end of a long run, while the user works in another window: the error
// box belongs to the main window all the same, which waits behind it.
TEST_F(Win32WindowsTest, TheErrorBoxBelongsToTheMainWindowWhateverIsActive) {
    ChooseABigFile(mainWindow->handle());
    fs::create_directory("List of items D-Grade.txt");
    const HWND elsewhere =
        ::CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                          100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(elsewhere, nullptr);
    bool switched = false;
    heldRun.OnReading = [&](int) {
        ::SetActiveWindow(elsewhere);
        switched = ::GetActiveWindow() == elsewhere;
    };
    HWND owner = nullptr;
    bool mainWindowWaits = false;
    Box seen;
    EXPECT_TRUE(WithAnswer(
        mainWindow->handle(),
        [&](HWND box) {
            owner = ::GetWindow(box, GW_OWNER);
            mainWindowWaits = !::IsWindowEnabled(mainWindow->handle());
            seen = ReadBox(box);
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        },
        [&] { Click(mainWindow->makeListButton); }));
    heldRun.OnReading = nullptr;
    ::DestroyWindow(elsewhere);
    EXPECT_TRUE(switched);
    EXPECT_EQ(seen.Text.rfind(L"Cannot create file", 0), 0u) << sorvale::Utf8FromWide(seen.Text);
    EXPECT_EQ(owner, mainWindow->handle());
    EXPECT_TRUE(mainWindowWaits);
    EXPECT_TRUE(::IsWindowEnabled(mainWindow->handle())) << "and goes on afterwards";
}
