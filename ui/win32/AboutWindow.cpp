#include "AboutWindow.h"

#include "AboutNotes.h"
#include "Notices.h"
#include "ResourceIds.h"
#include "System.h"
#include "Version.h"

#include <commctrl.h>

#include <algorithm>
#include <string_view>

namespace {

// The About window's form definition; the desktop's layout places its controls. The notes'
// text, the same on every front end, and the version's line are put in once the window is
// made.
constexpr ControlDefinition kControls[] = {
    // ES_AUTOHSCROLL: no word wrap, so that each line of the notes stays one line.
    {L"EDIT", AboutWindow::IdNotes, L"", WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL},
    {L"STATIC", AboutWindow::IdVersionLine, L"", SS_CENTER | SS_NOPREFIX},
    {L"BUTTON", AboutWindow::IdCloseButton, sorvale::TrMark(L"&Close"), BS_PUSHBUTTON | WS_TABSTOP},
};

// The notes, with the CR LF line ends of a multi-line edit control.
const std::wstring& NotesText() {
    static const std::wstring text = sorvale::WideFromUtf8(sorvale::desktop::AboutNotes("\r\n"));
    return text;
}

constexpr FormDefinition kForm{L"AboutWindow", sorvale::TrMark(L"About"), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               WS_EX_DLGMODALFRAME, kControls};

// The notes' lines, one by one.
template <class Each> void EachLine(std::wstring_view notes, Each each) {
    for (std::size_t at = 0; at <= notes.size();) {
        std::size_t end = notes.find(L"\r\n", at);
        if (end == std::wstring_view::npos)
            end = notes.size();
        each(notes.substr(at, end - at));
        at = end + 2;
    }
}

// The notes keep the arrow keys for scrolling, but not Tab, Enter or Esc: with those, as
// with any read-only box, the dialog manager goes on to "Close" or closes the window. (A
// multi-line box that keeps Tab asks its parent to move the focus, which only a dialog does.)
LRESULT CALLBACK NotesProc(HWND notes, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR) {
    if (message == WM_GETDLGCODE)
        return ::DefSubclassProc(notes, message, wParam, lParam) &
               ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    return ::DefSubclassProc(notes, message, wParam, lParam);
}

} // namespace

AboutWindow::AboutWindow(HWND owner, Services& services) : notesName_(services) {
    create(kForm, owner);
    notes = item(IdNotes);
    versionLine = item(IdVersionLine);
    closeButton = item(IdCloseButton);
    ::SetWindowTextW(notes, NotesText().c_str());
    ::SetWindowTextW(versionLine,
                     sorvale::WideFromUtf8(sorvale::desktop::VersionLine(SORVALE_VERSION)).c_str());
    // The text starts at the memo's edge, as on a panel.
    ::SendMessageW(notes, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    placeAgain(); // for its texts, now they are in
    ::SetWindowSubclass(notes, NotesProc, 1, 0);
    static const std::wstring notesName = TrWide(kNotesName);
    notesName_.give(notes, notesName.c_str());
}

AboutWindow::~AboutWindow() {
    notesName_.takeBack(); // while the notes still exist
}

SIZE AboutWindow::placeControls(int) {
    const HWND memo = item(IdNotes);
    sorvale::desktop::AboutTexts texts;
    int widest = 0, lines = 0;
    EachLine(NotesText(), [&](std::wstring_view line) {
        widest = std::max(widest, TextWidth(memo, line));
        ++lines;
    });
    // The memo's 1-pixel margins, and the room the edit control keeps for its caret.
    texts.NotesWidth = widest + 2 + scale(4);
    texts.NotesLines = lines;
    texts.Version = TextWidth(item(IdVersionLine), WindowText(item(IdVersionLine)));
    // The glyph beside the text.
    texts.CloseButton =
        ControlNeed(*this, item(IdCloseButton), WindowText(item(IdCloseButton))) + scale(16 + 4);
    const sorvale::desktop::AboutLayout layout =
        sorvale::desktop::LayOutAboutWindow(layoutFont(), texts);
    const auto put = [](HWND control, const sorvale::desktop::Place& place) {
        ::SetWindowPos(control, nullptr, place.Left, place.Top, place.Width, place.Height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    };
    put(memo, layout.Notes);
    put(item(IdVersionLine), layout.Version);
    put(item(IdCloseButton), layout.CloseButton);
    return {layout.Width, layout.Height};
}

void AboutWindow::scaled() {
    if (item(IdCloseButton) == nullptr)
        return;
    const int size = scale(16);
    const HICON glyph =
        static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(CLOSEGLYPH),
                                        IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ::SendMessageW(item(IdCloseButton), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph));
    glyph_.reset(glyph);
}

LRESULT AboutWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            break; // Enter: the form presses the focused button
        // The close button, or Esc.
        if (LOWORD(wParam) == IdCloseButton || LOWORD(wParam) == IDCANCEL)
            close();
        return 0;
    case WM_DESTROY:
        notesName_.takeBack();
        break;
    case WM_CTLCOLORSTATIC:
        // The notes sit on the window's own background, as a flat panel rather than an
        // input box, in the window's text colour: the pair that a high-contrast theme keeps
        // apart.
        if (reinterpret_cast<HWND>(lParam) == item(IdNotes)) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    default:
        break;
    }
    return Window::handleMessage(message, wParam, lParam);
}
