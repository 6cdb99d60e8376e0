#include "MainWindow.h"

#include "AboutWindow.h"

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
    {L"STATIC", MainWindow::IdPathLabel, L"Itemdata", 8, 8, 41, 13, SS_LEFT | SS_NOPREFIX},
    {L"EDIT", MainWindow::IdPathBox, L"", 8, 24, 121, 21, WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
     WS_EX_CLIENTEDGE},
    {L"BUTTON", MainWindow::IdChooseButton, L"...", 136, 24, 23, 22, BS_PUSHBUTTON | WS_GROUP},
    {L"BUTTON", MainWindow::IdMakeListButton, L"Make List", 128, 64, 81, 25,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {L"BUTTON", MainWindow::IdAboutButton, L"About", 128, 96, 81, 25,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {L"BUTTON", MainWindow::IdGradeGroup, L"Select the Grade", kGroupLeft, kGroupTop, 105, 129,
     BS_GROUPBOX | WS_GROUP},
    // The grades in tab order: "No-Grade" first, then from the bottom up.
    {L"BUTTON", MainWindow::IdGradeButtons, L"No-Grade", kGroupLeft + 12, kGroupTop + 19, 80, 17,
     BS_RADIOBUTTON | WS_GROUP | WS_DISABLED},
    {L"BUTTON", MainWindow::IdGradeButtons + 5, L"S-Grade", kGroupLeft + 12, kGroupTop + 103, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", MainWindow::IdGradeButtons + 4, L"A-Grade", kGroupLeft + 12, kGroupTop + 86, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", MainWindow::IdGradeButtons + 3, L"B-Grade", kGroupLeft + 12, kGroupTop + 70, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", MainWindow::IdGradeButtons + 2, L"C-Grade", kGroupLeft + 12, kGroupTop + 52, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", MainWindow::IdGradeButtons + 1, L"D-Grade", kGroupLeft + 12, kGroupTop + 34, 80, 17,
     BS_RADIOBUTTON | WS_TABSTOP},
};

constexpr FormDefinition kForm{L"MainWindow", L"Sorvale", WS_OVERLAPPEDWINDOW, WS_EX_ACCEPTFILES, 216,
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

MainWindow::MainWindow(AboutWindow* about) : about_(about) {
    CreateForm(kForm, nullptr);
    pathLabel = Item(IdPathLabel);
    pathBox = Item(IdPathBox);
    chooseButton = Item(IdChooseButton);
    makeListButton = Item(IdMakeListButton);
    aboutButton = Item(IdAboutButton);
    gradeGroup = Item(IdGradeGroup);
    for (int i = 0; i < 6; ++i)
        gradeButtons[i] = Item(IdGradeButtons + i);
    ::SendMessageW(gradeButtons[1], BM_SETCHECK, BST_CHECKED, 0);
    ::SetWindowSubclass(chooseButton, SpeedButtonProc, 1, 0);
    for (HWND grade : gradeButtons)
        ::SetWindowSubclass(grade, GradeProc, 1, reinterpret_cast<DWORD_PTR>(this));
    CenterOnScreen();
}

void MainWindow::chooseFile() {
    if (openDialog.Execute(Handle()))
        ::SetWindowTextW(pathBox, openDialog.FileName.c_str());
}

std::vector<sorvale::desktop::GradeButton> MainWindow::GradeButtons() const {
    std::vector<sorvale::desktop::GradeButton> buttons;
    for (HWND button : gradeButtons)
        buttons.push_back({sorvale::Utf8FromWide(WindowText(button)),
                           ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED,
                           ::IsWindowEnabled(button) != FALSE});
    return buttons;
}

void MainWindow::makeList() {
    // The file confirmed in the dialog, not whatever the path box holds.
    sorvale::desktop::MadeList made;
    {
        const WaitCursor wait;
        made = sorvale::desktop::MakeList(std::filesystem::path(openDialog.FileName),
                                          GradeButtons());
    }
    if (made.Result == sorvale::desktop::MadeList::Outcome::NoFileChosen)
        ShowMessage(Handle(), sorvale::WideFromUtf8(sorvale::desktop::kSelectTheFile));
}

void MainWindow::showAbout() {
    if (about_ != nullptr)
        about_->ShowModal();
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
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

void MainWindow::OnCommand(int id, int code) {
    if (code != BN_CLICKED)
        return;
    switch (id) {
    case IdChooseButton:
        chooseFile();
        break;
    case IdMakeListButton:
        makeList();
        break;
    case IdAboutButton:
        showAbout();
        break;
    default:
        if (id >= IdGradeButtons && id <= IdLastGradeButton)
            OnRadioClicked(id);
        break;
    }
}

// Checks the grade clicked, unless it is disabled ("No-Grade"); Tab goes to the checked one.
void MainWindow::OnRadioClicked(int id) {
    if (!::IsWindowEnabled(Item(id)))
        return;
    ::CheckRadioButton(Handle(), IdGradeButtons, IdLastGradeButton, id);
    for (HWND button : gradeButtons) {
        const bool checked = ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        const LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
        ::SetWindowLongPtrW(button, GWL_STYLE,
                            checked ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP});
    }
}

// The arrow keys move the check among the grades, as in any radio group: Up and Left go up
// the screen, Down and Right go down it. The dialog manager would follow the creation
// order instead (bottom-up here, for the tab order) and move the focus alone.
LRESULT CALLBACK MainWindow::GradeProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR form) {
    switch (message) {
    case WM_GETDLGCODE:
        return ::DefSubclassProc(button, message, wParam, lParam) | DLGC_WANTARROWS;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP:
        case VK_LEFT:
            reinterpret_cast<MainWindow*>(form)->MoveGrade(button, -1);
            return 0;
        case VK_DOWN:
        case VK_RIGHT:
            reinterpret_cast<MainWindow*>(form)->MoveGrade(button, 1);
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

void MainWindow::MoveGrade(HWND from, int step) {
    const auto at = std::find(std::begin(gradeButtons), std::end(gradeButtons), from);
    const auto to =
        sorvale::desktop::GradeAfter(GradeButtons(), at - std::begin(gradeButtons), step);
    if (!to)
        return;
    ::SetFocus(gradeButtons[*to]);
    OnRadioClicked(IdGradeButtons + static_cast<int>(*to));
}

// A file dropped on the window counts as confirmed in the dialog.
void MainWindow::OnDropFiles(HDROP drop) {
    if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        std::wstring name(::DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
        openDialog.FileName = sorvale::desktop::ChosenFile(name).wstring();
        ::SetWindowTextW(pathBox, openDialog.FileName.c_str());
    }
    ::DragFinish(drop);
}

int RunSorvale(int show) {
    TApplication application;
    int status = 1;
    TApplication::Guard([&] {
        MainWindow mainWindow;
        AboutWindow aboutWindow(mainWindow.Handle());
        mainWindow.SetAboutWindow(&aboutWindow);
        status = application.Run(mainWindow, show);
    });
    return status;
}
