#include "Unit1.h"

#include "Unit2.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>

namespace {

constexpr int kGroupLeft = 8, kGroupTop = 56; // the radio buttons sit inside the group box

// The main window's form definition.
constexpr ControlDefinition kControls[] = {
    {L"STATIC", TForm1::IdLabel1, L"Itemdata", 8, 8, 41, 13, SS_LEFT | SS_NOPREFIX},
    {L"EDIT", TForm1::IdEdit1, L"", 8, 24, 121, 21, WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
     WS_EX_CLIENTEDGE},
    {L"BUTTON", TForm1::IdSpeedButton1, L"...", 136, 24, 23, 22, BS_PUSHBUTTON | WS_GROUP},
    {L"BUTTON", TForm1::IdBitBtn1, L"Make List", 128, 64, 81, 25,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {L"BUTTON", TForm1::IdBitBtn2, L"About", 128, 96, 81, 25,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {L"BUTTON", TForm1::IdGroupBox1, L"Select the Grade", kGroupLeft, kGroupTop, 105, 129,
     BS_GROUPBOX | WS_GROUP},
    // The grades in tab order: "No-Grade" first, then from the bottom up.
    {L"BUTTON", TForm1::IdRadioButton1, L"No-Grade", kGroupLeft + 12, kGroupTop + 19, 80, 17,
     BS_RADIOBUTTON | WS_GROUP | WS_DISABLED},
    {L"BUTTON", TForm1::IdRadioButton6, L"S-Grade", kGroupLeft + 12, kGroupTop + 103, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", TForm1::IdRadioButton5, L"A-Grade", kGroupLeft + 12, kGroupTop + 86, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", TForm1::IdRadioButton4, L"B-Grade", kGroupLeft + 12, kGroupTop + 70, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", TForm1::IdRadioButton3, L"C-Grade", kGroupLeft + 12, kGroupTop + 52, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", TForm1::IdRadioButton2, L"D-Grade", kGroupLeft + 12, kGroupTop + 34, 80, 17,
     BS_RADIOBUTTON | WS_TABSTOP},
};

constexpr FormDefinition kForm{L"TForm1", L"Sorvale", WS_OVERLAPPEDWINDOW, WS_EX_ACCEPTFILES, 216,
                               193,       kControls};

// A speed button takes no keyboard focus: it is pressed and released by the mouse alone,
// and tells its form of a click as a button does.
LRESULT CALLBACK SpeedButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    const auto inside = [button, lParam] {
        RECT client{};
        ::GetClientRect(button, &client);
        return ::PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
    };
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ::SetCapture(button);
        ::SendMessageW(button, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_MOUSEMOVE:
        if (::GetCapture() == button)
            ::SendMessageW(button, BM_SETSTATE, inside(), 0);
        return 0;
    case WM_LBUTTONUP: {
        const bool pressed = (::SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
        if (::GetCapture() == button)
            ::ReleaseCapture();
        ::SendMessageW(button, BM_SETSTATE, FALSE, 0);
        if (pressed && inside())
            ::SendMessageW(::GetParent(button), WM_COMMAND,
                           MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                           reinterpret_cast<LPARAM>(button));
        return 0;
    }
    case WM_CAPTURECHANGED:
        ::SendMessageW(button, BM_SETSTATE, FALSE, 0);
        return 0;
    default:
        return ::DefSubclassProc(button, message, wParam, lParam);
    }
}

// A confirmed or dropped file's folder becomes the current folder, where Make List puts its
// list. Set here rather than left to the dialog, which does so on some systems and not on
// others. One that cannot be entered now is reported when the list is made.
void EnterChosenFolder(const std::wstring& file) {
    try {
        sorvale::EnterFolderOf(std::filesystem::path(file));
    } catch (const sorvale::ItemListError&) {
    }
}

// The hourglass while a command runs, however it ends.
class WaitCursor {
public:
    WaitCursor() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

} // namespace

TForm1::TForm1(TForm2* about) : about_(about) {
    CreateForm(kForm, nullptr);
    Label1 = Item(IdLabel1);
    Edit1 = Item(IdEdit1);
    SpeedButton1 = Item(IdSpeedButton1);
    BitBtn1 = Item(IdBitBtn1);
    BitBtn2 = Item(IdBitBtn2);
    GroupBox1 = Item(IdGroupBox1);
    for (int i = 0; i < 6; ++i)
        RadioButton[i] = Item(IdRadioButton1 + i);
    ::SendMessageW(RadioButton[1], BM_SETCHECK, BST_CHECKED, 0);
    ::SetWindowSubclass(SpeedButton1, SpeedButtonProc, 1, 0);
    for (HWND grade : RadioButton)
        ::SetWindowSubclass(grade, GradeProc, 1, reinterpret_cast<DWORD_PTR>(this));
    CenterOnScreen();
}

void TForm1::SpeedButton1Click() {
    if (OpenDialog1.Execute(Handle())) {
        ::SetWindowTextW(Edit1, OpenDialog1.FileName.c_str());
        EnterChosenFolder(OpenDialog1.FileName);
    }
}

void TForm1::BitBtn1Click() {
    // The first checked grade in the table's order; its caption as the user sees it.
    sorvale::GradeOption grade;
    for (std::size_t i = 0; i < std::size(RadioButton); ++i) {
        if (::SendMessageW(RadioButton[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
            grade = {sorvale::Utf8FromWide(WindowText(RadioButton[i])), sorvale::GradeTable[i].Key};
            break;
        }
    }
    if (grade.Key.empty())
        return;
    // The file confirmed in the dialog, not whatever the path box holds.
    if (OpenDialog1.FileName.empty()) {
        ShowMessage(Handle(), L"Select the file");
        return;
    }
    const WaitCursor wait;
    // The list goes beside the file, in its folder, made current again in case it was left.
    const std::filesystem::path path(OpenDialog1.FileName);
    sorvale::EnterFolderOf(path);
    sorvale::MakeItemList(path, grade, ListBuffer);
}

void TForm1::BitBtn2Click() {
    if (about_ != nullptr)
        about_->ShowModal();
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    default:
        return TForm::HandleMessage(message, wParam, lParam);
    }
}

void TForm1::OnCommand(int id, int code) {
    if (code != BN_CLICKED)
        return;
    switch (id) {
    case IdSpeedButton1:
        SpeedButton1Click();
        break;
    case IdBitBtn1:
        BitBtn1Click();
        break;
    case IdBitBtn2:
        BitBtn2Click();
        break;
    case IdRadioButton1:
    case IdRadioButton2:
    case IdRadioButton3:
    case IdRadioButton4:
    case IdRadioButton5:
    case IdRadioButton6:
        OnRadioClicked(id);
        break;
    default:
        break;
    }
}

// Checks the grade clicked, unless it is disabled ("No-Grade"); Tab goes to the checked one.
void TForm1::OnRadioClicked(int id) {
    if (!::IsWindowEnabled(Item(id)))
        return;
    ::CheckRadioButton(Handle(), IdRadioButton1, IdRadioButton6, id);
    for (HWND button : RadioButton) {
        const bool checked = ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        const LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
        ::SetWindowLongPtrW(button, GWL_STYLE,
                            checked ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP});
    }
}

// The arrow keys move the check among the grades, as in any radio group: Up and Left go up
// the screen, Down and Right go down it. The dialog manager would follow the creation
// order instead (bottom-up here, for the tab order) and move the focus alone.
LRESULT CALLBACK TForm1::GradeProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR form) {
    switch (message) {
    case WM_GETDLGCODE:
        return ::DefSubclassProc(button, message, wParam, lParam) | DLGC_WANTARROWS;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP:
        case VK_LEFT:
            reinterpret_cast<TForm1*>(form)->MoveGrade(button, -1);
            return 0;
        case VK_DOWN:
        case VK_RIGHT:
            reinterpret_cast<TForm1*>(form)->MoveGrade(button, 1);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return ::DefSubclassProc(button, message, wParam, lParam);
}

void TForm1::MoveGrade(HWND from, int step) {
    std::vector<HWND> grades(std::begin(RadioButton), std::end(RadioButton));
    const auto top = [](HWND window) {
        RECT rect{};
        ::GetWindowRect(window, &rect);
        return rect.top;
    };
    std::stable_sort(grades.begin(), grades.end(), [&](HWND a, HWND b) { return top(a) < top(b); });
    const auto at = std::find(grades.begin(), grades.end(), from);
    if (at == grades.end())
        return;
    for (auto i = at - grades.begin() + step;
         i >= 0 && i < static_cast<std::ptrdiff_t>(grades.size()); i += step) {
        if (::IsWindowEnabled(grades[i])) {
            ::SetFocus(grades[i]);
            OnRadioClicked(::GetDlgCtrlID(grades[i]));
            return;
        }
    }
}

// A file dropped on the window counts as confirmed in the dialog.
void TForm1::OnDropFiles(HDROP drop) {
    if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        std::wstring name(::DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(name, error);
        OpenDialog1.FileName = error ? name : full.wstring();
        ::SetWindowTextW(Edit1, OpenDialog1.FileName.c_str());
        EnterChosenFolder(OpenDialog1.FileName);
    }
    ::DragFinish(drop);
}

int RunSorvale(int show) {
    TApplication application;
    int status = 1;
    TApplication::Guard([&] {
        TForm1 form1;
        TForm2 form2(form1.Handle());
        form1.SetAboutWindow(&form2);
        status = application.Run(form1, show);
    });
    return status;
}
