// The Win32 forms as defined: places, texts, fonts and scaling, and the About window.
#include "Languages.h"
#include "ResourceIds.h"
#include "Texts.h"
#include "Version.h"
#include "WindowTestSupport.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace {

// Run in the user's language (the locale's, under Wine LANG's) where the run asks so, from
// before any window is made.
[[maybe_unused]] const bool inUsersLanguage = [] {
    const bool asked = std::getenv("SORVALE_TESTS_IN_USERS_LANGUAGE") != nullptr;
    if (asked)
        UseUserLanguage();
    return asked;
}();

} // namespace

// ---------------------------------------------------------------------------------------
// The forms as defined

// The work area of the monitor `window` is on.
RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor{};
    // GetMonitorInfoW fails when cbSize is not set before the call.
    monitor.cbSize = sizeof monitor;
    // MONITOR_DEFAULTTONEAREST gives a monitor even for a window that lies wholly off the screen.
    // Should the call fail, the caller gets the zeroed rectangle and its comparisons fail too.
    EXPECT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    return monitor.rcWork;
}

// The system's message font at `dpi`, as Windows gives it.
LOGFONTW MessageFontAt(UINT dpi) {
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    const auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (forDpi == nullptr || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        metrics.lfMessageFont.lfHeight =
            ::MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), 96);
    }
    return metrics.lfMessageFont;
}

// The control of `window` that the designed forms call `name`.
HWND ControlNamed(const MainWindow& main, const AboutWindow& about, std::string_view name) {
    const std::pair<std::string_view, HWND> controls[] = {
        {"pathLabel", main.pathLabel},       {"pathBox", main.pathBox},
        {"chooseButton", main.chooseButton}, {"makeListButton", main.makeListButton},
        {"aboutButton", main.aboutButton},   {"gradeGroup", main.gradeGroup},
        {"gradeNone", main.gradeButtons[0]}, {"gradeD", main.gradeButtons[1]},
        {"gradeC", main.gradeButtons[2]},    {"gradeB", main.gradeButtons[3]},
        {"gradeA", main.gradeButtons[4]},    {"gradeS", main.gradeButtons[5]},
        {"statusLine", main.statusLine},     {"notes", about.notes},
        {"versionLine", about.versionLine},  {"closeButton", about.closeButton},
    };
    for (const auto& [named, control] : controls) {
        if (named == name)
            return control;
    }
    return nullptr;
}

TEST_F(Win32WindowsTest, TheControlsAreWhereTheyAreDesigned) {
    for (const auto& c : sorvale::test::kDesignedControls) {
        SCOPED_TRACE(c.Name);
        const HWND control = ControlNamed(*mainWindow, *aboutWindow, c.Name);
        ASSERT_NE(control, nullptr);
        const bool main = std::string_view(c.Window) == "MainWindow";
        const HWND form = main ? mainWindow->handle() : aboutWindow->handle();
        // Windows places the grades within the window, not within their group box.
        const bool grade = std::string_view(c.Name).rfind("grade", 0) == 0 &&
                           std::string_view(c.Name) != "gradeGroup";
        const int left = c.Left + (grade ? sorvale::test::kGradeGroupLeft : 0);
        const int top = c.Top + (grade ? sorvale::test::kGradeGroupTop : 0);
        if (c.Text != nullptr) {
            EXPECT_EQ(WindowText(control), sorvale::WideFromUtf8(c.Text));
        }
        const RECT place = PlaceIn(form, control);
        const int formWidth = ClientRect(form).right;
        // At 8 point every control has its designed top and height; it is as wide as
        // designed or wider (where its text needs it), at the place its anchor keeps.
        EXPECT_EQ(place.top, top);
        EXPECT_EQ(place.bottom, top + c.Height);
        EXPECT_GE(place.right - place.left, c.Width);
        const auto edge = sorvale::test::LeftEdge(c, formWidth, place.right - place.left);
        EXPECT_GE(place.left - (left - c.Left), edge.Least);
        EXPECT_LE(place.left - (left - c.Left), edge.Most);
        if (c.Anchored == sorvale::test::Anchor::Stretch) {
            EXPECT_GE(formWidth - place.right, sorvale::test::RightGap(c));
        }
        // The system's message font, at 8 point here.
        EXPECT_EQ(FontOf(control).lfHeight, MessageFontAt(96).lfHeight);
        EXPECT_EQ(FontOf(control).lfHeight, -11) << "8 point at 96 DPI";
    }
}

// The grade buttons are the grade table's rows: one each, in its order down the screen, with
// its captions, and Make List on each writes the list that the table names.
TEST_F(Win32WindowsTest, TheGradeButtonsAreTheGradeTables) {
    std::vector<HWND> radios;
    for (HWND child = ::GetWindow(mainWindow->handle(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        const LONG type = ::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        if (ClassOf(child) == L"Button" || ClassOf(child) == L"BUTTON") {
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
                radios.push_back(child);
        }
    }
    ASSERT_EQ(radios.size(), sorvale::GradeTable.size());
    ChooseFile(Absolute("itemdata.txt"));
    for (std::size_t i = 0; i < sorvale::GradeTable.size(); ++i) {
        SCOPED_TRACE(sorvale::GradeTable[i].Caption);
        const HWND button = mainWindow->gradeButtons[i];
        EXPECT_NE(std::find(radios.begin(), radios.end(), button), radios.end());
        EXPECT_EQ(WindowText(button), sorvale::WideFromUtf8(sorvale::GradeTable[i].Caption));
        EXPECT_EQ(::IsWindowEnabled(button) != FALSE, i != sorvale::kNoGrade);
        if (i > 0) {
            EXPECT_GT(PlaceIn(mainWindow->handle(), button).top,
                      PlaceIn(mainWindow->handle(), mainWindow->gradeButtons[i - 1]).top);
        }
        if (!::IsWindowEnabled(button))
            continue;
        Click(button);
        Click(mainWindow->makeListButton);
        EXPECT_TRUE(fs::exists(fs::u8path(sorvale::ListFileName(sorvale::GradeTable[i]))));
    }
}

TEST_F(Win32WindowsTest, TheMainWindowMatchesItsDefinition) {
    const HWND form = mainWindow->handle();
    EXPECT_EQ(WindowText(form), L"Sorvale");
    EXPECT_EQ(ClassOf(form), L"MainWindow");
    const RECT client = ClientRect(form);
    EXPECT_EQ(client.right, sorvale::test::kMainWindowWidth);
    EXPECT_EQ(client.bottom, sorvale::test::kMainWindowHeight);
    const LONG_PTR style = ::GetWindowLongPtrW(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME) << "an ordinary sizeable frame";
    EXPECT_FALSE(style & (WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN));
    EXPECT_EQ(::GetClassLongPtrW(form, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

    EXPECT_FALSE(::IsWindowEnabled(mainWindow->gradeButtons[0]));
    for (std::size_t i = 0; i < mainWindow->gradeButtons.size(); ++i)
        EXPECT_EQ(Checked(mainWindow->gradeButtons[i]), i == sorvale::kDefaultGrade)
            << "grade " << i;
    // The system's message font, whatever its face.
    EXPECT_STREQ(FontOf(mainWindow->makeListButton).lfFaceName, MessageFontAt(96).lfFaceName);

    // Tab order: the path box, "...", Make List, About, then the checked grade.
    std::vector<HWND> order;
    HWND at = mainWindow->pathBox;
    do {
        order.push_back(at);
        at = ::GetNextDlgTabItem(form, at, FALSE);
    } while (at != nullptr && at != mainWindow->pathBox && order.size() < 20);
    EXPECT_EQ(order, (std::vector<HWND>{mainWindow->pathBox, mainWindow->chooseButton,
                                        mainWindow->makeListButton, mainWindow->aboutButton,
                                        mainWindow->gradeButtons[1]}));

    // Centred on the monitor it was started on.
    const RECT work = WorkAreaOf(form);
    RECT frame{};
    ::GetWindowRect(form, &frame);
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 1);
}

TEST_F(Win32WindowsTest, TheAboutWindowMatchesItsDefinition) {
    const HWND form = aboutWindow->handle();
    EXPECT_EQ(WindowText(form), L"About");
    EXPECT_FALSE(::IsWindowVisible(form)) << "hidden until the About command";
    EXPECT_EQ(::GetWindow(form, GW_OWNER), mainWindow->handle());
    // As designed, or wider where the notes' longest line needs it in the system's font.
    const RECT client = ClientRect(form);
    EXPECT_GE(client.right, sorvale::test::kAboutWindowWidth);
    EXPECT_EQ(client.bottom, sorvale::test::kAboutWindowHeight);
    EXPECT_EQ(client.right, PlaceIn(form, aboutWindow->notes).right);
    const LONG_PTR style = ::GetWindowLongPtrW(form, GWL_STYLE);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << "a dialog frame";
    EXPECT_TRUE(style & WS_SYSMENU) << "the frame's close box";

    const LONG_PTR memoStyle = ::GetWindowLongPtrW(aboutWindow->notes, GWL_STYLE);
    EXPECT_TRUE(memoStyle & ES_READONLY);
    EXPECT_FALSE(memoStyle & (WS_BORDER | WS_VSCROLL | WS_HSCROLL));
    EXPECT_FALSE(::GetWindowLongPtrW(aboutWindow->notes, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_NE(::SendMessageW(aboutWindow->closeButton, BM_GETIMAGE, IMAGE_ICON, 0), 0)
        << "the close glyph";

    // The notes sit on the window's own background, in its text colour.
    const HDC dc = ::GetDC(aboutWindow->notes);
    const auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(form, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(aboutWindow->notes)));
    EXPECT_EQ(::GetBkColor(dc), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(::GetTextColor(dc), ::GetSysColor(COLOR_BTNTEXT));
    ::ReleaseDC(aboutWindow->notes, dc);
    EXPECT_EQ(brush, ::GetSysColorBrush(COLOR_BTNFACE));
}

// The rectangle Windows suggests on a move to a monitor of `dpi`, at `left`, `top`: the
// form's designed client area at that DPI, in its frame.
RECT Suggested(HWND form, int clientWidth, int clientHeight, UINT dpi, int left, int top) {
    // The client area is scaled first and the frame added afterwards at the same DPI, because a
    // frame does not grow in exact proportion. MulDiv rounds to the nearest pixel, so 79 at 144
    // DPI becomes 119, not 118.
    const SIZE frame =
        FrameSize(::MulDiv(clientWidth, static_cast<int>(dpi), 96),
                  ::MulDiv(clientHeight, static_cast<int>(dpi), 96),
                  ::GetWindowLongW(form, GWL_STYLE), ::GetWindowLongW(form, GWL_EXSTYLE), dpi);
    return RECT{left, top, left + frame.cx, top + frame.cy};
}

// Stands in for a real move between monitors by sending the message Windows would send. Both words
// of wParam carry the DPI, horizontal and vertical, which Windows keeps equal. The address of the
// parameter may be passed because SendMessageW returns only after the message has been handled.
void MoveToDpi(HWND form, UINT dpi, RECT suggested) {
    ::SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Gives the outer rectangle, frame included, in screen coordinates; ClientRect and PlaceIn are the
// ones to use for places inside a form.
inline RECT WindowRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

TEST_F(Win32WindowsTest, AMoveToAMonitorOfAnotherDpiScalesEverything) {
    const HWND form = mainWindow->handle();
    const int w = sorvale::test::kMainWindowWidth, h = sorvale::test::kMainWindowHeight;
    MoveToDpi(form, 144, Suggested(form, w, h, 144, 40, 30));
    RECT frame = WindowRect(form);
    EXPECT_EQ(frame.left, 40) << "at the place the system suggests";
    EXPECT_EQ(frame.top, 30);
    // A label as tall as a line of its font, which may be a pixel more than 13 × 1.5: what
    // is under it moves down as much.
    const RECT label = PlaceIn(form, mainWindow->pathLabel);
    const int down = (label.bottom - label.top) - 20;
    EXPECT_GE(down, 0);
    EXPECT_LE(down, 2);
    const RECT edit = PlaceIn(form, mainWindow->pathBox);
    EXPECT_EQ(edit.left, 12);
    EXPECT_EQ(edit.top, 36 + down);
    EXPECT_EQ(edit.bottom - edit.top, 32);
    const RECT s = PlaceIn(form, mainWindow->gradeButtons[5]);
    EXPECT_EQ(s.left, 30);
    EXPECT_EQ(s.top, 239 + down); // (56 + 103) × 1.5, rounded
    EXPECT_EQ(FontOf(mainWindow->makeListButton).lfHeight, MessageFontAt(144).lfHeight);

    // And back, without drift.
    MoveToDpi(form, 96, Suggested(form, w, h, 96, 40, 30));
    const RECT client = ClientRect(form);
    EXPECT_EQ(client.right, w);
    EXPECT_EQ(client.bottom, h);
    EXPECT_EQ(PlaceIn(form, mainWindow->pathBox).right, 129);
    EXPECT_EQ(FontOf(mainWindow->makeListButton).lfHeight, -11);

    // The About window scales too, its glyph included.
    const HWND about = aboutWindow->handle();
    MoveToDpi(about, 144,
              Suggested(about, sorvale::test::kAboutWindowWidth, sorvale::test::kAboutWindowHeight,
                        144, 0, 0));
    // Close in the middle, under the version's line, 184 × 1.5 down or lower (the notes are
    // as tall as their lines).
    const RECT close = PlaceIn(about, aboutWindow->closeButton);
    EXPECT_LE(std::abs((close.left + close.right) - ClientRect(about).right), 1);
    EXPECT_GE(close.top, 276);
    EXPECT_GT(close.top, PlaceIn(about, aboutWindow->versionLine).bottom);
    EXPECT_EQ(close.bottom - close.top, 38); // 25 × 1.5, rounded
    ICONINFO glyph{};
    ASSERT_TRUE(::GetIconInfo(reinterpret_cast<HICON>(::SendMessageW(aboutWindow->closeButton,
                                                                     BM_GETIMAGE, IMAGE_ICON, 0)),
                              &glyph));
    BITMAP mask{};
    ::GetObjectW(glyph.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 24);
    ::DeleteObject(glyph.hbmMask);
    ::DeleteObject(glyph.hbmColor);
}

// The window takes the place and size Windows suggests, as it is: across a monitor's edge,
// or a few pixels off the window's own reckoning (Windows rounds the frame its own way).
// Whatever its size, the buttons keep to its right edge; the tooltip's font follows the DPI.
TEST_F(Win32WindowsTest, AMoveToAnotherDpiTakesTheSuggestedRectangle) {
    const HWND form = mainWindow->handle();
    const int w = sorvale::test::kMainWindowWidth, h = sorvale::test::kMainWindowHeight;
    const LONG toolTipAt96 = FontOf(mainWindow->toolTip).lfHeight;
    ASSERT_NE(toolTipAt96, 0);
    struct Row {
        const char* What;
        UINT Dpi;
        int Left, Top;
        int WiderBy, TallerBy; // than the designed size at the DPI
    };
    const Row rows[] = {
        {"150 %", 144, 40, 30, 0, 0},
        {"across the left edge", 144, -60, 30, 0, 0},
        {"rounded otherwise", 168, 100, 80, 3, 2},
        {"wider, as the user left it", 120, 20, 20, 150, 40},
        {"back at 100 %", 96, 10, 10, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        RECT suggested = Suggested(form, w, h, row.Dpi, row.Left, row.Top);
        suggested.right += row.WiderBy;
        suggested.bottom += row.TallerBy;
        MoveToDpi(form, row.Dpi, suggested);
        const RECT frame = WindowRect(form);
        EXPECT_EQ(frame.left, suggested.left);
        EXPECT_EQ(frame.top, suggested.top);
        EXPECT_EQ(frame.right, suggested.right);
        EXPECT_EQ(frame.bottom, suggested.bottom);

        const auto scale = [&](int pixels) {
            return ::MulDiv(pixels, static_cast<int>(row.Dpi), 96);
        };
        const int wider = ClientRect(form).right - scale(w);
        EXPECT_EQ(PlaceIn(form, mainWindow->makeListButton).left, scale(128) + wider);
        EXPECT_EQ(PlaceIn(form, mainWindow->pathBox).right, scale(8) + scale(121) + wider);
        EXPECT_EQ(FontOf(mainWindow->makeListButton).lfHeight, MessageFontAt(row.Dpi).lfHeight)
            << "the message font at the DPI";
        EXPECT_LE(std::abs(FontOf(mainWindow->toolTip).lfHeight -
                           ::MulDiv(toolTipAt96, static_cast<int>(row.Dpi), 96)),
                  1);
    }
}

// The About window's close glyph has an image of each size it is drawn at, from 100 % to
// 300 %: none is scaled, and blurred, from another size.
TEST_F(Win32WindowsTest, TheCloseGlyphHasAnImageForEachScale) {
    // A null name means the running program, so the icon is looked for in the test's own
    // resources.
    const HMODULE module = ::GetModuleHandleW(nullptr);
    // RT_GROUP_ICON is the icon's directory, which lists its images and their sizes; the pictures
    // are separate resources.
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(CLOSEGLYPH), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    // LockResource gives a pointer into the loaded module, so there is nothing to unlock or free.
    const auto* directory = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    ASSERT_NE(directory, nullptr);
    // The directory starts with three 16-bit words, reserved, type and count, so the count is at
    // byte 4.
    const WORD images = *reinterpret_cast<const WORD*>(directory + 4);
    std::vector<int> sizes;
    // The entries follow the 6-byte header, 14 bytes each, and begin with the width in one byte.
    // The third entry is thus at 6 + 28 = 34. A width of 256 does not fit in a byte and is stored
    // as 0.
    for (WORD i = 0; i < images; ++i)
        sizes.push_back(directory[6 + 14 * i] == 0 ? 256 : directory[6 + 14 * i]);

    const HWND about = aboutWindow->handle();
    for (const UINT dpi : {96u, 120u, 144u, 192u, 240u, 288u}) {
        SCOPED_TRACE(std::to_string(dpi * 100 / 96) + " %");
        // The glyph is 16 pixels at 96 DPI, so the sizes wanted are 16, 20, 24, 32, 40 and 48.
        const int size = ::MulDiv(16, static_cast<int>(dpi), 96);
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end())
            << "no image of " << size << " px";
        MoveToDpi(about, dpi,
                  Suggested(about, sorvale::test::kAboutWindowWidth,
                            sorvale::test::kAboutWindowHeight, dpi, 0, 0));
        ICONINFO glyph{};
        ASSERT_TRUE(::GetIconInfo(reinterpret_cast<HICON>(::SendMessageW(
                                      aboutWindow->closeButton, BM_GETIMAGE, IMAGE_ICON, 0)),
                                  &glyph));
        BITMAP mask{};
        ::GetObjectW(glyph.hbmMask, sizeof mask, &mask);
        // Having the image in the resource is not enough: the button must have been given an icon
        // of this size, not one left from the DPI before.
        EXPECT_EQ(mask.bmWidth, size);
        ::DeleteObject(glyph.hbmMask);
        ::DeleteObject(glyph.hbmColor);
    }
}

// ---------------------------------------------------------------------------------------
// The About window

TEST_F(Win32WindowsTest, TheAboutWindowShowsTheNotesAndIsTheSameEachTime) {
    // The fixed part of the notes, 12 lines with the last one left open: an address follows "For
    // Spam and more: ", and the test asks for it by its @ alone.
    const std::wstring notes = L"Usage:\r\n"
                               L"-Save your itemdata.txt in ANSI\r\n"
                               L"-Select your itemdata\r\n"
                               L"-Select the Grade\r\n"
                               L"-Press \"Make List\"\r\n"
                               L"Ready!! a txt file will be saved on \r\n"
                               L"the same folder where you've placed the itemdata.\r\n"
                               L"\r\n"
                               L"Program maded by Tarvel\r\n"
                               L"Drevane Team\r\n"
                               L"\r\n"
                               L"For Spam and more: ";
    // Kept outside the lambdas, because the second opening is compared with the handle and the
    // place seen in the first.
    HWND first = nullptr;
    RECT left{};
    // The click in the last lambda opens the window; the middle lambda is given its handle and
    // works on it while it is open. The middle one must also close it, as the main window is
    // disabled until then.
    const bool answered = WithAnswer(
        mainWindow->handle(),
        [&](HWND about) {
            first = about;
            EXPECT_FALSE(::IsWindowEnabled(mainWindow->handle())) << "the main window waits";
            const std::wstring text = WindowText(aboutWindow->notes);
            EXPECT_EQ(text.substr(0, notes.size()), notes);
            // The search starts behind the fixed text, so an @ earlier in the notes would not
            // count.
            EXPECT_NE(text.find(L'@', notes.size()), std::wstring::npos) << "a contact address";
            // Every line shows, none wrapped, no scroll bar needed.
            EXPECT_EQ(::SendMessageW(aboutWindow->notes, EM_GETLINECOUNT, 0, 0), 12);
            // EM_POSFROMCHAR is asked for the last character itself, as a position past the end of
            // the text has no place of its own. With no scroll bar, a last line below the memo's
            // edge could not be seen.
            const LRESULT last = ::SendMessageW(aboutWindow->notes, EM_POSFROMCHAR,
                                                static_cast<WPARAM>(text.size() - 1), 0);
            // The answer is a character's upper left corner, so 13 pixels are added before it is
            // compared with the bottom edge. The cast to short keeps the sign: a place of -5 would
            // otherwise read as 65531.
            EXPECT_LE(static_cast<short>(HIWORD(last)) + 13, ClientRect(aboutWindow->notes).bottom);
            // Whatever the font, each line shows whole: its last letter starts inside the memo.
            for (int line = 0; line < 12; ++line) {
                // EM_LINELENGTH takes the index of a character, not the number of a line, so the
                // line's first character has to be found first.
                const auto start = static_cast<WPARAM>(
                    ::SendMessageW(aboutWindow->notes, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
                const auto length = static_cast<WPARAM>(
                    ::SendMessageW(aboutWindow->notes, EM_LINELENGTH, start, 0));
                // The two blank lines have no last letter; for them start + length - 1 would fall
                // on the line break before.
                if (length == 0)
                    continue;
                // Asks where the line's last letter is; its corner, 4 pixels added, must lie left
                // of the memo's right edge.
                const LRESULT end =
                    ::SendMessageW(aboutWindow->notes, EM_POSFROMCHAR, start + length - 1, 0);
                EXPECT_LT(static_cast<short>(LOWORD(end)) + 4, ClientRect(aboutWindow->notes).right)
                    << "line " << line + 1;
            }
            // The user cannot change the text.
            ::SendMessageW(aboutWindow->notes, WM_CHAR, L'x', 0);
            ::SendMessageW(aboutWindow->notes, WM_PASTE, 0, 0);
            // Compared with the text read before, so both the typed letter and the paste must have
            // been refused.
            EXPECT_EQ(WindowText(aboutWindow->notes), text);
            // Moved by the user, then closed with its button.
            ::SetWindowPos(about, nullptr, 17, 23, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ::GetWindowRect(about, &left);
            // The place was read just before, as it is what the second opening must come back to.
            Click(aboutWindow->closeButton);
        },
        [&] { Click(mainWindow->aboutButton); });
    // The checks below use what the middle lambda stored, which means nothing if no window opened.
    ASSERT_TRUE(answered);
    // The command must show the window the program already has, not make another.
    EXPECT_EQ(first, aboutWindow->handle());
    EXPECT_FALSE(::IsWindowVisible(aboutWindow->handle()));
    EXPECT_TRUE(::IsWindowEnabled(mainWindow->handle()));

    // Again: the same window, where it was left; the frame's close box closes it too.
    RECT again{};
    // Opens the window a second time and closes it through SC_CLOSE, which is what the frame's
    // close box sends.
    EXPECT_TRUE(WithAnswer(
        mainWindow->handle(),
        [&](HWND about) {
            EXPECT_EQ(about, first);
            ::GetWindowRect(about, &again);
            ::SendMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
        },
        [&] { Click(mainWindow->aboutButton); }));
    // The corner is enough, as the first opening moved the window without sizing it.
    EXPECT_EQ(again.left, left.left);
    EXPECT_EQ(again.top, left.top);
    EXPECT_FALSE(::IsWindowVisible(aboutWindow->handle()));
    EXPECT_TRUE(::IsWindowEnabled(mainWindow->handle()));
    // Closing hides the window and does not destroy it, which lets the next opening find it in its
    // old place.
    EXPECT_TRUE(::IsWindow(aboutWindow->handle()));
}

TEST_F(Win32WindowsTest, TheAboutWindowIsCentredTheFirstTime) {
    // The window must not have been moved before this opening, as a later one keeps the place
    // where it was left. The rectangle is read while the window is open and judged after it has
    // closed.
    RECT frame{};
    EXPECT_TRUE(WithAnswer(
        mainWindow->handle(),
        [&](HWND about) {
            ::GetWindowRect(about, &frame);
            ::PostMessageW(about, WM_CLOSE, 0, 0);
        },
        [&] { Click(mainWindow->aboutButton); }));
    // On its owner's monitor.
    const RECT work = WorkAreaOf(mainWindow->handle());
    // Twice the centres are compared, with a pixel allowed for an odd remainder, as for the main
    // window.
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 1);
}

// The About window opens with the focus on Close, so that Enter and Esc close it and no
// caret stands in the notes. Tab still takes the keyboard to the notes, to read them.
TEST_F(Win32WindowsTest, TheAboutWindowOpensWithTheFocusOnClose) {
    const auto caret = [] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        ::GetGUIThreadInfo(::GetCurrentThreadId(), &info);
        return info.hwndCaret;
    };
    struct Row {
        const char* What;
        bool TabToNotes; // first, before the key
        WPARAM Key;
    };
    const Row rows[] = {
        {"Enter", false, VK_RETURN},
        {"Esc", false, VK_ESCAPE},
        {"Esc from the notes", true, VK_ESCAPE},
        {"Enter, opened again after the notes had the focus", false, VK_RETURN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        HWND focused = nullptr, caretAtOpen = nullptr, caretInNotes = nullptr;
        Deadline late;
        EXPECT_TRUE(WithAnswer(
            mainWindow->handle(),
            [&](HWND about) {
                StartDeadline(late, about);
                focused = ::GetFocus();
                caretAtOpen = caret();
                if (row.TabToNotes) {
                    PressKey(about, VK_TAB);
                    caretInNotes = caret();
                }
                PressKey(about, row.Key);
            },
            [&] { Click(mainWindow->aboutButton); }));
        EndDeadline(late);
        EXPECT_EQ(focused, aboutWindow->closeButton);
        EXPECT_NE(caretAtOpen, aboutWindow->notes);
        if (row.TabToNotes) {
            EXPECT_EQ(caretInNotes, aboutWindow->notes) << "the notes, read by keyboard";
        }
        EXPECT_FALSE(late.Forced) << "the key did not close it";
        EXPECT_FALSE(::IsWindowVisible(aboutWindow->handle()));
    }
}

// In a high-contrast theme the notes are drawn in a pair of colours the theme keeps apart,
// the window's text on its background, whatever it makes of an input box's. (The theme
// here is one a user may make: light text on dark windows, dark text in light boxes.)
TEST_F(Win32WindowsTest, TheAboutNotesStayReadableInHighContrast) {
    const INT elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_WINDOW, COLOR_WINDOWTEXT};
    COLORREF before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = ::GetSysColor(elements[i]);
    const COLORREF theme[] = {RGB(0, 0, 0), RGB(255, 255, 0), RGB(255, 255, 255), RGB(0, 0, 0)};
    ASSERT_TRUE(::SetSysColors(4, elements, theme));
    const HDC dc = ::GetDC(aboutWindow->notes);
    ::SendMessageW(aboutWindow->handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(aboutWindow->notes));
    const COLORREF background = ::GetBkColor(dc), text = ::GetTextColor(dc);
    ::ReleaseDC(aboutWindow->notes, dc);
    ::SetSysColors(4, elements, before);
    EXPECT_EQ(background, RGB(0, 0, 0));
    EXPECT_EQ(text, RGB(255, 255, 0));
}

// ---------------------------------------------------------------------------------------
// Any window size

TEST_F(Win32WindowsTest, TheMainWindowIsNeverSmallerThanDesignedAndWiderKeepsToTheRight) {
    const HWND form = mainWindow->handle();
    const auto resize = [&](int width, int height) {
        const SIZE frame = FrameSize(width, height, ::GetWindowLongW(form, GWL_STYLE),
                                     ::GetWindowLongW(form, GWL_EXSTYLE), 96);
        ::SetWindowPos(form, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER);
    };
    struct Row {
        int Width, Height;             // asked for
        int ClientWidth, ClientHeight; // given
    };
    const int w = sorvale::test::kMainWindowWidth, h = sorvale::test::kMainWindowHeight;
    const Row rows[] = {
        {120, 90, w, h}, // the designed size is the least
        {w, h, w, h},    // the least
        {2 * w, 2 * h, 2 * w, 2 * h},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.Width) + "x" + std::to_string(row.Height));
        resize(row.Width, row.Height);
        const RECT client = ClientRect(form);
        ASSERT_EQ(client.right, row.ClientWidth);
        ASSERT_EQ(client.bottom, row.ClientHeight);
        const int wider = row.ClientWidth - w;
        for (const auto& c : sorvale::test::kDesignedControls) {
            if (std::string_view(c.Window) != "MainWindow")
                continue;
            SCOPED_TRACE(c.Name);
            const std::string_view name = c.Name;
            const bool grows = name == "pathBox" || name == "statusLine";
            const bool follows =
                name == "chooseButton" || name == "makeListButton" || name == "aboutButton";
            const bool grade = name.rfind("grade", 0) == 0 && name != "gradeGroup";
            const RECT place = PlaceIn(form, ControlNamed(*mainWindow, *aboutWindow, c.Name));
            const int left = c.Left + (grade ? sorvale::test::kGradeGroupLeft : 0);
            const int top = c.Top + (grade ? sorvale::test::kGradeGroupTop : 0);
            EXPECT_EQ(place.left, left + (follows ? wider : 0));
            EXPECT_EQ(place.top, top) << "taller, the controls keep their places";
            EXPECT_EQ(place.bottom, top + c.Height);
            if (grows || follows) {
                EXPECT_EQ(place.right, left + c.Width + wider);
            } else {
                EXPECT_LE(place.right, left + c.Width + 40);
            }
        }
    }

    // The least size is the designed one at the window's DPI, or what holds the controls
    // there: the buttons' column and the status line with their designed margins.
    RECT suggested{0, 0, 400, 400};
    ::SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    resize(120, 90);
    RECT client = ClientRect(form);
    EXPECT_GE(client.right, 324);
    EXPECT_GE(client.bottom, 318);
    // (7 and 8 pixels at 96 DPI, each rounded on its own.)
    EXPECT_LE(std::abs(client.right - (PlaceIn(form, mainWindow->aboutButton).right + 11)), 1);
    EXPECT_LE(std::abs(client.bottom - (PlaceIn(form, mainWindow->statusLine).bottom + 12)), 1);
}

// ---------------------------------------------------------------------------------------
// Names for screen readers

TEST_F(Win32WindowsTest, ThePathBoxAndTheBrowseButtonHaveNames) {
    // A box takes its name from the label just before it.
    EXPECT_EQ(::GetWindow(mainWindow->pathBox, GW_HWNDPREV), mainWindow->pathLabel);
    EXPECT_EQ(WindowText(mainWindow->pathLabel), L"Itemdata");

    // "..." shows "..." but is named, and explained by its tooltip.
    EXPECT_EQ(WindowText(mainWindow->chooseButton), L"...");
    // (The other tool is the status line, whose tip is its whole text.)
    EXPECT_EQ(::SendMessageW(mainWindow->toolTip, TTM_GETTOOLCOUNT, 0, 0), 2);
    wchar_t tip[80] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = mainWindow->handle();
    tool.uId = reinterpret_cast<UINT_PTR>(mainWindow->chooseButton);
    tool.lpszText = tip;
    ::SendMessageW(mainWindow->toolTip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(tip, L"Choose the item data file");

    // As the accessibility interface tells them.
    const auto accessibleName = [](HWND control) {
        IAccessible* accessible = nullptr;
        std::wstring name = L"(no accessible object)";
        if (SUCCEEDED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                                   IID_IAccessible,
                                                   reinterpret_cast<void**>(&accessible)))) {
            VARIANT self{};
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            BSTR text = nullptr;
            name = SUCCEEDED(accessible->get_accName(self, &text)) && text != nullptr
                       ? std::wstring(text)
                       : L"(no name)";
            ::SysFreeString(text);
            accessible->Release();
        }
        return name;
    };
    EXPECT_EQ(accessibleName(mainWindow->pathBox), L"Itemdata");
    const std::wstring browse = accessibleName(mainWindow->chooseButton);
    // Wine's accessibility service keeps no annotations: it names the button by its text.
    const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    if (wine && browse == L"...") {
        std::cout << "Wine names \"...\" by its text; the annotation is checked on Windows only\n";
    } else {
        EXPECT_EQ(browse, L"Choose the item data file");
    }
}

// An accessibility service that records what the window asks of it.
class RecordingService final : public IAccPropServices {
public:
    // What the service answers when a name is set or cleared; a row sets these before the window
    // is made.
    HRESULT setResult = S_OK, clearResult = S_OK;
    std::vector<std::string> calls;  // "set", "clear", each with whether the button was a window
    ULONG references = 1;            // the test's own
    std::vector<std::wstring> names; // given

    // Follows the COM rules: a reference is added for each pointer handed out, and the pointer is
    // null for an interface the object does not have.
    HRESULT WINAPI QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IAccPropServices) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++references; }
    // Reaching 0 deletes nothing, as the object lives on the test's stack. The count is there to
    // be compared at the end.
    ULONG WINAPI Release() override { return --references; }
    HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD, DWORD, MSAAPROPID property,
                                  LPCWSTR text) override {
        // Whether the handle is still a window is asked at the moment of the call and becomes part
        // of the record, so a late call reads "clear (no window)" and does not match the row.
        calls.push_back(std::string("set") + (::IsWindow(hwnd) ? "" : " (no window)"));
        EXPECT_EQ(property, PROPID_ACC_NAME);
        // Copied into a string of its own, as the caller's text need last no longer than the call.
        names.push_back(text);
        return setResult;
    }
    HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD, DWORD, const MSAAPROPID* properties,
                                  int count) override {
        calls.push_back(std::string("clear") + (::IsWindow(hwnd) ? "" : " (no window)"));
        // One property was set, so exactly that one must be cleared.
        EXPECT_EQ(count, 1);
        EXPECT_EQ(properties[0], PROPID_ACC_NAME);
        return clearResult;
    }
    // From here on come methods the interface obliges the class to define but the windows should
    // not call. Each records "unexpected", which makes the list of calls differ from the row's.
    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override {
        return Unexpected();
    }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                 AnnoScope) override {
        return Unexpected();
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override {
        return Unexpected();
    }
    HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override {
        return Unexpected();
    }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                     AnnoScope) override {
        return Unexpected();
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override {
        return Unexpected();
    }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
        return Unexpected();
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return Unexpected(); }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override {
        return Unexpected();
    }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                      AnnoScope) override {
        return Unexpected();
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override {
        return Unexpected();
    }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
        return Unexpected();
    }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override {
        return Unexpected();
    }

private:
    // Records the call instead of failing on the spot; the test sees it when it compares the
    // calls, and the caller gets an ordinary COM refusal.
    HRESULT Unexpected() {
        calls.push_back("unexpected");
        return E_NOTIMPL;
    }
};

// The names of "..." and of the About notes are given to the accessibility service and
// taken back while the control is still a window: the service keeps a name by the window's
// handle, which Windows reuses. The window may be closed (destroyed before its object) or go
// with its object. A service that refuses the name is not asked to clear it; one that fails
// to clear it is let go all the same.
TEST_F(Win32WindowsTest, TheAccessibleNamesAreTakenBackWhileTheControlsExist) {
    struct Row {
        const char* What;
        bool About; // the About window's notes, else "..." of the main window
        bool ClosedFirst;
        HRESULT SetResult, ClearResult;
        std::vector<std::string> Calls;
    };
    const Row rows[] = {
        {"closed", false, true, S_OK, S_OK, {"set", "clear"}},
        {"destroyed with its object", false, false, S_OK, S_OK, {"set", "clear"}},
        {"the name refused", false, true, E_FAIL, S_OK, {"set"}},
        {"the clearing failed", false, true, S_OK, E_FAIL, {"set", "clear"}},
        {"the About notes, closed", true, true, S_OK, S_OK, {"set", "clear"}},
        {"the About notes, destroyed with their window", true, false, S_OK, S_OK, {"set", "clear"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        RecordingService service;
        service.setResult = row.SetResult;
        service.clearResult = row.ClearResult;
        TestServices given;
        given.Names = [&service] {
            service.AddRef();
            return &service;
        };
        std::unique_ptr<Window> window;
        if (row.About)
            window = std::make_unique<AboutWindow>(mainWindow->handle(), given);
        else
            window = std::make_unique<MainWindow>(given);
        given.Names = nullptr;
        const HWND form = window->handle();
        if (row.ClosedFirst) {
            if (row.About)
                ::DestroyWindow(form); // as its owner's closing does
            else
                ::SendMessageW(form, WM_CLOSE, 0, 0);
            EXPECT_FALSE(::IsWindow(form));
        }
        window.reset();
        EXPECT_EQ(service.calls, row.Calls);
        EXPECT_EQ(service.names,
                  std::vector<std::wstring>{row.About ? AboutWindow::kNotesName
                                                      : MainWindow::kChooseButtonName});
        EXPECT_EQ(service.references, 1u) << "the window keeps no reference";
    }
}

// ---------------------------------------------------------------------------------------
// Every text whole, at any size

// `text`'s width in `control`'s own font.
int ExtentIn(HWND control, const std::wstring& text) {
    const HDC dc = ::GetDC(control);
    const HGDIOBJ previous =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return extent.cx;
}

int LineHeightIn(HWND control) {
    const HDC dc = ::GetDC(control);
    const HGDIOBJ previous =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return metrics.tmHeight;
}

// A text as it shows: without the & that underlines the letter after it, nor a link's tags.
std::wstring Shown(std::wstring text) {
    for (const std::wstring tag : {L"<a>", L"</a>"}) {
        for (std::size_t at; (at = text.find(tag)) != std::wstring::npos;)
            text.erase(at, tag.size());
    }
    std::erase(text, L'&');
    return text;
}

// At 96 DPI, at 200 %, and with a 14-point message font (set as Windows' settings set it,
// and announced to the windows as they announce it): every label, button, group title,
// radio button and the status line show their whole text, each measured in the control's
// own font against its client area; the status line of a 1,234,567-item list names the
// list, its grade included; the About window's notes, version and Close show whole too.
TEST_F(Win32WindowsTest, EveryTextShowsWholeAtAnySize) {
    // Run in another language too (the catalogue's, under its locale): the texts are then
    // the windows' own, and only English ones are compared word for word.
    const bool english = sorvale::texts::Language().empty();
    EXPECT_EQ(english, !inUsersLanguage) << "asked for the user's language, and got English";
    std::string many;
    for (int i = 0; i < 1'234'567; ++i)
        many += "[i]\tcrystal_type=d\r\n";
    WriteFile("many.txt", many);
    mainWindow->choose(fs::absolute("many.txt"));
    mainWindow->runMakeList();
    ASSERT_TRUE(::IsWindowVisible(mainWindow->statusLine));

    NONCLIENTMETRICSW saved{};
    saved.cbSize = sizeof saved;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0));
    const auto announce = [this] {
        for (const HWND form : {mainWindow->handle(), aboutWindow->handle()})
            ::SendMessageW(form, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS,
                           reinterpret_cast<LPARAM>(L"WindowMetrics"));
    };
    const auto setPoints = [&](int points) {
        NONCLIENTMETRICSW metrics = saved;
        metrics.lfMessageFont.lfHeight = -::MulDiv(points, 96, 72);
        ASSERT_TRUE(::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
        announce();
    };
    struct Restore {
        NONCLIENTMETRICSW& Metrics;
        ~Restore() {
            ::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0);
        }
    } restore{saved};

    struct Row {
        const char* What;
        UINT Dpi;
        int Points;
    };
    const Row rows[] = {
        {"96 DPI", 96, 8}, {"200 %", 192, 8}, {"14 point", 96, 14}, {"14 point at 200 %", 192, 14}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        setPoints(row.Points);
        for (const HWND form : {mainWindow->handle(), aboutWindow->handle()})
            MoveToDpi(form, row.Dpi, Suggested(form, 100, 100, row.Dpi, 0, 0));
        EXPECT_EQ(FontOf(mainWindow->pathLabel).lfHeight, MessageFontAt(row.Dpi).lfHeight);
        EXPECT_EQ(FontOf(mainWindow->pathLabel).lfHeight,
                  -::MulDiv(::MulDiv(row.Points, 96, 72), static_cast<int>(row.Dpi), 96))
            << "the message font the user chose, at the DPI";

        const auto fits = [](HWND control, int need, const std::wstring& text) {
            EXPECT_LE(need, ClientRect(control).right)
                << "\"" << sorvale::Utf8FromWide(text) << "\" is clipped";
            EXPECT_LE(LineHeightIn(control), ClientRect(control).bottom)
                << "\"" << sorvale::Utf8FromWide(text) << "\" is cut at the bottom";
        };
        const int scale = static_cast<int>(row.Dpi);
        const auto px = [scale](int pixels) { return ::MulDiv(pixels, scale, 96); };
        const HWND form = mainWindow->handle();
        const std::wstring label = WindowText(mainWindow->pathLabel);
        fits(mainWindow->pathLabel, ExtentIn(mainWindow->pathLabel, label), label);
        for (const HWND button :
             {mainWindow->chooseButton, mainWindow->makeListButton, mainWindow->aboutButton}) {
            const std::wstring text = Shown(WindowText(button));
            fits(button, ExtentIn(button, text) + px(4), text); // inside its edges
        }
        const std::wstring cancel = sorvale::WideFromUtf8(sorvale::Tr(sorvale::desktop::kCancel));
        fits(mainWindow->makeListButton, ExtentIn(mainWindow->makeListButton, cancel) + px(4),
             cancel);
        // The radio button's circle (13 pixels at 96 DPI) before its text.
        const RECT group = PlaceIn(form, mainWindow->gradeGroup);
        for (const HWND grade : mainWindow->gradeButtons) {
            const std::wstring text = WindowText(grade);
            fits(grade, px(13) + ExtentIn(grade, text), text);
            EXPECT_LT(PlaceIn(form, grade).right, group.right) << "inside the group";
        }
        // The title stands in from the frame's corner (8 pixels or so at 96 DPI).
        const std::wstring title = WindowText(mainWindow->gradeGroup);
        fits(mainWindow->gradeGroup, px(8) + ExtentIn(mainWindow->gradeGroup, title), title);
        EXPECT_LT(group.right, PlaceIn(form, mainWindow->makeListButton).left);

        // The status line: each of its lines whole, all of them within its height.
        const std::wstring status = Shown(WindowText(mainWindow->statusLine));
        std::vector<std::wstring> lines;
        for (std::size_t at = 0; at <= status.size();) {
            const std::size_t end = std::min(status.find(L'\n', at), status.size());
            lines.push_back(status.substr(at, end - at));
            at = end + 1;
        }
        std::wstring joined;
        for (const std::wstring& line : lines) {
            joined += (joined.empty() ? L"" : L" ") + line;
            fits(mainWindow->statusLine, ExtentIn(mainWindow->statusLine, line), line);
        }
        if (english) {
            EXPECT_EQ(joined, L"1234567 items in \"List of items D-Grade.txt\"");
        }
        EXPECT_NE(lines.back().find(L"List of items D-Grade.txt"), std::wstring::npos)
            << "the list's name on one line";
        EXPECT_LE(static_cast<int>(lines.size()) * LineHeightIn(mainWindow->statusLine),
                  ClientRect(mainWindow->statusLine).bottom);
        EXPECT_LE(PlaceIn(form, mainWindow->statusLine).bottom, ClientRect(form).bottom);
        EXPECT_GT(PlaceIn(form, mainWindow->statusLine).top, group.bottom);

        // The About window.
        const std::wstring notes = WindowText(aboutWindow->notes);
        int noteLines = 0;
        for (std::size_t at = 0; at <= notes.size(); ++noteLines) {
            const std::size_t end = std::min(notes.find(L"\r\n", at), notes.size());
            const std::wstring line = notes.substr(at, end - at);
            EXPECT_LE(ExtentIn(aboutWindow->notes, line) + 2, ClientRect(aboutWindow->notes).right)
                << sorvale::Utf8FromWide(line);
            at = end + 2;
        }
        EXPECT_LE(noteLines * LineHeightIn(aboutWindow->notes),
                  ClientRect(aboutWindow->notes).bottom);
        const std::wstring version = WindowText(aboutWindow->versionLine);
        if (english) {
            EXPECT_EQ(version, sorvale::WideFromUtf8("Version " SORVALE_VERSION));
        }
        fits(aboutWindow->versionLine, ExtentIn(aboutWindow->versionLine, version), version);
        const std::wstring close = Shown(WindowText(aboutWindow->closeButton));
        fits(aboutWindow->closeButton, px(16) + ExtentIn(aboutWindow->closeButton, close), close);
    }

    // Back to the user's first size at 96 DPI: the About window, a dialog, is as designed
    // again; the main window, which the user may have made larger, keeps its size.
    const RECT large = ClientRect(mainWindow->handle());
    ::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0);
    announce();
    for (const HWND form : {mainWindow->handle(), aboutWindow->handle()})
        MoveToDpi(form, 96, Suggested(form, 100, 100, 96, 0, 0));
    if (english) {
        EXPECT_EQ(ClientRect(aboutWindow->handle()).bottom, sorvale::test::kAboutWindowHeight);
    }
    EXPECT_EQ(FontOf(mainWindow->pathLabel).lfHeight, MessageFontAt(96).lfHeight);
    EXPECT_LE(ClientRect(mainWindow->handle()).right, large.right);
}
