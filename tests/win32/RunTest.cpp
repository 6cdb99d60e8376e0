// A long run of Make List on the Win32 main window: what it looks like, how it is stopped
// (Cancel, Esc, a close of any kind, the end of the message loop) and what is refused
// meanwhile. Each run is paused by the test hook, which acts at a known moment.
#include "OutputFile.h"
#include "WindowTestSupport.h"

#include <oleacc.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace {

// The list as it was before the run: every byte of it must stay.
constexpr std::string_view kOldList = "old list, kept\r\n\xe9\r\n";

// An item data file of some MiB, whose list takes two progress calls to read.
void ChooseABigFile(MainWindow& window) {
    std::string data;
    while (data.size() < 10 * 1024 * 1024)
        data += "[filler]\tcrystal_type=c\r\n";
    data += "[last]\tcrystal_type=d\r\n";
    WriteFile("big.txt", data);
    window.choose(Absolute("big.txt"));
}

// Whether the run is writing the list: its temporary file is in the current folder.
bool WritingTheList() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
        if (entry.path().filename().string().rfind(".sorvale-", 0) == 0)
            return true;
    }
    return false;
}

// Runs the message loop until the main window closes or the loop is ended; ends it with 99
// should neither happen.
int RunLoop(Application& application, MainWindow& window) {
    const UINT_PTR timer =
        ::SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(99); });
    const int status = application.run(window, SW_SHOW);
    ::KillTimer(nullptr, timer);
    return status;
}

// WM_CLOSE sent by another program: another thread's SendMessage, which this thread takes
// while it looks at its queue. Waits here, during the run, until it was taken.
void CloseFromAnotherThread(HWND form) {
    std::atomic<bool> sent = false;
    std::thread other([&] {
        ::SendMessageW(form, WM_CLOSE, 0, 0);
        sent = true;
    });
    while (!sent) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_SENDMESSAGE);
        MSG message{};
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    other.join();
}

} // namespace

// Cancel, however it is given, stops the run at once: the old list stays as it was, no
// temporary file is left, and the window comes back ready. A close of any kind stops it the
// same way and closes the window; the message loop then ends.
TEST_F(Win32WindowsTest, ACancelOrACloseDuringARunKeepsTheOldList) {
    struct Row {
        const char* what;
        bool closes;
        std::function<void(MainWindow&)> act; // during the first progress call
    };
    const Row rows[] = {
        {"Cancel clicked", false,
         [](MainWindow& w) {
             ::PostMessageW(w.makeListButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
             ::PostMessageW(w.makeListButton, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
         }},
        {"Space on Cancel", false,
         [](MainWindow& w) { ::PostMessageW(w.makeListButton, WM_KEYDOWN, VK_SPACE, 1); }},
        {"Esc", false, [](MainWindow&) { ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }},
        {"Cancel pressed by an assistive technology", false,
         [](MainWindow& w) { Click(w.makeListButton); }},
        {"Alt+F4", true,
         [](MainWindow& w) {
             ::PostMessageW(w.handle(), WM_SYSKEYDOWN, VK_F4, LPARAM(0x20000001));
         }},
        {"the close box", true,
         [](MainWindow& w) { ::PostMessageW(w.handle(), WM_NCLBUTTONDOWN, HTCLOSE, 0); }},
        {"a close posted", true, [](MainWindow& w) { ::PostMessageW(w.handle(), WM_CLOSE, 0, 0); }},
        {"a close sent by another program", true,
         [](MainWindow& w) { CloseFromAnotherThread(w.handle()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!mainWindow) {
            mainWindow = std::make_unique<MainWindow>();
            ::ShowWindow(mainWindow->handle(), SW_SHOW);
        }
        ChooseABigFile(*mainWindow);
        WriteFile("List of items D-Grade.txt", kOldList);
        const std::vector<std::string> before = folder->Names();
        const HWND form = mainWindow->handle();
        int calls = 0;
        std::wstring buttonText;
        bool othersDisabled = false, dropsRefused = false, cancelFocused = false;
        sorvale::desktop::hooks::duringRun = [&] {
            if (++calls > 1)
                return;
            buttonText = WindowText(mainWindow->makeListButton);
            othersDisabled = !::IsWindowEnabled(mainWindow->pathBox) &&
                             !::IsWindowEnabled(mainWindow->chooseButton) &&
                             !::IsWindowEnabled(mainWindow->aboutButton);
            for (const HWND grade : mainWindow->gradeButtons)
                othersDisabled = othersDisabled && !::IsWindowEnabled(grade);
            dropsRefused = !(::GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
            cancelFocused = ::GetFocus() == mainWindow->makeListButton;
            row.act(*mainWindow);
        };
        int status = -1;
        if (row.closes) {
            ::PostMessageW(mainWindow->makeListButton, BM_CLICK, 0, 0);
            status = RunLoop(application, *mainWindow);
        } else {
            Click(mainWindow->makeListButton);
        }
        sorvale::desktop::hooks::duringRun = nullptr;

        EXPECT_EQ(buttonText, L"Cancel");
        EXPECT_TRUE(othersDisabled);
        EXPECT_TRUE(dropsRefused);
        EXPECT_TRUE(cancelFocused);
        EXPECT_EQ(calls, 1) << "the run went on after it was stopped";
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), kOldList);
        EXPECT_EQ(folder->Names(), before) << "a temporary file is left";
        if (row.closes) {
            EXPECT_EQ(status, 0) << "the message loop did not end when the window closed";
            EXPECT_FALSE(::IsWindow(form));
            aboutWindow.reset();
            mainWindow.reset();
            continue;
        }
        // Ready again, as before the run.
        EXPECT_EQ(WindowText(mainWindow->makeListButton), L"&Make List");
        EXPECT_TRUE(::IsWindowEnabled(mainWindow->pathBox));
        EXPECT_TRUE(::IsWindowEnabled(mainWindow->chooseButton));
        EXPECT_TRUE(::IsWindowEnabled(mainWindow->aboutButton));
        EXPECT_FALSE(::IsWindowEnabled(mainWindow->gradeButtons[0])) << "No-Grade stays off";
        EXPECT_TRUE(::IsWindowEnabled(mainWindow->gradeButtons[1]));
        EXPECT_TRUE(::GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        EXPECT_FALSE(::IsWindowVisible(mainWindow->statusLine)) << "nothing was written";
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), kOldList) << "a press kept for later";
        Click(mainWindow->makeListButton);
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "last\r\n");
    }
}

// The end of the message loop asked for during a run (the filters that drop the user's
// input take it from the queue too), or the window destroyed meanwhile: the run stops and
// the loop ends, with the status asked for.
TEST_F(Win32WindowsTest, AQuitOrADestroyDuringARunEndsTheMessageLoop) {
    struct Row {
        const char* what;
        std::function<void(HWND)> act;
        int status;
    };
    const Row rows[] = {
        {"quit", [](HWND) { ::PostQuitMessage(7); }, 7},
        {"destroyed", [](HWND form) { ::DestroyWindow(form); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        aboutWindow.reset();
        mainWindow = std::make_unique<MainWindow>();
        ChooseABigFile(*mainWindow);
        WriteFile("List of items D-Grade.txt", kOldList);
        const HWND form = mainWindow->handle();
        int calls = 0;
        sorvale::desktop::hooks::duringRun = [&] {
            if (++calls == 1)
                row.act(form);
        };
        ::PostMessageW(mainWindow->makeListButton, BM_CLICK, 0, 0);
        const int status = RunLoop(application, *mainWindow);
        sorvale::desktop::hooks::duringRun = nullptr;
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), kOldList);
    }
}

// A click on Cancel that comes while the list is written is taken at the write's progress
// call: the old list stays, and the click starts no second run.
TEST_F(Win32WindowsTest, ALateCancelStartsNoNewRun) {
    WriteFile("List of items D-Grade.txt", kOldList);
    std::string data; // a list of some MiB, whose writing takes a progress call
    while (data.size() < 8 * 1024 * 1024)
        data += "[an item whose name is long enough to make a long list]\tcrystal_type=d\r\n";
    WriteFile("big.txt", data);
    mainWindow->choose(Absolute("big.txt"));
    int writes = 0;
    const HWND button = mainWindow->makeListButton;
    sorvale::desktop::hooks::duringRun = [&] {
        if (!WritingTheList() || ++writes > 1)
            return; // the reading, or a second run, which must not be
        const RECT inside = ClientRect(button);
        const LPARAM at =
            MAKELPARAM((inside.left + inside.right) / 2, (inside.top + inside.bottom) / 2);
        ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageW(button, WM_LBUTTONUP, 0, at);
    };
    Click(mainWindow->makeListButton);
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    sorvale::desktop::hooks::duringRun = nullptr;
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), kOldList);
    EXPECT_EQ(WindowText(mainWindow->makeListButton), L"&Make List");
    EXPECT_EQ(::SendMessageW(mainWindow->makeListButton, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

// During a run nothing but Cancel acts: the other buttons pressed by an assistive
// technology or by another program open no window, a grade clicked is not checked, and a
// file dropped, sent or posted, is refused. The run goes on to its end.
TEST_F(Win32WindowsTest, DuringARunOnlyCancelActs) {
    ChooseABigFile(*mainWindow);
    const HWND form = mainWindow->handle();
    int calls = 0;
    bool opened = false, defaultActionTaken = false;
    sorvale::desktop::hooks::duringRun = [&] {
        if (++calls > 1)
            return;
        for (const HWND button : {mainWindow->aboutButton, mainWindow->chooseButton}) {
            opened = WithAnswer(
                         form, [](HWND modal) { ::PostMessageW(modal, WM_CLOSE, 0, 0); },
                         [&] { Click(button); }) ||
                     opened;
        }
        // The "Press" of screen readers and other assistive technologies.
        IAccessible* about = nullptr;
        if (SUCCEEDED(::AccessibleObjectFromWindow(
                mainWindow->aboutButton, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                reinterpret_cast<void**>(&about)))) {
            VARIANT self{};
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            opened =
                WithAnswer(
                    form, [](HWND modal) { ::PostMessageW(modal, WM_CLOSE, 0, 0); },
                    [&] { defaultActionTaken = SUCCEEDED(about->accDoDefaultAction(self)); }) ||
                opened;
            about->Release();
        }
        Click(mainWindow->gradeButtons[5]);
        DropFile(form, Absolute("other.txt"));       // sent
        DropFile(form, Absolute("other.txt"), true); // posted
    };
    Click(mainWindow->makeListButton);
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    sorvale::desktop::hooks::duringRun = nullptr;
    if (!defaultActionTaken)
        std::cout << "the About button had no default action during the run\n";
    EXPECT_FALSE(opened) << "a window opened during the run";
    EXPECT_FALSE(::IsWindowVisible(aboutWindow->handle()));
    EXPECT_TRUE(Checked(mainWindow->gradeButtons[1]));
    EXPECT_FALSE(Checked(mainWindow->gradeButtons[5]));
    EXPECT_EQ(mainWindow->chosenFile(), fs::path(Absolute("big.txt"))) << "a drop was taken";
    EXPECT_EQ(WindowText(mainWindow->pathBox), Absolute("big.txt"));
    EXPECT_EQ(calls, 2) << "one run, to its end";
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "last\r\n");
}
