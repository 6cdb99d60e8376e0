// Drives the real Win32 windows (under Wine when cross-built). Modal windows (message boxes,
// the open-file dialog, the About window) are answered from a thread timer that their modal
// loop dispatches: it waits for the window to open, looks at it and closes it, so no test
// ever blocks on one.
#include "ItemList.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using sorvale::test::ReadFile;
using sorvale::test::ScratchFolder;
using sorvale::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------
// Answering modal windows

struct PendingAnswer {
    // Called once, from the timer, while the modal window is still open, so it must make that
    // window close or the action never returns.
    std::function<void(HWND)> answer;
    // The initialiser in WithAnswer fills the first three fields by position, so their order
    // matters.
    HWND ignore = nullptr; // the main window, disabled while a modal window is open
    // A GetTickCount value. Elapsed time is taken by unsigned subtraction, so it stays right when
    // the tick count wraps round to zero.
    DWORD started = 0;
    bool answered = false;
    UINT_PTR timer = 0;
};
// The timer procedure has no parameter for its caller's state, so the state is reached through
// this pointer. It is null outside WithAnswer, and one call of WithAnswer must not run inside
// another.
PendingAnswer* pending = nullptr;

// Picks the first visible, enabled window of the thread other than the main one. A modal window's
// owner is disabled and the About window is hidden until asked for, so what is left is the window
// that waits for an answer.
BOOL CALLBACK FindModal(HWND window, LPARAM found) {
    if (window != pending->ignore && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        // FALSE ends the enumeration, so a later window cannot replace the one found.
        return FALSE;
    }
    return TRUE;
}

void CALLBACK PollForModal(HWND, UINT, UINT_PTR, DWORD) {
    // Killing a timer does not take back a WM_TIMER already in the queue, so a late tick can still
    // arrive here after the answer or after WithAnswer has returned.
    if (pending == nullptr || pending->answered)
        return;
    HWND modal = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindModal, reinterpret_cast<LPARAM>(&modal));
    if (modal != nullptr) {
        ::KillTimer(nullptr, pending->timer);
        // Set before the answer runs: the answer may dispatch messages itself, and a tick arriving
        // then must not answer the window a second time.
        pending->answered = true;
        pending->answer(modal);
    } else if (::GetTickCount() - pending->started > 10000) {
        ::KillTimer(nullptr, pending->timer);
    }
}

// Runs `action` (which opens a modal window) and `answer` on that window once it is open.
// Returns whether a modal window was answered.
bool WithAnswer(HWND mainWindow, std::function<void(HWND)> answer,
                const std::function<void()>& action) {
    // The state lives on this stack frame, which is enough because the action does not return
    // until its modal window has closed.
    PendingAnswer state{std::move(answer), mainWindow, ::GetTickCount()};
    pending = &state;
    // With no window given, the system picks the timer's number and posts its ticks to this
    // thread's queue. The modal loop inside the action dispatches them to PollForModal about every
    // 20 ms.
    state.timer = ::SetTimer(nullptr, 0, 20, PollForModal);
    // Blocks while the modal window is open; the answer runs inside this call. An action that
    // opens no window returns at once, and the result is then false.
    action();
    ::KillTimer(nullptr, state.timer);
    // Cleared before the state goes out of scope, so that a tick still queued finds null and not a
    // dead object.
    pending = nullptr;
    return state.answered;
}

std::wstring ClassOf(HWND window) {
    // A class name longer than 63 characters would be cut here, still with its terminating zero.
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            // EnumChildWindows also visits the children of children, so the list holds every
            // descendant and not just the direct ones.
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// What a message box showed.
struct Box {
    std::wstring caption;
    std::wstring text;
    std::vector<std::wstring> buttons;
    // Stays null when the box has no icon, which is how ExpectSelectTheFile tells a plain message
    // from an error.
    HICON icon = nullptr;
};

// Sorts the visible children by class and style: a Static of icon type gives the icon, another
// Static with text gives the message, and the Buttons give their captions in enumeration order.
Box ReadBox(HWND box) {
    Box seen;
    seen.caption = WindowText(box);
    for (HWND child : Children(box)) {
        if (!::IsWindowVisible(child))
            continue;
        const std::wstring kind = ClassOf(child);
        // The low bits of a Static's style hold its type as a number, not as separate flags, so
        // they are masked with SS_TYPEMASK and compared whole.
        const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
        if (_wcsicmp(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
            seen.icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        else if (_wcsicmp(kind.c_str(), L"Static") == 0 && !WindowText(child).empty())
            seen.text = WindowText(child);
        else if (_wcsicmp(kind.c_str(), L"Button") == 0)
            seen.buttons.push_back(WindowText(child));
    }
    return seen;
}

// Reads a message box into `seen` and presses its OK.
std::function<void(HWND)> AnswerBox(Box& seen) {
    // `seen` is held by reference and must outlive the modal window. OK is posted and not sent, so
    // the box closes only after this function has returned to its loop.
    return [&seen](HWND box) {
        seen = ReadBox(box);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    };
}

// The open-file dialog's file name box.
constexpr int kFileNameCombo = 0x047c; // cmb13
// Tried when the dialog has no combo box for the name; which of the two controls exists depends on
// the style of the dialog.
constexpr int kFileNameEdit = 0x0480;  // edt1

std::wstring DialogFileName(HWND dialog) {
    HWND box = ::GetDlgItem(dialog, kFileNameCombo);
    if (box == nullptr)
        box = ::GetDlgItem(dialog, kFileNameEdit);
    return box != nullptr ? WindowText(box) : L"";
}

// Types `name` into the open-file dialog and presses Open; cancels it when `name` is empty.
// `opened` receives the name the dialog opened with.
std::function<void(HWND)> AnswerFileDialog(const std::wstring& name,
                                           std::wstring* opened = nullptr) {
    // `name` is copied because callers pass temporaries, while `opened` is a plain pointer that
    // must stay valid until the dialog has been answered.
    return [name, opened](HWND dialog) {
        // Read before anything is typed, since typing would replace the name that the dialog
        // proposed.
        if (opened != nullptr)
            *opened = DialogFileName(dialog);
        if (name.empty()) {
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // SetDlgItemTextW returns zero when the dialog has no such control, and the plain edit box
        // is then used instead.
        if (!::SetDlgItemTextW(dialog, kFileNameCombo, name.c_str()))
            ::SetDlgItemTextW(dialog, kFileNameEdit, name.c_str());
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
}

// Drops the file `name` on `window`, as the shell does.
void DropFile(HWND window, const std::wstring& name) {
    // The block is a DROPFILES header followed by the names. The two extra characters are the zero
    // that ends the name and the zero that ends the list: "other.txt" takes (9 + 2) × 2 = 22 bytes
    // after the header.
    const std::size_t bytes = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
    // GHND gives movable memory filled with zeros. The zeros matter, because the copy below writes
    // neither of the two terminators. The block is not freed here: by the rules of WM_DROPFILES,
    // the window that receives it releases it with DragFinish.
    const HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // The offset in bytes from the start of the block to the first name, which follows the header
    // directly.
    drop->pFiles = sizeof(DROPFILES);
    // Tells the receiver that the names are UTF-16 and not in the ANSI code page.
    drop->fWide = TRUE;
    name.copy(reinterpret_cast<wchar_t*>(drop + 1), name.size());
    ::GlobalUnlock(memory);
    ::SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

void Click(HWND button) {
    ::SendMessageW(button, BM_CLICK, 0, 0);
}

bool Checked(HWND button) {
    return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

RECT ClientRect(HWND window) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    return rect;
}

// A control's place and size within its form's client area.
RECT PlaceIn(HWND form, HWND control) {
    // Taken in screen coordinates and then mapped as two points, so the result is relative to the
    // form even if the control's parent is some other window.
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LOGFONTW FontOf(HWND control) {
    // Zeroed first, so a control that reports no font gives a height of 0 and fails the
    // comparisons instead of giving stray values.
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    ::GetObjectW(handle, sizeof font, &font);
    return font;
}

// Makes the expected list without the windows, for comparison with the file the window writes.
// `grade` counts as the radio buttons do: 1 is D-Grade and 5 is S-Grade.
std::string ListOf(const fs::path& path, std::size_t grade) {
    const std::string_view key = sorvale::GradeTable[grade].Key;
    return sorvale::CollectItemLists(path, std::span(&key, 1)).front().Text();
}

std::wstring Absolute(const char* name) {
    // Resolved against the current folder at the moment of the call, so a test that may have
    // changed folder keeps its own starting path.
    return fs::absolute(name).wstring();
}

} // namespace

class Win32WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder comes first because the relative names below, and those in the tests, are
        // meant to land in it.
        folder = std::make_unique<ScratchFolder>();
        fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "itemdata.txt");
        // One D-Grade item named "other", so a D-Grade list made from this file is exactly
        // "other\r\n". The tests use that to tell which file was read.
        WriteFile("other.txt", "[other]\tcrystal_type=d\r\n");
        form1 = std::make_unique<TForm1>();
        // Takes the main window's handle as its owner, so the main window must exist first.
        form2 = std::make_unique<TForm2>(form1->Handle());
        form1->SetAboutWindow(form2.get());
        ::ShowWindow(form1->Handle(), SW_SHOW);
    }

    void TearDown() override {
        // The reverse of SetUp. Windows destroys owned windows along with their owner, so the
        // About window goes before the main one; the folder goes last, once neither window needs
        // it.
        form2.reset();
        form1.reset();
        folder.reset();
    }

    void ChooseFile(const std::wstring& name, std::wstring* opened = nullptr) {
        // The click returns only after the dialog has closed, so the choice has taken effect when
        // this helper returns. With an empty name it checks Cancel.
        EXPECT_TRUE(WithAnswer(form1->Handle(), AnswerFileDialog(name, opened),
                               [&] { Click(form1->SpeedButton1); }));
    }

    Box MakeListExpectingABox() {
        // The answer writes to this local by reference, which holds because WithAnswer returns
        // only after the answer is done. If no box opens, the expectation fails and an empty Box
        // comes back.
        Box seen;
        EXPECT_TRUE(WithAnswer(form1->Handle(), AnswerBox(seen), [&] { Click(form1->BitBtn1); }));
        return seen;
    }

    void ExpectSelectTheFile() {
        const Box seen = MakeListExpectingABox();
        EXPECT_EQ(seen.text, L"Select the file");
        EXPECT_EQ(seen.caption, L"Sorvale");
        EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
        EXPECT_EQ(seen.icon, nullptr);
    }

    std::unique_ptr<ScratchFolder> folder;
    // Built together with the fixture, hence before SetUp creates the forms, and destroyed after
    // TearDown has removed them.
    TApplication application;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
};

// ---------------------------------------------------------------------------------------
// The forms as defined

struct Expected {
    const char* name;
    // A pointer to member, so the table can be written without a form and applied to `form1` in
    // the loop. Null for a radio button.
    HWND TForm1::*single; // or, for a radio button, its index
    // Index into RadioButton, or -1 when `single` is set.
    int radio;
    const wchar_t* text;
    RECT place;    // left, top, right, bottom at 96 DPI
    bool mayWiden; // a label or radio button is widened when its text would be clipped
};

// Compares the live window with a table of its design. The numbers are pixels at 96 DPI, so the
// test expects the window to open at that scale.
TEST_F(Win32WindowsTest, TheMainWindowMatchesItsDefinition) {
    const HWND form = form1->Handle();
    EXPECT_EQ(WindowText(form), L"Sorvale");
    EXPECT_EQ(ClassOf(form), L"TForm1");
    const RECT client = ClientRect(form);
    EXPECT_EQ(client.right, 216);
    EXPECT_EQ(client.bottom, 193);
    const LONG_PTR style = ::GetWindowLongPtrW(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME) << "an ordinary sizeable frame";
    EXPECT_FALSE(style & (WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN));
    // A window class may hold a system colour number plus one in place of a brush, and that form
    // is expected here.
    EXPECT_EQ(::GetClassLongPtrW(form, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

    // Radio buttons are given in form coordinates although they appear inside the group box.
    // RadioButton6 at (20, 159) is 12 across and 103 down from the box's corner at (8, 56).
    const Expected controls[] = {
        {"Label1", &TForm1::Label1, -1, L"Itemdata", {8, 8, 49, 21}, true},
        {"Edit1", &TForm1::Edit1, -1, L"", {8, 24, 129, 45}, false},
        {"SpeedButton1", &TForm1::SpeedButton1, -1, L"...", {136, 24, 159, 46}, false},
        {"BitBtn1", &TForm1::BitBtn1, -1, L"Make List", {128, 64, 209, 89}, false},
        {"BitBtn2", &TForm1::BitBtn2, -1, L"About", {128, 96, 209, 121}, false},
        {"GroupBox1", &TForm1::GroupBox1, -1, L"Select the Grade", {8, 56, 113, 185}, false},
        {"RadioButton1", nullptr, 0, L"No-Grade", {20, 75, 100, 92}, true},
        {"RadioButton2", nullptr, 1, L"D-Grade", {20, 90, 100, 107}, true},
        {"RadioButton3", nullptr, 2, L"C-Grade", {20, 108, 100, 125}, true},
        {"RadioButton4", nullptr, 3, L"B-Grade", {20, 126, 100, 143}, true},
        {"RadioButton5", nullptr, 4, L"A-Grade", {20, 142, 100, 159}, true},
        {"RadioButton6", nullptr, 5, L"S-Grade", {20, 159, 100, 176}, true},
    };
    for (const Expected& c : controls) {
        SCOPED_TRACE(c.name);
        const HWND control =
            c.single != nullptr ? form1.get()->*c.single : form1->RadioButton[c.radio];
        EXPECT_EQ(WindowText(control), c.text);
        const RECT place = PlaceIn(form, control);
        EXPECT_EQ(place.left, c.place.left);
        EXPECT_EQ(place.top, c.place.top);
        EXPECT_EQ(place.bottom, c.place.bottom);
        // Widening may move only the right edge; the other three edges are compared exactly for
        // every control.
        if (c.mayWiden) {
            EXPECT_GE(place.right, c.place.right);
        } else {
            EXPECT_EQ(place.right, c.place.right);
        }
        // A negative height means the height of the characters without internal leading: 8 × 96 /
        // 72 = 10.67, rounded to 11.
        EXPECT_EQ(FontOf(control).lfHeight, -11) << "8 point at 96 DPI";
    }
    // No-Grade is shown but disabled, and D-Grade at index 1 is the grade checked at the start.
    EXPECT_FALSE(::IsWindowEnabled(form1->RadioButton[0]));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Checked(form1->RadioButton[i]), i == 1) << "RadioButton" << i + 1;
    if (FontInstalled(L"MS Sans Serif")) {
        EXPECT_STREQ(FontOf(form1->BitBtn1).lfFaceName, L"MS Sans Serif");
    }

    // Tab order: the path box, Make List, About, then the checked grade; "..." takes no focus.
    std::vector<HWND> order;
    HWND at = form1->Edit1;
    // Follows Tab until it comes back to the path box. The limit of 20 ends the walk if the order
    // runs in a circle that leaves that box out.
    do {
        order.push_back(at);
        at = ::GetNextDlgTabItem(form, at, FALSE);
    } while (at != nullptr && at != form1->Edit1 && order.size() < 20);
    EXPECT_EQ(order, (std::vector<HWND>{form1->Edit1, form1->BitBtn1, form1->BitBtn2,
                                        form1->RadioButton[1]}));

    // Centred on the screen.
    RECT work{}, frame{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(form, &frame);
    // Sums of opposite edges are twice the centre, so nothing is halved. One pixel is allowed for
    // an odd remainder: a frame 231 wide on a work area of 1920 starts at 844, giving 844 + 1075 =
    // 1919 against 1920.
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 1);
}

TEST_F(Win32WindowsTest, TheAboutWindowMatchesItsDefinition) {
    // The window exists from SetUp on, so its design can be read without showing it.
    const HWND form = form2->Handle();
    EXPECT_EQ(WindowText(form), L"About");
    EXPECT_FALSE(::IsWindowVisible(form)) << "hidden until the About command";
    // An owned window stays above its owner and is reported through GW_OWNER, not as a child.
    EXPECT_EQ(::GetWindow(form, GW_OWNER), form1->Handle());
    const RECT client = ClientRect(form);
    EXPECT_EQ(client.right, 233);
    EXPECT_EQ(client.bottom, 226);
    const LONG_PTR style = ::GetWindowLongPtrW(form, GWL_STYLE);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << "a dialog frame";
    EXPECT_TRUE(style & WS_SYSMENU) << "the frame's close box";

    const RECT memo = PlaceIn(form, form2->Memo1);
    EXPECT_EQ(memo.left, 0);
    EXPECT_EQ(memo.top, 0);
    EXPECT_EQ(memo.right, 233);
    EXPECT_EQ(memo.bottom, 169);
    const LONG_PTR memoStyle = ::GetWindowLongPtrW(form2->Memo1, GWL_STYLE);
    EXPECT_TRUE(memoStyle & ES_READONLY);
    EXPECT_FALSE(memoStyle & (WS_BORDER | WS_VSCROLL | WS_HSCROLL));
    EXPECT_FALSE(::GetWindowLongPtrW(form2->Memo1, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    const RECT close = PlaceIn(form, form2->BitBtn1);
    EXPECT_EQ(close.left, 79);
    EXPECT_EQ(close.top, 184);
    EXPECT_EQ(close.right, 154);
    EXPECT_EQ(close.bottom, 209);
    EXPECT_EQ(WindowText(form2->BitBtn1), L"&Close");
    EXPECT_NE(::SendMessageW(form2->BitBtn1, BM_GETIMAGE, IMAGE_ICON, 0), 0) << "the close glyph";

    // The notes sit on the menu colour.
    const HDC dc = ::GetDC(form2->Memo1);
    // A read-only edit control asks its parent for colours with WM_CTLCOLORSTATIC, not
    // WM_CTLCOLOREDIT. The handler sets the background behind the text in `dc` and returns the
    // brush for the rest, so both are checked.
    const auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(form, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(form2->Memo1)));
    EXPECT_EQ(::GetBkColor(dc), ::GetSysColor(COLOR_MENU));
    ::ReleaseDC(form2->Memo1, dc);
    // System colour brushes are shared by the whole process, so equal handles mean the same brush.
    EXPECT_EQ(brush, ::GetSysColorBrush(COLOR_MENU));
}

TEST_F(Win32WindowsTest, AMoveToAMonitorOfAnotherDpiScalesEverything) {
    const HWND form = form1->Handle();
    // Imitates what Windows sends when a window crosses to another monitor: the new DPI in both
    // halves of wParam and a suggested frame in lParam. Only the left and top of that frame are
    // checked; the client size is expected to come from the design.
    const auto moveTo = [&](UINT dpi) {
        RECT suggested{40, 30, 400, 400};
        ::SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
    };
    moveTo(144);
    RECT client = ClientRect(form);
    // 216 × 1.5 = 324 exactly, while 193 × 1.5 = 289.5 rounds up to 290.
    EXPECT_EQ(client.right, 324);
    EXPECT_EQ(client.bottom, 290);
    RECT frame{};
    ::GetWindowRect(form, &frame);
    EXPECT_EQ(frame.left, 40) << "at the place the system suggests";
    EXPECT_EQ(frame.top, 30);
    const RECT edit = PlaceIn(form, form1->Edit1);
    EXPECT_EQ(edit.left, 12);
    EXPECT_EQ(edit.top, 36);
    EXPECT_EQ(edit.right - edit.left, 182); // 121 × 1.5, rounded
    // 21 × 1.5 = 31.5, rounded up like the width.
    EXPECT_EQ(edit.bottom - edit.top, 32);
    const RECT s = PlaceIn(form, form1->RadioButton[5]);
    EXPECT_EQ(s.left, 30);
    EXPECT_EQ(s.top, 239); // (56 + 103) × 1.5, rounded
    // 8 points at 144 DPI: 8 × 144 / 72 = 16.
    EXPECT_EQ(FontOf(form1->BitBtn1).lfHeight, -16);

    // And back, without drift.
    moveTo(96);
    // The values must be exactly those of 96 DPI again, so the roundings made at 144 DPI may not
    // build up when a window goes back and forth.
    client = ClientRect(form);
    EXPECT_EQ(client.right, 216);
    EXPECT_EQ(client.bottom, 193);
    EXPECT_EQ(PlaceIn(form, form1->Edit1).right, 129);
    EXPECT_EQ(FontOf(form1->BitBtn1).lfHeight, -11);

    // The About window scales too, its glyph included.
    ::SendMessageW(form2->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&frame));
    client = ClientRect(form2->Handle());
    // 233 × 1.5 = 349.5 rounds to 350, and 226 × 1.5 is 339 exactly.
    EXPECT_EQ(client.right, 350);
    EXPECT_EQ(client.bottom, 339);
    // GetIconInfo hands out copies of the icon's two bitmaps, which the caller must delete. The
    // assertion stops the test if there is no icon to read.
    ICONINFO glyph{};
    ASSERT_TRUE(::GetIconInfo(
        reinterpret_cast<HICON>(::SendMessageW(form2->BitBtn1, BM_GETIMAGE, IMAGE_ICON, 0)),
        &glyph));
    BITMAP mask{};
    ::GetObjectW(glyph.hbmMask, sizeof mask, &mask);
    // The mask is as wide as the icon, so this is the glyph's width: 24 pixels at 144 DPI match 16
    // at 96.
    EXPECT_EQ(mask.bmWidth, 24);
    ::DeleteObject(glyph.hbmMask);
    ::DeleteObject(glyph.hbmColor);
}

// ---------------------------------------------------------------------------------------
// Make List

TEST_F(Win32WindowsTest, MakeListBeforeAnyFileSaysSelectTheFileEvenWithATypedPath) {
    ExpectSelectTheFile();
    ::SetWindowTextW(form1->Edit1, Absolute("itemdata.txt").c_str());
    // Text put into the path box is not a choice; only the dialog or a drop makes one.
    ExpectSelectTheFile();
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
}

// Takes the main path from end to end: choose, make the D-Grade list, change the grade, make the
// S-Grade list. Each file is compared with what the list code gives when called directly.
TEST_F(Win32WindowsTest, ChoosingAFileAndMakingTheListWritesIt) {
    ChooseFile(Absolute("itemdata.txt"));
    EXPECT_EQ(WindowText(form1->Edit1), Absolute("itemdata.txt"));
    EXPECT_EQ(form1->OpenDialog1.FileName, Absolute("itemdata.txt"));
    Click(form1->BitBtn1);
    const std::string d = ReadFile("List of items D-Grade.txt");
    EXPECT_FALSE(d.empty());
    EXPECT_EQ(d, ListOf("itemdata.txt", 1));
    // The form keeps the last list in memory as well, and it must equal the file.
    EXPECT_EQ(form1->ListBuffer.Text(), d);

    // The checked grade's caption names the list.
    Click(form1->RadioButton[5]);
    EXPECT_TRUE(Checked(form1->RadioButton[5]));
    EXPECT_FALSE(Checked(form1->RadioButton[1]));
    Click(form1->BitBtn1);
    const std::string s = ReadFile("List of items S-Grade.txt");
    // "arcana_mace" has 11 characters and the line end 2, hence 13.
    EXPECT_EQ(s.substr(0, 13), "arcana_mace\r\n") << "the last S-Grade item comes first";
    EXPECT_EQ(s, ListOf("itemdata.txt", 5));
}

// The path box and the confirmed file are made to differ on purpose. A list holding "other" shows
// that the confirmed file was read, not the one named in the box.
TEST_F(Win32WindowsTest, TheConfirmedFileCountsNotTheTypedOneAndCancelKeepsIt) {
    ChooseFile(Absolute("other.txt"));
    ::SetWindowTextW(form1->Edit1, Absolute("itemdata.txt").c_str());
    Click(form1->BitBtn1);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");

    std::wstring opened;
    // The empty name makes the helper cancel the dialog, after noting the name it opened with.
    ChooseFile(L"", &opened);
    EXPECT_NE(opened.find(L"other.txt"), std::wstring::npos) << "opens on the last confirmed file";
    EXPECT_EQ(form1->OpenDialog1.FileName, Absolute("other.txt"));
    EXPECT_EQ(WindowText(form1->Edit1), Absolute("itemdata.txt")) << "cancel changes nothing";
    // Without this the list from the first click would still be there, and the read below would
    // prove nothing.
    fs::remove("List of items D-Grade.txt");
    Click(form1->BitBtn1);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}

TEST_F(Win32WindowsTest, NamesOutsideTheAnsiCodePageWork) {
    // Chinese and Cyrillic letters here and Greek ones in the file name: passing them through a
    // Western code page would lose them, so the path must stay UTF-16 all the way.
    const fs::path folderName = fs::path(L"\u7269\u54c1 \u0434\u0430\u043d\u043d\u044b\u0435");
    fs::create_directory(folderName);
    const fs::path data = fs::absolute(folderName / L"\u03b1\u03b2.txt");
    fs::copy_file("other.txt", data);
    ChooseFile(data.wstring());
    EXPECT_EQ(WindowText(form1->Edit1), data.wstring());
    Click(form1->BitBtn1);
    // The list is looked for in the data file's own folder, not in the scratch folder above it.
    EXPECT_EQ(ReadFile(data.parent_path() / "List of items D-Grade.txt"), "other\r\n");
}

// Started in one folder, the program puts each list beside the file it was made from,
// chosen in the dialog or dropped, and nothing in the start folder; Cancel moves nothing.
TEST_F(Win32WindowsTest, EachListGoesBesideItsFile) {
    // Kept before any list is made, because making one can change the current folder. The paths
    // below are built from it.
    const fs::path start = fs::current_path();
    for (const char* name : {"one", "two words"}) {
        fs::create_directory(name);
        // The only item is named after its folder, so the list's content tells which file it came
        // from: the one in "one" gives "one\r\n".
        WriteFile(fs::path(name) / "data.txt", std::string("[") + name + "]\tcrystal_type=d\n");
    }
    for (const auto& step : sorvale::test::kChoiceSteps) {
        SCOPED_TRACE(std::string(step.how) + " " + step.expected);
        // The steps run in order on one window. Anything other than "dialog" or "drop" is a
        // Cancel, after which the list is expected beside the file chosen earlier.
        const std::string how = step.how;
        if (how == "dialog")
            ChooseFile((start / step.folder / "data.txt").wstring());
        else if (how == "drop")
            DropFile(form1->Handle(), (start / step.folder / "data.txt").wstring());
        else
            ChooseFile(L"");
        // Removes a list left by an earlier step, so the one read below must come from this click.
        fs::remove(start / step.expected / "List of items D-Grade.txt");
        Click(form1->BitBtn1);
        EXPECT_EQ(ReadFile(start / step.expected / "List of items D-Grade.txt"),
                  std::string(step.expected) + "\r\n");
    }
    // The start folder may hold only what SetUp and this test put there; a list written in it
    // would appear as an extra name.
    EXPECT_EQ(folder->Names(),
              (std::vector<std::string>{"itemdata.txt", "one", "other.txt", "two words"}));
}

TEST_F(Win32WindowsTest, AFolderGoneByTheTimeTheListIsMadeIsNamed) {
    fs::create_directory("gone");
    WriteFile("gone/data.txt", "[x]\tcrystal_type=d\n");
    ChooseFile(Absolute("gone/data.txt"));
    // Windows keeps the current folder from being removed: step out of it first.
    fs::current_path(folder->path());
    // Removed after the choice and before the click, so it is the making of the list that meets
    // the missing folder.
    fs::remove_all(folder->path() / "gone");
    const Box seen = MakeListExpectingABox();
    // The system's reason follows: "not found", for a file or a path, as the system words it.
    const std::wstring said =
        L"Cannot make \"" + (fs::current_path() / "gone").wstring() + L"\" the current folder. ";
    // Only the fixed beginning is compared whole, since the system supplies the rest of the
    // message.
    EXPECT_EQ(seen.text.substr(0, said.size()), said);
    EXPECT_NE(seen.text.find(L"not found"), std::wstring::npos) << sorvale::Utf8FromWide(seen.text);
    // LoadIconW returns a shared handle for the system's own icons, so the box's icon can be
    // compared by handle.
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
    // The box disabled its owner while it was open; the main window must take input again
    // afterwards.
    EXPECT_TRUE(::IsWindowEnabled(form1->Handle()));

    // A second choice on the same window shows that the failure left no lasting effect.
    ChooseFile(Absolute("other.txt"));
    Click(form1->BitBtn1);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}

TEST_F(Win32WindowsTest, AListThatCannotBeWrittenShowsWhy) {
    // A folder that bears the list's name keeps a file of that name from being created.
    fs::create_directory("List of items D-Grade.txt");
    ChooseFile(Absolute("other.txt"));
    const Box seen = MakeListExpectingABox();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with this text.
    EXPECT_EQ(seen.text.rfind(
                  L"Cannot create file \"" + Absolute("List of items D-Grade.txt") + L"\". ", 0),
              0u)
        << sorvale::Utf8FromWide(seen.text);
    // The list is built in memory before the file is opened, so a failed write leaves it complete.
    EXPECT_EQ(form1->ListBuffer.Text(), "other\r\n") << "the list was made all the same";
}

// ---------------------------------------------------------------------------------------
// The grades, focus and dropping

TEST_F(Win32WindowsTest, NoGradeCannotBeChosenAndTabFollowsTheCheckedGrade) {
    // The button is disabled, so the click must change neither its own check nor that of D-Grade.
    Click(form1->RadioButton[0]);
    EXPECT_FALSE(Checked(form1->RadioButton[0]));
    EXPECT_TRUE(Checked(form1->RadioButton[1]));

    Click(form1->RadioButton[3]);
    // About comes just before the grades in Tab order, so the next stop is the checked grade. The
    // tab stop has to move with the check, which the style of the old button confirms.
    EXPECT_EQ(::GetNextDlgTabItem(form1->Handle(), form1->BitBtn2, FALSE), form1->RadioButton[3]);
    EXPECT_FALSE(::GetWindowLongPtrW(form1->RadioButton[1], GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Win32WindowsTest, TheBrowseButtonTakesNoFocus) {
    ::SetFocus(form1->Edit1);
    // If the focus could not be set in the first place, the comparison after the dialog would mean
    // nothing, so the test stops here.
    ASSERT_EQ(::GetFocus(), form1->Edit1);
    ChooseFile(L"");
    EXPECT_EQ(::GetFocus(), form1->Edit1);
}

// The arrow keys move among the grades in screen order, skipping No-Grade, and check the
// grade they land on; the keys go through the dialog manager, as in the message loop.
TEST_F(Win32WindowsTest, TheArrowKeysMoveTheCheck) {
    // The ends do not wrap: Down on 6 stays at 6, and Up on 2 stays at 2 because No-Grade above it
    // is disabled. Right acts as Down and Left as Up.
    const struct {
        int before; // 1 to 6: RadioButton1 to RadioButton6
        WPARAM key;
        int after;
    } rows[] = {
        {2, VK_DOWN, 3}, {3, VK_DOWN, 4}, {5, VK_DOWN, 6},  {6, VK_DOWN, 6}, {3, VK_UP, 2},
        {6, VK_UP, 5},   {2, VK_UP, 2},   {4, VK_RIGHT, 5}, {4, VK_LEFT, 3},
    };
    // Make List needs a chosen file; without one each row would end in a message box.
    ChooseFile(Absolute("itemdata.txt"));
    for (const auto& row : rows) {
        SCOPED_TRACE("RadioButton" + std::to_string(row.before) + ", key " +
                     std::to_string(row.key));
        // The rows count the buttons from 1 and the array from 0.
        const HWND before = form1->RadioButton[row.before - 1];
        const HWND after = form1->RadioButton[row.after - 1];
        Click(before);
        ::SetFocus(before);
        // IsDialogMessageW turns arrow keys into moves within a group. Sending WM_KEYDOWN straight
        // to the button would pass that step by, so the message goes the way a message loop would
        // take it.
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
        // Several rows land on the same grade, so an earlier row's list is removed before its
        // existence is tested.
        fs::remove(list);
        Click(form1->BitBtn1);
        EXPECT_TRUE(fs::exists(list));
    }
}

TEST_F(Win32WindowsTest, ADroppedFileCountsAsChosen) {
    const std::wstring name = Absolute("other.txt");
    // The drop is sent, not posted, so the form has handled it by the time this returns. The
    // checks below are the same as for a file chosen in the dialog.
    DropFile(form1->Handle(), name);

    EXPECT_EQ(form1->OpenDialog1.FileName, name);
    EXPECT_EQ(WindowText(form1->Edit1), name);
    Click(form1->BitBtn1);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "other\r\n");
}

// ---------------------------------------------------------------------------------------
// The About window

TEST_F(Win32WindowsTest, TheAboutWindowShowsTheNotesAndIsTheSameEachTime) {
    // The text up to the contact address. Its 11 line breaks make 12 lines, the number the memo is
    // asked for below; of the address itself only the @ is checked.
    const std::wstring notes = L"Usage:\r\n"
                               L"-Save your itemdata.txt in ANSI\r\n"
                               L"-Select your itemdata\r\n"
                               L"-Select the Grade\r\n"
                               L"-Press \"Generate List\"\r\n"
                               L"Ready!! a txt file will be saved on \r\n"
                               L"the same folder where you've placed the app.\r\n"
                               L"\r\n"
                               L"Program maded by Tarvel\r\n"
                               L"Drevane Team\r\n"
                               L"\r\n"
                               L"For Spam and more: ";
    // Filled in while the window is open and compared after it has closed, and again when it is
    // opened the second time.
    HWND first = nullptr;
    RECT left{};
    const bool answered = WithAnswer(
        form1->Handle(),
        [&](HWND about) {
            first = about;
            EXPECT_FALSE(::IsWindowEnabled(form1->Handle())) << "the main window waits";
            const std::wstring text = WindowText(form2->Memo1);
            EXPECT_EQ(text.substr(0, notes.size()), notes);
            EXPECT_NE(text.find(L'@', notes.size()), std::wstring::npos) << "a contact address";
            // Every line shows, none wrapped, no scroll bar needed.
            EXPECT_EQ(::SendMessageW(form2->Memo1, EM_GETLINECOUNT, 0, 0), 12);
            // EM_POSFROMCHAR packs x and y into the two halves of the result. They are read as
            // signed 16-bit values, because a character scrolled out of view has negative
            // coordinates.
            const LRESULT last = ::SendMessageW(form2->Memo1, EM_POSFROMCHAR,
                                                static_cast<WPARAM>(text.size() - 1), 0);
            // The position is the top of the last character, so 13 pixels are added for its
            // height.
            EXPECT_LE(static_cast<short>(HIWORD(last)) + 13, ClientRect(form2->Memo1).bottom);
            // Whatever the font, each line shows whole: its last letter starts inside the memo.
            for (int line = 0; line < 12; ++line) {
                // The memo counts characters through the whole text, line breaks included, so the
                // line number is first turned into the index of its first character.
                const auto start = static_cast<WPARAM>(
                    ::SendMessageW(form2->Memo1, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
                // EM_LINELENGTH takes the index of a character on the line, not the line's number.
                const auto length =
                    static_cast<WPARAM>(::SendMessageW(form2->Memo1, EM_LINELENGTH, start, 0));
                // An empty line has no last letter, and start + length - 1 would point before the
                // line. For the first line, "Usage:", it gives 0 + 6 - 1 = 5, the colon.
                if (length == 0)
                    continue;
                const LRESULT end =
                    ::SendMessageW(form2->Memo1, EM_POSFROMCHAR, start + length - 1, 0);
                EXPECT_LT(static_cast<short>(LOWORD(end)) + 4, ClientRect(form2->Memo1).right)
                    << "line " << line + 1;
            }
            // The user cannot change the text.
            ::SendMessageW(form2->Memo1, WM_CHAR, L'x', 0);
            ::SendMessageW(form2->Memo1, WM_PASTE, 0, 0);
            EXPECT_EQ(WindowText(form2->Memo1), text);
            // Moved by the user, then closed with its button.
            ::SetWindowPos(about, nullptr, 17, 23, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ::GetWindowRect(about, &left);
            Click(form2->BitBtn1);
        },
        [&] { Click(form1->BitBtn2); });
    // `first` and `left` are set only if the window opened, so the rest depends on this.
    ASSERT_TRUE(answered);
    EXPECT_EQ(first, form2->Handle());
    EXPECT_FALSE(::IsWindowVisible(form2->Handle()));
    EXPECT_TRUE(::IsWindowEnabled(form1->Handle()));

    // Again: the same window, where it was left; the frame's close box closes it too.
    RECT again{};
    EXPECT_TRUE(WithAnswer(
        form1->Handle(),
        [&](HWND about) {
            // The same handle means that the window was hidden and shown again, not made anew.
            EXPECT_EQ(about, first);
            ::GetWindowRect(about, &again);
            ::SendMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
        },
        [&] { Click(form1->BitBtn2); }));
    EXPECT_EQ(again.left, left.left);
    EXPECT_EQ(again.top, left.top);
    EXPECT_FALSE(::IsWindowVisible(form2->Handle()));
    EXPECT_TRUE(::IsWindowEnabled(form1->Handle()));
    // The close box must only hide the window. Were it destroyed, the About command could not show
    // it again.
    EXPECT_TRUE(::IsWindow(form2->Handle()));
}

TEST_F(Win32WindowsTest, TheAboutWindowIsCentredTheFirstTime) {
    // The fixture makes new forms for each test, so this is the first time the window is shown and
    // no position left by a user applies.
    RECT frame{};
    EXPECT_TRUE(WithAnswer(
        form1->Handle(),
        [&](HWND about) {
            ::GetWindowRect(about, &frame);
            ::PostMessageW(about, WM_CLOSE, 0, 0);
        },
        [&] { Click(form1->BitBtn2); }));
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The same test of twice the centre as for the main window, with one pixel for an odd
    // remainder.
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 1);
}
