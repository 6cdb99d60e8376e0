#include "MainWindow.h"

#include "AboutWindow.h"
#include "Version.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>

namespace {

constexpr int kGroupLeft = 8, kGroupTop = 56; // the radio buttons sit inside the group box

// The main window's form definition.
constexpr ControlDefinition kControls[] = {
    {L"STATIC", MainWindow::IdPathLabel, L"Itemdata", 8, 8, 41, 13, SS_LEFT | SS_NOPREFIX},
    // Read-only: it shows the file Make List reads, which only the dialog, a drop or the
    // command line choose. Its text can still be selected and copied.
    {L"EDIT", MainWindow::IdPathBox, L"", 8, 24, 121, 21,
     WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE},
    {L"BUTTON", MainWindow::IdChooseButton, L"...", 136, 24, 23, 22,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {L"BUTTON", MainWindow::IdMakeListButton, L"Make List", 128, 64, 81, 25,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {L"BUTTON", MainWindow::IdAboutButton, L"About", 128, 96, 81, 25,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {L"BUTTON", MainWindow::IdGradeGroup, L"Select the Grade", kGroupLeft, kGroupTop, 105, 129,
     BS_GROUPBOX | WS_GROUP},
    // The grades in tab order: "No-Grade" first, then from the bottom up.
    {L"BUTTON", MainWindow::IdGradeButtons, L"No-Grade", kGroupLeft + 12, kGroupTop + 19, 80, 17,
     BS_RADIOBUTTON | WS_GROUP | WS_DISABLED},
    {L"BUTTON", MainWindow::IdGradeButtons + 5, L"S-Grade", kGroupLeft + 12, kGroupTop + 103, 80,
     17, BS_RADIOBUTTON},
    {L"BUTTON", MainWindow::IdGradeButtons + 4, L"A-Grade", kGroupLeft + 12, kGroupTop + 86, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", MainWindow::IdGradeButtons + 3, L"B-Grade", kGroupLeft + 12, kGroupTop + 70, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", MainWindow::IdGradeButtons + 2, L"C-Grade", kGroupLeft + 12, kGroupTop + 52, 80, 17,
     BS_RADIOBUTTON},
    {L"BUTTON", MainWindow::IdGradeButtons + 1, L"D-Grade", kGroupLeft + 12, kGroupTop + 34, 80, 17,
     BS_RADIOBUTTON | WS_TABSTOP},
};

// A button for each row of the grade table, and no more.
static_assert(std::count_if(std::begin(kControls), std::end(kControls),
                            [](const ControlDefinition& c) {
                                return c.Id >= MainWindow::IdGradeButtons &&
                                       c.Id <= MainWindow::IdLastGradeButton;
                            }) == std::ssize(sorvale::GradeTable));

constexpr FormDefinition kForm{
    L"MainWindow", L"Sorvale", WS_OVERLAPPEDWINDOW, WS_EX_ACCEPTFILES, 216, 193, kControls};

// The hourglass while a command runs, however it ends.
class WaitCursor {
public:
    WaitCursor() : previous_(::SetCursor(busy())) {}
    static HCURSOR busy() { return ::LoadCursorW(nullptr, IDC_WAIT); }
    ~WaitCursor() { ::SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

} // namespace

MainWindow::MainWindow(AboutWindow* about) : about_(about) {
    create(kForm, nullptr);
    pathLabel = item(IdPathLabel);
    pathBox = item(IdPathBox);
    chooseButton = item(IdChooseButton);
    makeListButton = item(IdMakeListButton);
    aboutButton = item(IdAboutButton);
    gradeGroup = item(IdGradeGroup);
    for (std::size_t i = 0; i < gradeButtons.size(); ++i)
        gradeButtons[i] = item(IdGradeButtons + static_cast<int>(i));
    ::SendMessageW(gradeButtons[sorvale::kDefaultGrade], BM_SETCHECK, BST_CHECKED, 0);
    for (HWND grade : gradeButtons)
        ::SetWindowSubclass(grade, gradeProc, 1, reinterpret_cast<DWORD_PTR>(this));

    nameChooseButton();
    toolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle();
    tool.uId = reinterpret_cast<UINT_PTR>(chooseButton);
    tool.lpszText = const_cast<wchar_t*>(kChooseButtonName);
    ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    scaled();
    centerOnScreen();
}

MainWindow::~MainWindow() {
    // Destroyed with its object (not closed first): its controls still exist here.
    forgetChooseButtonName();
}

// "..." keeps its text; screen readers and the tooltip say what it does. The name is an
// annotation on the button's window, kept by the system's accessibility service. Without
// it, screen readers say "..."; the tooltip still tells what the button does.
void MainWindow::nameChooseButton() {
    if (accessibilityService) {
        *accessibility_.put() = accessibilityService();
    } else if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IAccPropServices, accessibility_.put()))) {
        accessibility_.reset();
    }
    if (accessibility_ &&
        FAILED(accessibility_->SetHwndPropStr(chooseButton, static_cast<DWORD>(OBJID_CLIENT),
                                              CHILDID_SELF, PROPID_ACC_NAME, kChooseButtonName)))
        accessibility_.reset();
}

// The service keeps the name by the button's window handle, which Windows gives to another
// window once this one is gone: it is taken back before.
void MainWindow::forgetChooseButtonName() noexcept {
    if (!accessibility_)
        return;
    MSAAPROPID name = PROPID_ACC_NAME;
    const HRESULT cleared = accessibility_->ClearHwndProps(
        chooseButton, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
    if (FAILED(cleared))
        ::OutputDebugStringW(L"Sorvale: the accessible name of \"...\" could not be cleared\n");
    accessibility_.reset();
}

void MainWindow::scaled() {
    followRightEdge();
    if (toolTip == nullptr)
        return;
    const HFONT font = CreateToolTipFont(dpi());
    ::SendMessageW(toolTip, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    toolTipFont_.reset(font); // the old one is no longer in use
}

void MainWindow::choose(const std::filesystem::path& file) {
    chosen_ = sorvale::desktop::ChosenFile(file);
    openDialog.fileName = chosen_.wstring();
    ::SetWindowTextW(pathBox, openDialog.fileName.c_str());
    // The end of a long path shows, where the file's name is.
    const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(pathBox));
    ::SendMessageW(pathBox, EM_SETSEL, end, static_cast<LPARAM>(end));
    ::SendMessageW(pathBox, EM_SCROLLCARET, 0, 0);
}

void MainWindow::chooseFile() {
    if (openDialog.show(handle()))
        choose(openDialog.fileName);
}

std::vector<sorvale::desktop::GradeButton> MainWindow::buttonStates() const {
    std::vector<sorvale::desktop::GradeButton> buttons;
    for (HWND button : gradeButtons)
        buttons.push_back({sorvale::Utf8FromWide(WindowText(button)),
                           ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED,
                           ::IsWindowEnabled(button) != FALSE});
    return buttons;
}

void MainWindow::makeList() {
    if (running_)
        return; // pressed again while the list is made
    running_ = true;
    sorvale::desktop::MadeList made;
    try {
        const WaitCursor wait;
        made = sorvale::desktop::MakeList(chosen_, buttonStates(), repaintOnly);
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
    using Notice = sorvale::desktop::Notice;
    const std::wstring text = sorvale::WideFromUtf8(made.Shown.Text);
    if (made.Shown.What == Notice::Kind::Message)
        ShowMessage(handle(), text);
    else if (made.Shown.What == Notice::Kind::Warning)
        ShowWarning(handle(), text);
    else if (made.Shown.What == Notice::Kind::Error)
        Application::showException(text);
}

// The list is made on this thread; now and then the windows repaint from here, which also
// tells Windows that the program still responds. Keys, clicks, taps and pen strokes
// meanwhile are dropped, not kept for later: a second press of Make List must not make the
// list again. (Alt+F4 and the close box are keys and clicks too; a close posted by another
// program waits in the queue and closes the window when the list is written.)
void MainWindow::repaintOnly() {
    // Touch and pen input, from Windows 8 on: the window's default handling would turn a
    // tap into a click.
    constexpr UINT kPointerFirst = 0x0240; // WM_TOUCH, then the WM_NCPOINTER* and WM_POINTER*
    constexpr UINT kPointerLast = 0x024F;  // WM_POINTERHWHEEL
    MSG message{};
    while (::PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&message, nullptr, kPointerFirst, kPointerLast, PM_REMOVE)) {
    }
    while (::PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
    while (::PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        ::DispatchMessageW(&message);
}

void MainWindow::showAbout() {
    if (about_ != nullptr)
        about_->runModal();
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            break; // Enter: the form presses the focused button
        onCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_DROPFILES:
        onDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_SIZE:
        followRightEdge();
        break;
    case WM_DESTROY:
        forgetChooseButtonName();
        break;
    case WM_SETCURSOR:
        if (running_) {
            ::SetCursor(WaitCursor::busy());
            return TRUE;
        }
        break;
    default:
        break;
    }
    return Window::handleMessage(message, wParam, lParam);
}

void MainWindow::onCommand(int id, int code) {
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
            onRadioClicked(id);
        break;
    }
}

// Checks the grade clicked, unless it is disabled ("No-Grade"); Tab goes to the checked one.
void MainWindow::onRadioClicked(int id) {
    if (!::IsWindowEnabled(item(id)))
        return;
    ::CheckRadioButton(handle(), IdGradeButtons, IdLastGradeButton, id);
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
LRESULT CALLBACK MainWindow::gradeProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR form) {
    switch (message) {
    case WM_GETDLGCODE:
        return ::DefSubclassProc(button, message, wParam, lParam) | DLGC_WANTARROWS;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP:
        case VK_LEFT:
            reinterpret_cast<MainWindow*>(form)->moveGrade(button, -1);
            return 0;
        case VK_DOWN:
        case VK_RIGHT:
            reinterpret_cast<MainWindow*>(form)->moveGrade(button, 1);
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

void MainWindow::moveGrade(HWND from, int step) {
    const auto at = std::find(std::begin(gradeButtons), std::end(gradeButtons), from);
    const auto to =
        sorvale::desktop::GradeAfter(buttonStates(), at - std::begin(gradeButtons), step);
    if (!to)
        return;
    ::SetFocus(gradeButtons[*to]);
    onRadioClicked(IdGradeButtons + static_cast<int>(*to));
}

// A file dropped on the window counts as confirmed in the dialog.
void MainWindow::onDropFiles(HDROP drop) {
    if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        std::wstring name(::DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
        choose(name);
    }
    ::DragFinish(drop);
}

void MainWindow::followRightEdge() {
    RECT client{};
    ::GetClientRect(handle(), &client);
    const int wider = std::max(0, static_cast<int>(client.right) - scale(kForm.ClientWidth));
    for (const ControlDefinition& control : kControls) {
        const bool grows = control.Id == IdPathBox;
        const bool follows = control.Id == IdChooseButton || control.Id == IdMakeListButton ||
                             control.Id == IdAboutButton;
        if (grows || follows)
            ::SetWindowPos(item(control.Id), nullptr, scale(control.Left) + (follows ? wider : 0),
                           scale(control.Top), scale(control.Width) + (grows ? wider : 0),
                           scale(control.Height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

std::vector<std::filesystem::path> StartArguments(const wchar_t* commandLine) {
    std::vector<std::filesystem::path> arguments;
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(commandLine, &count);
    if (words == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.emplace_back(words[i]);
    ::LocalFree(words);
    return arguments;
}

sorvale::desktop::StartRequest
ParseStartArguments(std::span<const std::filesystem::path> arguments) {
    return sorvale::desktop::ParseStartArguments(arguments, "sorvale", SORVALE_VERSION);
}

std::optional<int> AnswerWithoutStarting(const sorvale::desktop::StartRequest& request) {
    using Kind = sorvale::desktop::StartRequest::Kind;
    if (request.What == Kind::Start)
        return std::nullopt;
    std::string text = request.Text;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::wstring wide;
    for (const wchar_t c : sorvale::WideFromUtf8(text)) {
        if (c == L'\n')
            wide += L'\r';
        wide += c;
    }
    const bool error = request.What == Kind::UsageError;
    ::MessageBoxW(nullptr, wide.c_str(), Application::kTitle,
                  MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
    return error ? 2 : 0;
}

int RunSorvale(std::span<const std::filesystem::path> arguments, int show) {
    Application application;
    int status = 1;
    Application::guard([&] {
        const sorvale::desktop::StartRequest start = ParseStartArguments(arguments);
        if (const std::optional<int> answered = AnswerWithoutStarting(start)) {
            status = *answered;
            return;
        }
        MainWindow mainWindow;
        AboutWindow aboutWindow(mainWindow.handle());
        mainWindow.setAboutWindow(&aboutWindow);
        if (!start.File.empty())
            mainWindow.choose(start.File);
        status = application.run(mainWindow, show);
    });
    return status;
}
