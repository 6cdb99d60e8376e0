#include "MainWindow.h"

#include "AboutWindow.h"
#include "Shortcuts.h"
#include "Notices.h"
#include "Version.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <vector>

namespace {

constexpr const wchar_t* kMakeList = sorvale::TrMark(L"&Make List");
// Windows 8 and later: screen readers read out a control that says it changed this way.
constexpr DWORD kLiveRegionChanged = 0x8019; // EVENT_OBJECT_LIVEREGIONCHANGED

// The main window's controls, in creation order (which is tab order); the desktop's layout
// places them. The grades' rows are the grade table's, with its captions.
const FormDefinition& Form() {
    static const std::vector<std::wstring> captions = [] {
        std::vector<std::wstring> words;
        for (const sorvale::GradeOption& grade : sorvale::GradeTable)
            words.push_back(sorvale::WideFromUtf8(grade.Caption));
        return words;
    }();
    static const std::vector<ControlDefinition> controls = [] {
        std::vector<ControlDefinition> rows = {
            {L"STATIC", MainWindow::IdPathLabel, sorvale::TrMark(L"Itemdata"), SS_LEFT | SS_NOPREFIX},
            // Read-only: it shows the file Make List reads, which only the dialog, a drop or
            // the command line choose. Its text can still be selected and copied.
            {L"EDIT", MainWindow::IdPathBox, L"",
             WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE},
            {L"BUTTON", MainWindow::IdChooseButton, L"...",
             BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP | WS_GROUP},
            // Make List is the default button: Enter anywhere but on another button presses it.
            {L"BUTTON", MainWindow::IdMakeListButton, kMakeList,
             BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
            {L"BUTTON", MainWindow::IdAboutButton, sorvale::TrMark(L"&About"),
             BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP | WS_GROUP},
            {L"BUTTON", MainWindow::IdGradeGroup, sorvale::TrMark(L"Select the Grade"),
             BS_GROUPBOX | WS_GROUP},
        };
        // The grades in tab order: "No-Grade" first, then from the bottom up; Tab reaches
        // the checked one.
        const std::size_t count = sorvale::GradeTable.size();
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = n == 0 ? 0 : count - n;
            DWORD style = BS_RADIOBUTTON;
            if (n == 0)
                style |= WS_GROUP;
            if (i == sorvale::kNoGrade)
                style |= WS_DISABLED;
            if (i == sorvale::kDefaultGrade)
                style |= WS_TABSTOP;
            rows.push_back({L"BUTTON", MainWindow::IdGradeButtons + static_cast<int>(i),
                            captions[i].c_str(), style});
        }
        // Shown once a list is written; its link opens the list's folder.
        rows.push_back({L"SysLink", MainWindow::IdStatusLine, L"", WS_TABSTOP | WS_GROUP});
        return rows;
    }();
    static const FormDefinition form{L"MainWindow", L"Sorvale", WS_OVERLAPPEDWINDOW,
                                     WS_EX_ACCEPTFILES, controls};
    return form;
}

} // namespace

MainWindow::MainWindow(Services& services, AboutWindow* about)
    : openDialog(services), services_(services), about_(about) {
    create(Form(), nullptr);
    pathLabel = item(IdPathLabel);
    pathBox = item(IdPathBox);
    chooseButton = item(IdChooseButton);
    makeListButton = item(IdMakeListButton);
    aboutButton = item(IdAboutButton);
    gradeGroup = item(IdGradeGroup);
    statusLine = item(IdStatusLine);
    ::ShowWindow(statusLine, SW_HIDE); // until a run says something
    statusLineLive_.give(statusLine);
    for (std::size_t i = 0; i < gradeButtons.size(); ++i)
        gradeButtons[i] = item(IdGradeButtons + static_cast<int>(i));
    ::SendMessageW(gradeButtons[sorvale::kDefaultGrade], BM_SETCHECK, BST_CHECKED, 0);
    for (HWND grade : gradeButtons)
        ::SetWindowSubclass(grade, gradeProc, 1, reinterpret_cast<DWORD_PTR>(this));

    // "..." keeps its text; screen readers and the tooltip say what it does.
    static const std::wstring chooseName = TrWide(kChooseButtonName);
    chooseButtonName_.give(chooseButton, chooseName.c_str());
    toolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle();
    tool.uId = reinterpret_cast<UINT_PTR>(chooseButton);
    tool.lpszText = const_cast<wchar_t*>(chooseName.c_str());
    ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.uId = reinterpret_cast<UINT_PTR>(statusLine);
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    scaled();
    centerOnScreen();
}

MainWindow::~MainWindow() {
    // Destroyed with its object (not closed first): its controls still exist here.
    chooseButtonName_.takeBack();
    statusLineLive_.takeBack();
    statusName_.takeBack();
}

SIZE MainWindow::placeControls(int width) {
    std::array<HWND, sorvale::GradeTable.size()> grades{}; // from the start, before the fields
    for (std::size_t i = 0; i < grades.size(); ++i)
        grades[i] = item(IdGradeButtons + static_cast<int>(i));
    return PlaceMainWindow(
        *this,
        {item(IdPathLabel), item(IdPathBox), item(IdChooseButton), item(IdMakeListButton),
         item(IdAboutButton), item(IdGradeGroup), grades, item(IdStatusLine)},
        status_, TrWide(kMakeList), sorvale::WideFromUtf8(sorvale::Tr(sorvale::desktop::kCancel)), width);
}

void MainWindow::scaled() {
    if (toolTip == nullptr)
        return;
    const HFONT font = CreateToolTipFont(dpi());
    ::SendMessageW(toolTip, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    toolTipFont_.reset(font); // the old one is no longer in use
}

void MainWindow::choose(const std::filesystem::path& file) {
    if (run_.On(sorvale::desktop::WindowEvent::Change) != sorvale::desktop::Response::Go)
        return;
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

void MainWindow::onMakeListPressed() {
    if (run_.On(sorvale::desktop::WindowEvent::MakeList) == sorvale::desktop::Response::Go)
        runMakeList();
}

void MainWindow::runMakeList() {
    const std::optional<sorvale::desktop::MakeListResult> made = run_.Run(chosen_, buttonStates());
    if (!made)
        return; // a run is under way
    if (handle() == nullptr) {
        // Destroyed during the run: the message loop ends, now or when it next looks.
        if (const std::optional<int> quit = run_.QuitAfterRun())
            ::PostQuitMessage(*quit);
        return;
    }
    // A press held on Cancel does not become a click on Make List.
    if (::GetCapture() == makeListButton)
        ::ReleaseCapture();
    ::SendMessageW(makeListButton, BM_SETSTATE, FALSE, 0);
    if (const std::optional<int> quit = run_.QuitAfterRun()) {
        ::PostQuitMessage(*quit); // taken from the queue during the run
        return;
    }
    if (run_.CloseAfterRun()) {
        close();
        return;
    }
    if (made->Result == sorvale::desktop::MakeListResult::Outcome::Written)
        statusList_ = made->ListFile;
    ShowNotice(handle(), made->Shown);
}

void MainWindow::Show(const sorvale::desktop::RunView& view) {
    if (handle() == nullptr)
        return; // destroyed during the run
    const bool running = view.SaysCancel;
    if (running != busyShown_) {
        if (running) {
            focusBeforeRun_ = ::GetFocus();
            ::SetFocus(makeListButton); // Space and Enter on it, or Esc anywhere, cancel
        }
        ::SetWindowTextW(makeListButton,
                         running
                             ? sorvale::WideFromUtf8(sorvale::Tr(sorvale::desktop::kCancel)).c_str()
                             : TrWide(kMakeList).c_str());
        for (const HWND control : {pathBox, chooseButton, aboutButton, gradeGroup})
            ::EnableWindow(control, view.OthersEnabled);
        // "No-Grade" stays disabled.
        for (std::size_t i = 0; i < gradeButtons.size(); ++i) {
            if (running)
                gradeEnabled_[i] = ::IsWindowEnabled(gradeButtons[i]) != FALSE;
            ::EnableWindow(gradeButtons[i], view.OthersEnabled && gradeEnabled_[i]);
        }
        // The shell shows whether something can be dropped here.
        ::DragAcceptFiles(handle(), view.AcceptsDrops);
        if (!running && focusBeforeRun_ != nullptr && ::IsChild(handle(), focusBeforeRun_) &&
            ::IsWindowEnabled(focusBeforeRun_) && ::IsWindowVisible(focusBeforeRun_))
            ::SetFocus(focusBeforeRun_);
        busyShown_ = running;
        POINT at{};
        RECT frame{};
        if (::GetCursorPos(&at) && ::GetWindowRect(handle(), &frame) && ::PtInRect(&frame, at))
            setCursorFor(::WindowFromPoint(at));
    }
    // The taskbar button shows how far the run is, and nothing once it is over.
    if (view.Read && !taskbar_) {
        if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ITaskbarList3, taskbar_.put())) ||
            FAILED(taskbar_->HrInit()))
            taskbar_.reset();
    }
    if (taskbar_) {
        if (!view.Read) {
            taskbar_->SetProgressState(handle(), TBPF_NOPROGRESS);
        } else if (view.Size == 0) {
            taskbar_->SetProgressState(handle(), TBPF_INDETERMINATE);
        } else {
            taskbar_->SetProgressState(handle(), TBPF_NORMAL);
            taskbar_->SetProgressValue(handle(), *view.Read, view.Size);
        }
    }
    showStatus(view.Status, view.Tell);
}

void MainWindow::setCursorFor(HWND under) const {
    const bool busy = run_.View().Busy && under != makeListButton;
    ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void MainWindow::showStatus(const sorvale::desktop::StatusLine& status, bool tell) {
    if (status.Empty() && !::IsWindowVisible(statusLine))
        return;
    status_ = status;
    placeAgain(); // its text, on two lines where one is too narrow
    // The tooltip holds the whole line, however it is broken.
    const std::wstring whole = sorvale::WideFromUtf8(status.Text());
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = handle();
    tool.uId = reinterpret_cast<UINT_PTR>(statusLine);
    tool.lpszText = const_cast<wchar_t*>(whole.c_str());
    ::SendMessageW(toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::ShowWindow(statusLine, status.Empty() ? SW_HIDE : SW_SHOWNA);
    if (status.Empty()) {
        statusName_.takeBack();
        return;
    }
    statusName_.give(statusLine, whole.c_str()); // whole, however the line is broken
    if (!tell)
        return;
    // Read out once each time a run ends, the same words again included: its name is its
    // text, and it is a live region.
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, statusLine, OBJID_CLIENT, CHILDID_SELF);
    ::NotifyWinEvent(kLiveRegionChanged, statusLine, OBJID_CLIENT, CHILDID_SELF);
}

// Explorer, on the list's folder with the list selected.
void MainWindow::openListFolder() const {
    if (!services_.openFolder(statusList_))
        ShowNotice(handle(), {sorvale::desktop::Notice::Kind::Error,
                              sorvale::desktop::FolderNotOpened(
                                  sorvale::DisplayName(statusList_.parent_path()))});
}

// The list is made on this thread; now and then the windows repaint from here, which also
// tells Windows that the program still responds. The window stays a window: its frame is
// served, so it can be moved, sized, minimised and restored, and Alt+Space opens its system
// menu. Cancel (clicked, or Space and Enter on it) and Esc go to the run; Alt+F4, the close
// box, the taskbar's close and a close posted or sent by another program close it. Every
// other key, click, tap, pen stroke or drop meanwhile is dropped, not kept for later: a second
// press of a button must not act after the run. The end of the message loop, which these
// filters take from the queue too, goes to the run, which puts it back after.
void MainWindow::Serve() {
    // Touch and pen input, from Windows 8 on: the window's default handling would turn a
    // tap into a click.
    constexpr UINT kPointerFirst = 0x0240; // WM_TOUCH, then the WM_NCPOINTER* and WM_POINTER*
    constexpr UINT kPointerLast = 0x024F;  // WM_POINTERHWHEEL
    using sorvale::desktop::WindowEvent;
    MSG message{};
    const auto take = [&](HWND window, UINT first, UINT last) {
        if (!::PeekMessageW(&message, window, first, last, PM_REMOVE))
            return false;
        if (message.message == WM_QUIT)
            run_.On(WindowEvent::Quit, static_cast<int>(message.wParam));
        return true;
    };
    const auto forCancel = [&] { return message.hwnd == makeListButton; };
    const auto forFrame = [&] { return handle() != nullptr && message.hwnd == handle(); };
    while (take(nullptr, WM_KEYFIRST, WM_KEYLAST)) {
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE)
            run_.On(WindowEvent::Escape);
        else if (message.message == WM_KEYDOWN && forCancel() &&
                 (message.wParam == VK_SPACE || message.wParam == VK_RETURN))
            run_.On(WindowEvent::MakeList);
        else if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4)
            run_.On(WindowEvent::Close);
        else if ((message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP ||
                  message.message == WM_SYSCHAR) &&
                 (message.wParam == VK_SPACE || message.wParam == L' ') && handle() != nullptr) {
            // Alt+Space: the system menu, whatever control has the focus.
            message.hwnd = handle();
            ::DispatchMessageW(&message);
        }
    }
    while (take(nullptr, kPointerFirst, kPointerLast)) {
        if (message.message != WM_QUIT && forCancel())
            ::DispatchMessageW(&message);
    }
    while (take(nullptr, WM_MOUSEFIRST, WM_MOUSELAST)) {
        if (message.message != WM_QUIT && forCancel())
            ::DispatchMessageW(&message); // Cancel is a button like any other
    }
    // The frame: the caption, the borders, minimise, maximise and restore work as ever. The
    // close box closes as it is pressed.
    while (take(nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK)) {
        if (message.message == WM_NCLBUTTONDOWN && message.wParam == HTCLOSE)
            run_.On(WindowEvent::Close);
        else if (message.message != WM_QUIT && forFrame())
            ::DispatchMessageW(&message);
    }
    while (take(nullptr, WM_DROPFILES, WM_DROPFILES)) {
        if (message.message == WM_DROPFILES)
            ::DragFinish(reinterpret_cast<HDROP>(message.wParam));
    }
    // Posted closes and system commands (the taskbar's, a window manager's close box),
    // which the window judges as when they are sent.
    for (const UINT kind : {UINT{WM_CLOSE}, UINT{WM_SYSCOMMAND}}) {
        while (handle() != nullptr && take(handle(), kind, kind)) {
            if (message.message == kind)
                ::DispatchMessageW(&message);
        }
    }
    while (take(nullptr, WM_PAINT, WM_PAINT)) {
        if (message.message == WM_PAINT)
            ::DispatchMessageW(&message);
    }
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
    case DM_GETDEFID: {
        // The dialog manager asks on Enter: the focused push button or link, else Make List.
        const HWND focus = ::GetFocus();
        int id = IdMakeListButton;
        if (focus == statusLine)
            id = IdStatusLine;
        else if (focus != nullptr && ::GetParent(focus) == handle() &&
                 (::SendMessageW(focus, WM_GETDLGCODE, 0, 0) &
                  (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0)
            id = ::GetDlgCtrlID(focus);
        return MAKELRESULT(id, DC_HASDEFID);
    }
    case WM_NOTIFY:
        return onNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_DROPFILES:
        onDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_CLOSE:
        // During a run, once it has stopped.
        if (run_.On(sorvale::desktop::WindowEvent::Close) != sorvale::desktop::Response::Go)
            return 0;
        break;
    case WM_SYSCOMMAND:
        // The close box, Alt+F4, the taskbar's close; moving, sizing, minimising and
        // restoring go on during a run.
        if ((wParam & 0xFFF0) == SC_CLOSE &&
            run_.On(sorvale::desktop::WindowEvent::Close) != sorvale::desktop::Response::Go)
            return 0;
        break;
    case WM_QUERYENDSESSION:
        // The session may end: a run stops now, so that it has stopped when it ends.
        run_.On(sorvale::desktop::WindowEvent::EndSession);
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != FALSE &&
            run_.On(sorvale::desktop::WindowEvent::EndSession) == sorvale::desktop::Response::Go)
            close(); // and with it the message loop
        return 0;
    case WM_DESTROY:
        if (running())
            run_.On(sorvale::desktop::WindowEvent::Close); // nothing is written for a window gone
        chooseButtonName_.takeBack();
        statusLineLive_.takeBack();
        statusName_.takeBack();
        break;
    case WM_SETCURSOR:
        if (run_.View().Busy) {
            setCursorFor(reinterpret_cast<HWND>(wParam));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return Window::handleMessage(message, wParam, lParam);
}

void MainWindow::onCommand(int id, int code) {
    // The focused push button looks like the default one, which Enter presses; elsewhere
    // Make List does, as in any dialog.
    if ((code == BN_SETFOCUS || code == BN_KILLFOCUS) &&
        (id == IdChooseButton || id == IdAboutButton)) {
        const bool focused = code == BN_SETFOCUS;
        ::SendMessageW(item(id), BM_SETSTYLE, focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        ::SendMessageW(makeListButton, BM_SETSTYLE, focused ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON,
                       TRUE);
        return;
    }
    // During a run only Cancel acts, whatever presses the others (an assistive technology,
    // another program): the run's controller says.
    if (code != BN_CLICKED)
        return;
    using sorvale::desktop::Response;
    using sorvale::desktop::WindowEvent;
    switch (id) {
    case IdChooseButton:
        if (run_.On(WindowEvent::Choose) == Response::Go)
            chooseFile();
        break;
    case IdMakeListButton:
        onMakeListPressed();
        break;
    case IdAboutButton:
        if (run_.On(WindowEvent::About) == Response::Go)
            showAbout();
        break;
    case IdStatusLine:
        openListFolder();
        break;
    default:
        if (id >= IdGradeButtons && id <= IdLastGradeButton)
            onRadioClicked(id);
        break;
    }
}

// The status line's link, clicked or given Enter.
LRESULT MainWindow::onNotify(const NMHDR& header) {
    if (header.hwndFrom == statusLine && (header.code == NM_CLICK || header.code == NM_RETURN))
        Application::guard([this] { openListFolder(); });
    return 0;
}

// Checks the grade clicked, unless it is disabled ("No-Grade"); Tab goes to the checked one.
void MainWindow::onRadioClicked(int id) {
    if (!::IsWindowEnabled(item(id)))
        return;
    if (::SendMessageW(item(id), BM_GETCHECK, 0, 0) != BST_CHECKED &&
        run_.On(sorvale::desktop::WindowEvent::Change) != sorvale::desktop::Response::Go)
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
    if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1 &&
        run_.On(sorvale::desktop::WindowEvent::Drop) == sorvale::desktop::Response::Go) {
        std::wstring name(::DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
        ChooseFollowingShortcut(*this, name);
    }
    ::DragFinish(drop);
}

std::vector<std::filesystem::path> StartArguments(const wchar_t* commandLine) {
    std::vector<std::filesystem::path> arguments;
    int count = 0;
    const UniqueLocal<wchar_t**> words(::CommandLineToArgvW(commandLine, &count));
    for (int i = 1; words && i < count; ++i)
        arguments.emplace_back(words.get()[i]);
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
            ChooseFollowingShortcut(mainWindow, start.File);
        status = application.run(mainWindow, show);
    });
    return status;
}
