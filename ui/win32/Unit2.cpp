#include "Unit2.h"

#include "AboutText.h"

namespace {

// The About window's form definition. The notes are those of the desktop program's form
// description, the same on every system.
constexpr ControlDefinition kControls[] = {
    {L"EDIT", TForm2::IdMemo1, kAboutText, 0, 0, 233, 169, WS_TABSTOP | ES_MULTILINE | ES_READONLY},
    {L"BUTTON", TForm2::IdBitBtn1, L"&Close", 79, 184, 75, 25, BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr FormDefinition kForm{
    L"TForm2", L"About", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 233,
    226,       kControls};

} // namespace

TForm2::TForm2(HWND owner) {
    CreateForm(kForm, owner);
    Memo1 = Item(IdMemo1);
    BitBtn1 = Item(IdBitBtn1);
    // The text starts at the memo's edge, as on a panel.
    ::SendMessageW(Memo1, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
}

TForm2::~TForm2() {
    if (glyph_ != nullptr)
        ::DestroyIcon(glyph_);
}

void TForm2::Scaled() {
    if (Item(IdBitBtn1) == nullptr)
        return;
    const int size = Scale(16);
    const HICON glyph = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"CLOSEGLYPH",
                                                        IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ::SendMessageW(Item(IdBitBtn1), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph));
    if (glyph_ != nullptr)
        ::DestroyIcon(glyph_);
    glyph_ = glyph;
}

LRESULT TForm2::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // The close button, or Esc.
        if (LOWORD(wParam) == IdBitBtn1 || LOWORD(wParam) == IDCANCEL)
            Close();
        return 0;
    case WM_CTLCOLORSTATIC:
        // The notes sit on the menu colour, as a flat panel rather than an input box.
        if (reinterpret_cast<HWND>(lParam) == Item(IdMemo1)) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetBkColor(dc, ::GetSysColor(COLOR_MENU));
            ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_MENU));
        }
        break;
    default:
        break;
    }
    return TForm::HandleMessage(message, wParam, lParam);
}
