// The Win32 forms as defined: places, texts, fonts and scaling, and the About window.
#include "WindowTestSupport.h"

// ---------------------------------------------------------------------------------------
// The forms as defined

struct Expected {
    const char* name;
    HWND TForm1::*single; // or, for a radio button, its index
    int radio;
    const wchar_t* text;
    RECT place;    // left, top, right, bottom at 96 DPI
    bool mayWiden; // a label or radio button is widened when its text would be clipped
};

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
    EXPECT_EQ(::GetClassLongPtrW(form, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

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
        if (c.mayWiden) {
            EXPECT_GE(place.right, c.place.right);
        } else {
            EXPECT_EQ(place.right, c.place.right);
        }
        EXPECT_EQ(FontOf(control).lfHeight, -11) << "8 point at 96 DPI";
    }
    EXPECT_FALSE(::IsWindowEnabled(form1->RadioButton[0]));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Checked(form1->RadioButton[i]), i == 1) << "RadioButton" << i + 1;
    // The TrueType face where there is one (Windows), else the classic one (Wine).
    if (FontInstalled(L"Microsoft Sans Serif")) {
        EXPECT_STREQ(FontOf(form1->BitBtn1).lfFaceName, L"Microsoft Sans Serif");
    } else if (FontInstalled(L"MS Sans Serif")) {
        EXPECT_STREQ(FontOf(form1->BitBtn1).lfFaceName, L"MS Sans Serif");
    }

    // Tab order: the path box, Make List, About, then the checked grade; "..." takes no focus.
    std::vector<HWND> order;
    HWND at = form1->Edit1;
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
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 1);
}

TEST_F(Win32WindowsTest, TheAboutWindowMatchesItsDefinition) {
    const HWND form = form2->Handle();
    EXPECT_EQ(WindowText(form), L"About");
    EXPECT_FALSE(::IsWindowVisible(form)) << "hidden until the About command";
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
    const auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(form, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(form2->Memo1)));
    EXPECT_EQ(::GetBkColor(dc), ::GetSysColor(COLOR_MENU));
    ::ReleaseDC(form2->Memo1, dc);
    EXPECT_EQ(brush, ::GetSysColorBrush(COLOR_MENU));
}

TEST_F(Win32WindowsTest, AMoveToAMonitorOfAnotherDpiScalesEverything) {
    const HWND form = form1->Handle();
    const auto moveTo = [&](UINT dpi) {
        RECT suggested{40, 30, 400, 400};
        ::SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
    };
    moveTo(144);
    RECT client = ClientRect(form);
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
    EXPECT_EQ(edit.bottom - edit.top, 32);
    const RECT s = PlaceIn(form, form1->RadioButton[5]);
    EXPECT_EQ(s.left, 30);
    EXPECT_EQ(s.top, 239); // (56 + 103) × 1.5, rounded
    EXPECT_EQ(FontOf(form1->BitBtn1).lfHeight, -16);

    // And back, without drift.
    moveTo(96);
    client = ClientRect(form);
    EXPECT_EQ(client.right, 216);
    EXPECT_EQ(client.bottom, 193);
    EXPECT_EQ(PlaceIn(form, form1->Edit1).right, 129);
    EXPECT_EQ(FontOf(form1->BitBtn1).lfHeight, -11);

    // The About window scales too, its glyph included.
    ::SendMessageW(form2->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&frame));
    client = ClientRect(form2->Handle());
    EXPECT_EQ(client.right, 350);
    EXPECT_EQ(client.bottom, 339);
    ICONINFO glyph{};
    ASSERT_TRUE(::GetIconInfo(
        reinterpret_cast<HICON>(::SendMessageW(form2->BitBtn1, BM_GETIMAGE, IMAGE_ICON, 0)),
        &glyph));
    BITMAP mask{};
    ::GetObjectW(glyph.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 24);
    ::DeleteObject(glyph.hbmMask);
    ::DeleteObject(glyph.hbmColor);
}

// ---------------------------------------------------------------------------------------
// The About window

TEST_F(Win32WindowsTest, TheAboutWindowShowsTheNotesAndIsTheSameEachTime) {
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
            const LRESULT last = ::SendMessageW(form2->Memo1, EM_POSFROMCHAR,
                                                static_cast<WPARAM>(text.size() - 1), 0);
            EXPECT_LE(static_cast<short>(HIWORD(last)) + 13, ClientRect(form2->Memo1).bottom);
            // Whatever the font, each line shows whole: its last letter starts inside the memo.
            for (int line = 0; line < 12; ++line) {
                const auto start = static_cast<WPARAM>(
                    ::SendMessageW(form2->Memo1, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
                const auto length =
                    static_cast<WPARAM>(::SendMessageW(form2->Memo1, EM_LINELENGTH, start, 0));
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
    ASSERT_TRUE(answered);
    EXPECT_EQ(first, form2->Handle());
    EXPECT_FALSE(::IsWindowVisible(form2->Handle()));
    EXPECT_TRUE(::IsWindowEnabled(form1->Handle()));

    // Again: the same window, where it was left; the frame's close box closes it too.
    RECT again{};
    EXPECT_TRUE(WithAnswer(
        form1->Handle(),
        [&](HWND about) {
            EXPECT_EQ(about, first);
            ::GetWindowRect(about, &again);
            ::SendMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
        },
        [&] { Click(form1->BitBtn2); }));
    EXPECT_EQ(again.left, left.left);
    EXPECT_EQ(again.top, left.top);
    EXPECT_FALSE(::IsWindowVisible(form2->Handle()));
    EXPECT_TRUE(::IsWindowEnabled(form1->Handle()));
    EXPECT_TRUE(::IsWindow(form2->Handle()));
}

TEST_F(Win32WindowsTest, TheAboutWindowIsCentredTheFirstTime) {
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
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 1);
}
