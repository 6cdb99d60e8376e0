#include "AboutWindow.h"

#include "AboutNotes.h"
#include "ResourceIds.h"
#include "System.h"

#include <commctrl.h>

#include <algorithm>
#include <string_view>

namespace {

// The About window's form definition. The notes' text, the same on every front end, is
// put in once the window is made.
constexpr ControlDefinition kControls[] = {
    // ES_AUTOHSCROLL: no word wrap, so that each line of the notes stays one line.
    {L"EDIT", AboutWindow::IdNotes, L"", 0, 0, 233, 169,
     WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL},
    {L"BUTTON", AboutWindow::IdCloseButton, sorvale::TrMark(L"&Close"), 79, 184, 75, 25, BS_PUSHBUTTON | WS_TABSTOP},
};

// The notes, with the CR LF line ends of a multi-line edit control.
const std::wstring& NotesText() {
    static const std::wstring text = sorvale::WideFromUtf8(sorvale::desktop::AboutNotes("\r\n"));
    return text;
}

constexpr FormDefinition kForm{
    L"AboutWindow", sorvale::TrMark(L"About"), WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 233, 226,
    kControls};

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

AboutWindow::AboutWindow(HWND owner) {
    create(kForm, owner);
    notes = item(IdNotes);
    closeButton = item(IdCloseButton);
    ::SetWindowTextW(notes, NotesText().c_str());
    // The text starts at the memo's edge, as on a panel.
    ::SendMessageW(notes, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    ::SetWindowSubclass(notes, NotesProc, 1, 0);
    static const std::wstring notesName = TrWide(kNotesName);
    notesName_.give(notes, notesName.c_str());
}

AboutWindow::~AboutWindow() {
    notesName_.takeBack(); // while the notes still exist
}

// In a font wider than the classic one the longest line of the notes would run past the
// memo's edge: the notes then get a smaller size of the same font, the largest with which
// every line fits.
void AboutWindow::fitNotes() {
    const HWND memo = item(IdNotes);
    const auto formFont =
        reinterpret_cast<HFONT>(::SendMessageW(item(IdCloseButton), WM_GETFONT, 0, 0));
    LOGFONTW font{};
    if (memo == nullptr || formFont == nullptr || !::GetObjectW(formFont, sizeof font, &font))
        return;
    RECT client{};
    ::GetClientRect(memo, &client);
    const int room = client.right - 2; // within the 1-pixel margins
    const std::wstring_view notes = NotesText();
    const HDC dc = ::GetDC(memo);
    const auto widest = [&](HFONT candidate) {
        const HGDIOBJ previous = ::SelectObject(dc, candidate);
        LONG most = 0;
        for (std::size_t at = 0; at <= notes.size();) {
            std::size_t end = notes.find(L"\r\n", at);
            if (end == std::wstring_view::npos)
                end = notes.size();
            SIZE extent{};
            ::GetTextExtentPoint32W(dc, notes.data() + at, static_cast<int>(end - at), &extent);
            most = std::max(most, extent.cx);
            at = end + 2;
        }
        ::SelectObject(dc, previous);
        return most;
    };
    // A bitmap face (the classic MS Sans Serif) has no smaller size that is narrower
    // enough: then a scalable face of the system's, Tahoma, at the largest size that fits.
    UniqueFont fitting;
    const auto chosen = [&] { return fitting ? fitting.get() : formFont; };
    const LONG formHeight = font.lfHeight;
    for (const wchar_t* face : {static_cast<const wchar_t*>(nullptr), L"Tahoma"}) {
        if (face != nullptr) {
            if (!FontInstalled(face))
                break;
            lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
            font.lfHeight = formHeight;
            fitting.reset(::CreateFontIndirectW(&font));
        }
        for (LONG height = font.lfHeight; widest(chosen()) > room && height < -6;) {
            font.lfHeight = ++height; // heights are negative: one pixel smaller
            fitting.reset(::CreateFontIndirectW(&font));
        }
        if (widest(chosen()) <= room)
            break;
    }
    ::ReleaseDC(memo, dc);
    ::SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(chosen()), TRUE);
    notesFont_ = std::move(fitting);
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
    fitNotes();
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
        // The notes sit on the menu colour, as a flat panel rather than an input box, in the
        // menu's text colour: the pair that a high-contrast theme keeps apart.
        if (reinterpret_cast<HWND>(lParam) == item(IdNotes)) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetBkColor(dc, ::GetSysColor(COLOR_MENU));
            ::SetTextColor(dc, ::GetSysColor(COLOR_MENUTEXT));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_MENU));
        }
        break;
    default:
        break;
    }
    return Window::handleMessage(message, wParam, lParam);
}
