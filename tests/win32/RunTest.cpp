// A long run of Make List on the Win32 main window: what it looks like, how it is stopped
// (Cancel, Esc, a close of any kind, the end of the message loop) and what is refused
// meanwhile. Each run is held by the seam the window's run takes, which acts at a known
// moment.
#include "OutputFile.h"
#include "WindowTestSupport.h"

#include <oleacc.h>

#include <atomic>
#include <iostream>
#include <string_view>
#include <thread>
#include <utility>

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

// Runs the message loop until the main window closes or the loop is ended; ends it with 99
// should neither happen.
int RunLoop(Application& application, MainWindow& window) {
    const UINT_PTR timer =
        ::SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(99); });
    const int status = application.run(window, SW_SHOW);
    ::KillTimer(nullptr, timer);
    return status;
}

// A message sent by another program: another thread's SendMessage, which this thread takes
// while it looks at its queue. Waits here, during the run, until it was taken.
void SendFromAnotherThread(HWND form, UINT message, WPARAM wParam) {
    std::atomic<bool> sent = false;
    std::thread other([&] {
        ::SendMessageW(form, message, wParam, 0);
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

// Cancel, however it is given, stops the run where it is held, while the file is read or
// while the list is written, and whether the run runs or is already stopping: the old list
// stays byte for byte, no temporary file is left, and the window comes back ready and says
// the run was stopped. A close of any kind stops it the same way and closes the window; the
// message loop then ends. Without a run, a close closes at once.
TEST_F(Win32WindowsTest, ACancelOrACloseInEveryStateKeepsTheOldList) {
    struct Route {
        const char* What;
        bool Closes;
        std::function<void(MainWindow&)> Act;
    };
    const Route routes[] = {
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
        {"the close box Windows draws", true,
         [](MainWindow& w) { ::PostMessageW(w.handle(), WM_NCLBUTTONDOWN, HTCLOSE, 0); }},
        {"the taskbar's close, or a window manager's close box", true,
         [](MainWindow& w) { ::PostMessageW(w.handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"a close system command sent by another program", true,
         [](MainWindow& w) { SendFromAnotherThread(w.handle(), WM_SYSCOMMAND, SC_CLOSE); }},
        {"a close posted", true, [](MainWindow& w) { ::PostMessageW(w.handle(), WM_CLOSE, 0, 0); }},
        {"a close sent by another program", true,
         [](MainWindow& w) { SendFromAnotherThread(w.handle(), WM_CLOSE, 0); }},
        {"the session ending", true,
         [](MainWindow& w) {
             EXPECT_EQ(::SendMessageW(w.handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
             ::SendMessageW(w.handle(), WM_ENDSESSION, TRUE, 0);
         }},
    };
    for (const Route& route : routes) {
        for (const char* state : {"ready", "running", "stopping"}) {
            for (const char* point : {"read", "write"}) {
                const bool ready = std::string_view(state) == "ready";
                if (ready && (!route.Closes || std::string_view(point) == "write" ||
                              std::string_view(route.What) == "the close box Windows draws"))
                    continue; // nothing to stop; the press Windows tracks has no mouse here
                SCOPED_TRACE(std::string(route.What) + ", " + state + ", " + point);
                if (!mainWindow) {
                    mainWindow = std::make_unique<MainWindow>(services);
                    mainWindow->runController().Watch(&heldRun);
                    ::ShowWindow(mainWindow->handle(), SW_SHOW);
                }
                heldRun = {};
                ChooseABigFile(*mainWindow);
                if (std::string_view(point) == "write")
                    WriteFile("big.txt", sorvale::test::LongListItemData());
                WriteFile("List of items D-Grade.txt", kOldList);
                const std::vector<std::string> before = folder->Names();
                const HWND form = mainWindow->handle();
                std::wstring buttonText;
                bool othersDisabled = false, dropsRefused = false, cancelFocused = false;
                int holdAt = std::string_view(point) == "read" ? 1 : 2;
                const auto hold = [&](int call) {
                    if (call != holdAt)
                        return;
                    holdAt = -1;
                    buttonText = WindowText(mainWindow->makeListButton);
                    othersDisabled = !::IsWindowEnabled(mainWindow->pathBox) &&
                                     !::IsWindowEnabled(mainWindow->chooseButton) &&
                                     !::IsWindowEnabled(mainWindow->aboutButton);
                    for (const HWND grade : mainWindow->gradeButtons)
                        othersDisabled = othersDisabled && !::IsWindowEnabled(grade);
                    dropsRefused = !(::GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
                    cancelFocused = ::GetFocus() == mainWindow->makeListButton;
                    if (std::string_view(state) == "stopping")
                        mainWindow->runController().On(sorvale::desktop::WindowEvent::Escape);
                    route.Act(*mainWindow);
                };
                (holdAt == 1 ? heldRun.OnReading : heldRun.OnWriting) = hold;
                int status = -1;
                if (ready) {
                    // From within the message loop, as when the user is there.
                    static std::function<void()> fromTheLoop;
                    fromTheLoop = [&] { route.Act(*mainWindow); };
                    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR timer, DWORD) {
                        ::KillTimer(nullptr, timer);
                        if (fromTheLoop)
                            std::exchange(fromTheLoop, nullptr)();
                    });
                    status = RunLoop(application, *mainWindow);
                } else if (route.Closes) {
                    ::PostMessageW(mainWindow->makeListButton, BM_CLICK, 0, 0);
                    status = RunLoop(application, *mainWindow);
                } else {
                    Click(mainWindow->makeListButton);
                }
                EXPECT_EQ(ReadFile("List of items D-Grade.txt"), kOldList);
                EXPECT_EQ(folder->Names(), before) << "a temporary file is left";
                if (!ready) {
                    EXPECT_EQ(holdAt, -1) << "the run was not held";
                    EXPECT_EQ(buttonText, L"Cancel");
                    EXPECT_TRUE(othersDisabled);
                    EXPECT_TRUE(dropsRefused);
                    EXPECT_TRUE(cancelFocused);
                    if (std::string_view(point) == "read") {
                        EXPECT_EQ(heldRun.ReadingCalls, 1) << "the run went on after the stop";
                        EXPECT_EQ(heldRun.WritingCalls, 0);
                    } else {
                        EXPECT_EQ(heldRun.WritingCalls, 2) << "the write went on after the stop";
                    }
                }
                if (route.Closes) {
                    EXPECT_EQ(status, 0) << "the message loop did not end when the window closed";
                    EXPECT_FALSE(::IsWindow(form));
                    aboutWindow.reset();
                    mainWindow.reset();
                    continue;
                }
                // Ready again, as before the run, and saying what came of it.
                EXPECT_EQ(WindowText(mainWindow->makeListButton), L"&Make List");
                EXPECT_TRUE(::IsWindowEnabled(mainWindow->pathBox));
                EXPECT_TRUE(::IsWindowEnabled(mainWindow->chooseButton));
                EXPECT_TRUE(::IsWindowEnabled(mainWindow->aboutButton));
                EXPECT_FALSE(::IsWindowEnabled(mainWindow->gradeButtons[0])) << "No-Grade stays off";
                EXPECT_TRUE(::IsWindowEnabled(mainWindow->gradeButtons[1]));
                EXPECT_TRUE(::GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
                EXPECT_TRUE(::IsWindowVisible(mainWindow->statusLine));
                EXPECT_EQ(WindowText(mainWindow->statusLine),
                          L"Stopped: the list was left as it was.");
                MSG message{};
                while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                    ::TranslateMessage(&message);
                    ::DispatchMessageW(&message);
                }
                EXPECT_EQ(ReadFile("List of items D-Grade.txt"), kOldList) << "a press kept for later";
                heldRun = {};
                Click(mainWindow->makeListButton);
                EXPECT_EQ(ReadFile("List of items D-Grade.txt").substr(0, 6), "last\r\n");
            }
        }
    }
}

// The window stays a window during a run: it is minimised and restored as the taskbar asks,
// and the run goes on meanwhile, to its end.
TEST_F(Win32WindowsTest, DuringARunTheWindowIsMinimisedAndRestored) {
    ChooseABigFile(*mainWindow);
    const HWND form = mainWindow->handle();
    bool minimised = false;
    heldRun.OnReading = [&](int call) {
        if (call == 1) {
            ::PostMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        } else if (call == 2) {
            minimised = ::IsIconic(form) != FALSE;
            ::PostMessageW(form, WM_SYSCOMMAND, SC_RESTORE, 0);
        }
    };
    Click(mainWindow->makeListButton);
    EXPECT_TRUE(minimised) << "the window could not be minimised during the run";
    EXPECT_FALSE(::IsIconic(form)) << "the window could not be restored during the run";
    EXPECT_EQ(heldRun.ReadingCalls, 2);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "last\r\n");
}

// During a run the status line tells how much of the file is read, as the Qt window's does;
// at the end it says what was written.
TEST_F(Win32WindowsTest, DuringARunTheStatusLineSaysHowFarItIs) {
    ChooseABigFile(*mainWindow);
    const auto size = fs::file_size("big.txt");
    std::wstring line;
    bool shown = false;
    std::uint64_t read = 0, of = 0; // at the first call
    heldRun.OnReading = [&](int call) {
        if (call == 1) {
            read = heldRun.LastRead;
            of = heldRun.LastSize;
        } else if (call == 2) {
            line = WindowText(mainWindow->statusLine);
            shown = ::IsWindowVisible(mainWindow->statusLine) != FALSE;
        }
    };
    Click(mainWindow->makeListButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(of, size);
    EXPECT_GE(read, sorvale::kProgressStep);
    EXPECT_EQ(line, sorvale::WideFromUtf8(sorvale::desktop::words::Reading(read, size)));
    EXPECT_EQ(WindowText(mainWindow->statusLine), L"1 item in \"<a>List of items D-Grade.txt</a>\"");
}

// The end of the message loop asked for during a run (the filters that drop the user's
// input take it from the queue too), or the window destroyed meanwhile: the run stops and
// the loop ends, with the status asked for.
TEST_F(Win32WindowsTest, AQuitOrADestroyDuringARunEndsTheMessageLoop) {
    struct Row {
        const char* What;
        std::function<void(HWND)> Act;
        int Status;
    };
    const Row rows[] = {
        {"quit", [](HWND) { ::PostQuitMessage(7); }, 7},
        {"destroyed", [](HWND form) { ::DestroyWindow(form); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        aboutWindow.reset();
        mainWindow = std::make_unique<MainWindow>(services);
        ChooseABigFile(*mainWindow);
        WriteFile("List of items D-Grade.txt", kOldList);
        mainWindow->runController().Watch(&heldRun);
        const HWND form = mainWindow->handle();
        int calls = 0;
        heldRun.OnReading = [&](int) {
            if (++calls == 1)
                row.Act(form);
        };
        ::PostMessageW(mainWindow->makeListButton, BM_CLICK, 0, 0);
        const int status = RunLoop(application, *mainWindow);
        heldRun.OnReading = nullptr;
        EXPECT_EQ(status, row.Status);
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
    int runs = 0;
    const HWND button = mainWindow->makeListButton;
    heldRun.OnWriting = [&](int call) {
        if (call != 1)
            return; // the write's own progress calls
        ++runs;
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
    heldRun.OnWriting = nullptr;
    EXPECT_EQ(runs, 1);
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
    heldRun.OnReading = [&](int) {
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
    heldRun.OnReading = nullptr;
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

namespace {

// An accessibility service that keeps what the window sets on its controls' windows.
class PropertyRecorder final : public IAccPropServices {
public:
    struct Set {
        HWND Window;
        GUID Property;
        VARIANT Value;
    };
    std::vector<Set> set;
    std::vector<HWND> cleared;
    ULONG references = 1;

    HRESULT WINAPI QueryInterface(REFIID id, void** object) override {
        *object = id == IID_IUnknown || id == IID_IAccPropServices ? this : nullptr;
        if (*object == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG WINAPI AddRef() override { return ++references; }
    ULONG WINAPI Release() override { return --references; }
    HRESULT WINAPI SetHwndProp(HWND hwnd, DWORD object, DWORD child, MSAAPROPID property,
                               VARIANT value) override {
        EXPECT_EQ(object, static_cast<DWORD>(OBJID_CLIENT));
        EXPECT_EQ(child, static_cast<DWORD>(CHILDID_SELF));
        set.push_back({hwnd, property, value});
        return S_OK;
    }
    HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD, DWORD, const MSAAPROPID* properties,
                                  int count) override {
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(properties[0] == LiveRegion::kLiveSetting);
        EXPECT_TRUE(::IsWindow(hwnd)) << "cleared once the window was gone";
        cleared.push_back(hwnd);
        return S_OK;
    }
    HRESULT WINAPI SetHwndPropStr(HWND, DWORD, DWORD, MSAAPROPID, LPCWSTR) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                 AnnoScope) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                     AnnoScope) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                      AnnoScope) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override {
        return E_NOTIMPL;
    }
};

std::vector<DWORD>* liveEvents = nullptr;
HWND liveWindow = nullptr;
void CALLBACK RecordLiveEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD, DWORD) {
    if (liveEvents != nullptr && window == liveWindow)
        liveEvents->push_back(event);
}

constexpr DWORD kLiveRegionChanged = 0x8019; // EVENT_OBJECT_LIVEREGIONCHANGED

} // namespace

// The status line is a polite live region to UI Automation, set on its window through the
// accessibility service and taken back while the window exists; it raises the live-region
// event once each time a run ends (the same words again included), never for its progress.
TEST_F(Win32WindowsTest, TheStatusLineIsAPoliteLiveRegionToldAtTheEndOfEachRun) {
    PropertyRecorder service;
    TestServices given;
    given.Live = [&service] {
        service.AddRef();
        return &service;
    };
    auto window = std::make_unique<MainWindow>(given);
    given.Live = nullptr;
    ASSERT_EQ(service.set.size(), 1u);
    EXPECT_EQ(service.set[0].Window, window->statusLine);
    EXPECT_TRUE(service.set[0].Property == LiveRegion::kLiveSetting);
    EXPECT_EQ(service.set[0].Value.vt, VT_I4);
    EXPECT_EQ(service.set[0].Value.lVal, 1) << "polite";

    window->runController().Watch(&heldRun);
    ::ShowWindow(window->handle(), SW_SHOW);
    ChooseABigFile(*window);
    std::vector<DWORD> events;
    liveEvents = &events;
    liveWindow = window->statusLine;
    const HWINEVENTHOOK hook =
        ::SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, RecordLiveEvent,
                          ::GetCurrentProcessId(), ::GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    std::vector<std::size_t> duringTheRuns; // once progress has been shown
    heldRun.OnReading = [&](int call) {
        if (call % 2 == 0) // each run's second, of two (the count goes on from run to run)
            duringTheRuns.push_back(events.size());
    };
    for (int run = 1; run <= 2; ++run) {
        Click(window->makeListButton);
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
        EXPECT_EQ(events.size(), static_cast<std::size_t>(run));
    }
    ::UnhookWinEvent(hook);
    liveEvents = nullptr;
    EXPECT_EQ(duringTheRuns, (std::vector<std::size_t>{0, 1})) << "progress was told";

    const HWND line = window->statusLine;
    window.reset();
    EXPECT_EQ(service.cleared, std::vector<HWND>{line});
    EXPECT_EQ(service.references, 1u) << "the window keeps no reference";
}

// The busy cursor is over the window during a run, but not over Cancel.
TEST_F(Win32WindowsTest, TheBusyCursorLeavesCancelReady) {
    ChooseABigFile(*mainWindow);
    const HWND form = mainWindow->handle();
    const auto cursorOver = [&](HWND under) {
        ::SendMessageW(form, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR overWindow = nullptr, overCancel = nullptr, overAbout = nullptr;
    heldRun.OnReading = [&](int call) {
        if (call != 1)
            return;
        overWindow = cursorOver(form);
        overCancel = cursorOver(mainWindow->makeListButton);
        overAbout = cursorOver(mainWindow->aboutButton);
    };
    Click(mainWindow->makeListButton);
    EXPECT_EQ(overWindow, wait);
    EXPECT_EQ(overAbout, wait);
    EXPECT_EQ(overCancel, arrow);
}
