// What the tests of the Win32 windows share: answering the modal windows they open,
// reading controls back, and a fixture with both forms over a scratch folder.
//
// The tests drive the real windows (under Wine when cross-built). Modal windows (message
// boxes, the open-file dialog, the About window) are answered from a thread timer that
// their modal loop dispatches: it waits for the window to open, looks at it and closes it,
// so no test ever blocks on one.
#pragma once

#include "AboutWindow.h"
#include "DesignedWindows.h"
#include "HeldRun.h"
#include "ItemList.h"
#include "MainWindow.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using sorvale::test::Arrow;
using sorvale::test::ReadFile;
using sorvale::test::ScratchFolder;
using sorvale::test::WriteFile;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Answering modal windows

struct PendingAnswer {
    std::function<void(HWND)> Answer;
    HWND Ignore = nullptr; // the main window, disabled while a modal window is open
    DWORD Started = 0;
    bool Answered = false;
    UINT_PTR Timer = 0;
};
inline PendingAnswer* pending = nullptr;

inline BOOL CALLBACK FindModal(HWND window, LPARAM found) {
    if (window != pending->Ignore && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

inline void CALLBACK PollForModal(HWND, UINT, UINT_PTR, DWORD) {
    if (pending == nullptr || pending->Answered)
        return;
    HWND modal = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindModal, reinterpret_cast<LPARAM>(&modal));
    if (modal != nullptr) {
        ::KillTimer(nullptr, pending->Timer);
        pending->Answered = true;
        pending->Answer(modal);
    } else if (::GetTickCount() - pending->Started > 10000) {
        ::KillTimer(nullptr, pending->Timer);
    }
}

// Runs `action` (which opens a modal window) and `answer` on that window once it is open.
// Returns whether a modal window was answered.
inline bool WithAnswer(HWND mainWindow, std::function<void(HWND)> answer,
                       const std::function<void()>& action) {
    PendingAnswer state{std::move(answer), mainWindow, ::GetTickCount()};
    pending = &state;
    state.Timer = ::SetTimer(nullptr, 0, 20, PollForModal);
    action();
    ::KillTimer(nullptr, state.Timer);
    pending = nullptr;
    return state.Answered;
}

// A modal window that keys should close, cancelled after a while if they did not, so that
// the test fails instead of waiting for ever. `forced` says it had to be cancelled, and
// what its focused control showed then.
struct Deadline {
    HWND Window = nullptr;
    bool Forced = false;
    std::wstring FocusedText;
    UINT_PTR Timer = 0;
};
inline Deadline* deadline = nullptr;

inline void CALLBACK CancelAtDeadline(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    if (deadline != nullptr && ::IsWindowVisible(deadline->Window)) {
        deadline->Forced = true;
        deadline->FocusedText = WindowText(::GetFocus());
        ::PostMessageW(deadline->Window, WM_COMMAND, IDCANCEL, 0);
    }
}

inline void StartDeadline(Deadline& state, HWND window) {
    state.Window = window;
    deadline = &state;
    state.Timer = ::SetTimer(nullptr, 0, 3000, CancelAtDeadline);
}

inline void EndDeadline(Deadline& state) {
    ::KillTimer(nullptr, state.Timer);
    deadline = nullptr;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

inline std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// What a message box showed.
struct Box {
    std::wstring Caption;
    std::wstring Text;
    std::vector<std::wstring> Buttons;
    HICON Icon = nullptr;
};

inline Box ReadBox(HWND box) {
    Box seen;
    seen.Caption = WindowText(box);
    for (HWND child : Children(box)) {
        if (!::IsWindowVisible(child))
            continue;
        const std::wstring kind = ClassOf(child);
        const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
        if (_wcsicmp(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
            seen.Icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        else if (_wcsicmp(kind.c_str(), L"Static") == 0 && !WindowText(child).empty())
            seen.Text = WindowText(child);
        else if (_wcsicmp(kind.c_str(), L"Button") == 0)
            seen.Buttons.push_back(WindowText(child));
    }
    return seen;
}

// Reads a message box into `seen` and presses its OK.
inline std::function<void(HWND)> AnswerBox(Box& seen) {
    return [&seen](HWND box) {
        seen = ReadBox(box);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    };
}

// The open-file dialog's file name box.
constexpr int kFileNameCombo = 0x047c; // cmb13
constexpr int kFileNameEdit = 0x0480;  // edt1
constexpr int kFileTypeCombo = 0x0470; // cmb1

inline std::wstring DialogFileName(HWND dialog) {
    HWND box = ::GetDlgItem(dialog, kFileNameCombo);
    if (box == nullptr)
        box = ::GetDlgItem(dialog, kFileNameEdit);
    return box != nullptr ? WindowText(box) : L"";
}

// Types `name` into the open-file dialog and presses Open; cancels it when `name` is empty.
// `opened` receives the name the dialog opened with.
inline std::function<void(HWND)> AnswerFileDialog(const std::wstring& name,
                                                  std::wstring* opened = nullptr) {
    return [name, opened](HWND dialog) {
        if (opened != nullptr)
            *opened = DialogFileName(dialog);
        if (name.empty()) {
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        if (!::SetDlgItemTextW(dialog, kFileNameCombo, name.c_str()))
            ::SetDlgItemTextW(dialog, kFileNameEdit, name.c_str());
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
}

// Drops the file `name` on `window`, as the shell does; `posted` puts the drop in the
// window's queue instead.
inline void DropFile(HWND window, const std::wstring& name, bool posted = false) {
    const std::size_t bytes = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    name.copy(reinterpret_cast<wchar_t*>(drop + 1), name.size());
    ::GlobalUnlock(memory);
    if (posted)
        ::PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    else
        ::SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// A key pressed and released on the focused control, through the dialog manager of `form`,
// as the message loop passes it.
inline void PressKey(HWND form, WPARAM key) {
    for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
        MSG sent{};
        sent.hwnd = ::GetFocus();
        sent.message = message;
        sent.wParam = key;
        sent.lParam = message == WM_KEYUP ? LPARAM(0xC0000001) : 1;
        if (!::IsDialogMessageW(form, &sent)) {
            ::TranslateMessage(&sent);
            ::DispatchMessageW(&sent);
        }
    }
}

// Characters typed into `control`, as the keyboard gives them.
inline void TypeText(HWND control, const std::wstring& text) {
    for (const wchar_t c : text)
        ::SendMessageW(control, WM_CHAR, c, 1);
}

inline void Click(HWND button) {
    ::SendMessageW(button, BM_CLICK, 0, 0);
}

inline bool Checked(HWND button) {
    return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

inline RECT ClientRect(HWND window) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    return rect;
}

// A control's place and size within its form's client area.
inline RECT PlaceIn(HWND form, HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    ::GetObjectW(handle, sizeof font, &font);
    return font;
}

inline std::string ListOf(const fs::path& path, std::size_t grade) {
    const std::string_view key = sorvale::GradeTable[grade].Key;
    return sorvale::ReadItemLists(path, std::span(&key, 1)).Lists.front().Text();
}

// Makes the shortcut `link` to `target`, as Explorer's "Create shortcut" does.
inline void MakeShortcut(const fs::path& link, const fs::path& target) {
    ComPtr<IShellLinkW> shortcut;
    ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IShellLinkW, shortcut.put())));
    ASSERT_TRUE(SUCCEEDED(shortcut->SetPath(target.c_str())));
    ComPtr<IPersistFile> file;
    ASSERT_TRUE(SUCCEEDED(shortcut->QueryInterface(IID_IPersistFile, file.put())));
    ASSERT_TRUE(SUCCEEDED(file->Save(link.c_str(), TRUE)));
    ASSERT_TRUE(fs::exists(link));
}

inline std::wstring Absolute(const char* name) {
    return fs::absolute(name).wstring();
}

// The system's services to the windows, but where a test takes one's place.
class TestServices : public Services {
public:
    // Each gives its service with a reference for the window; null: the system's.
    std::function<IAccPropServices*()> Names, Live;
    // Told which list's folder would open in Explorer; null: Explorer opens it.
    std::function<void(const fs::path& list)> FolderOpened;
    // The open-file dialog while it is shown; null otherwise.
    IFileDialog* Shown = nullptr;

    ComPtr<IAccPropServices> accessibleNames() override {
        return Names ? Given(Names()) : Services::accessibleNames();
    }
    ComPtr<IAccPropServices> liveRegions() override {
        return Live ? Given(Live()) : Services::liveRegions();
    }
    HRESULT showDialog(IFileDialog& dialog, HWND owner) override {
        Shown = &dialog;
        const HRESULT answer = Services::showDialog(dialog, owner);
        Shown = nullptr;
        return answer;
    }
    bool openFolder(const fs::path& list) override {
        if (!FolderOpened)
            return Services::openFolder(list);
        FolderOpened(list);
        return true;
    }

private:
    static ComPtr<IAccPropServices> Given(IAccPropServices* service) {
        ComPtr<IAccPropServices> held;
        *held.put() = service;
        return held;
    }
};

class Win32WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<ScratchFolder>();
        fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "itemdata.txt");
        WriteFile("other.txt", "[other]\tcrystal_type=d\r\n");
        mainWindow = std::make_unique<MainWindow>(services);
        heldRun = {};
        mainWindow->runController().Watch(&heldRun);
        aboutWindow = std::make_unique<AboutWindow>(mainWindow->handle(), services);
        mainWindow->setAboutWindow(aboutWindow.get());
        ::ShowWindow(mainWindow->handle(), SW_SHOW);
    }

    void TearDown() override {
        aboutWindow.reset();
        mainWindow.reset();
        folder.reset();
    }

    void ChooseFile(const std::wstring& name, std::wstring* opened = nullptr) {
        EXPECT_TRUE(WithAnswer(mainWindow->handle(), AnswerFileDialog(name, opened),
                               [&] { Click(mainWindow->chooseButton); }));
    }

    Box MakeListExpectingABox() {
        Box seen;
        EXPECT_TRUE(WithAnswer(mainWindow->handle(), AnswerBox(seen),
                               [&] { Click(mainWindow->makeListButton); }));
        return seen;
    }

    void ExpectSelectTheFile() {
        const Box seen = MakeListExpectingABox();
        EXPECT_EQ(seen.Text, L"Select the file");
        EXPECT_EQ(seen.Caption, L"Sorvale");
        EXPECT_EQ(seen.Buttons, std::vector<std::wstring>{L"OK"});
        EXPECT_EQ(seen.Icon, ::LoadIconW(nullptr, IDI_INFORMATION)) << "as on Linux";
    }

    std::unique_ptr<ScratchFolder> folder;
    Application application;
    // What the fixture's windows ask of the system.
    TestServices services;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<AboutWindow> aboutWindow;
    // Where a test holds the main window's runs.
    sorvale::test::HeldRun heldRun;
};
