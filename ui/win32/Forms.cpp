#include "Forms.h"

#include "ItemList.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

[[noreturn]] void ThrowLastError(const char* what) {
    throw std::runtime_error(
        sorvale::TrFormat("%s (error %s)", sorvale::Tr(what), std::to_string(::GetLastError())));
}

} // namespace

std::wstring TrWide(const wchar_t* english) {
    const std::string text = sorvale::Utf8FromWide(english);
    return sorvale::WideFromUtf8(sorvale::Tr(text.c_str()));
}

int TextWidth(HWND control, std::wstring_view text, bool accessKeys) {
    const HDC dc = ::GetDC(control);
    const HGDIOBJ previous =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT extent{};
    ::DrawTextW(dc, text.data(), static_cast<int>(text.size()), &extent,
                DT_CALCRECT | DT_SINGLELINE | (accessKeys ? 0 : DT_NOPREFIX));
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return extent.right - extent.left;
}

int ControlNeed(const Window& form, HWND control, std::wstring_view text) {
    wchar_t name[16] = {};
    ::GetClassNameW(control, name, static_cast<int>(std::size(name)));
    if (lstrcmpiW(name, L"BUTTON") != 0)
        return TextWidth(control, text);
    const int text_ = TextWidth(control, text, true);
    switch (::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_GROUPBOX:
        // The title stands in from the frame's left corner, with a gap on either side, and
        // a piece of the frame's top goes on after it.
        return text_ + form.scale(10 + 4);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        // The circle and the gap after it, as the button itself reckons them where it can.
        SIZE ideal{};
        const int drawn = form.scale(13 + 6) + text_;
        if (::SendMessageW(control, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
            return std::max<int>(drawn, ideal.cx);
        return drawn;
    }
    default:
        // A push button's frame and the room inside it.
        return text_ + form.scale(10);
    }
}

namespace {

sorvale::desktop::Place Within(const sorvale::desktop::Place& place,
                               const sorvale::desktop::Place& group) {
    return {place.Left + group.Left, place.Top + group.Top, place.Width, place.Height};
}

void Put(HWND control, const sorvale::desktop::Place& place) {
    ::SetWindowPos(control, nullptr, place.Left, place.Top, place.Width, place.Height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

SIZE PlaceMainWindow(const Window& form, const MainControls& c,
                     const sorvale::desktop::StatusLine& status, std::wstring_view idleText,
                     std::wstring_view busyText, int width) {
    using sorvale::desktop::MainControl;
    sorvale::desktop::MainTexts texts;
    texts.PathLabel = ControlNeed(form, c.PathLabel, WindowText(c.PathLabel));
    texts.ChooseButton = ControlNeed(form, c.ChooseButton, WindowText(c.ChooseButton));
    texts.MakeListButton = std::max(ControlNeed(form, c.MakeListButton, idleText),
                                    ControlNeed(form, c.MakeListButton, busyText));
    texts.AboutButton = ControlNeed(form, c.AboutButton, WindowText(c.AboutButton));
    texts.GradeGroupTitle = ControlNeed(form, c.GradeGroup, WindowText(c.GradeGroup));
    for (std::size_t i = 0; i < c.Grades.size() && i < texts.Grades.size(); ++i)
        texts.Grades[i] = ControlNeed(form, c.Grades[i], WindowText(c.Grades[i]));
    const sorvale::desktop::StatusLines lines = sorvale::desktop::WrapStatus(status);
    const std::wstring first = sorvale::WideFromUtf8(lines.First);
    const std::wstring rest = sorvale::WideFromUtf8(lines.Before + status.Link + status.After);
    if (!status.Empty()) {
        // The link's room for its focus rectangle, on either side.
        const int edges = form.scale(2);
        // Nothing before the list's name (languages that name it first): no first line to
        // break off, and the line is one line as wide as it needs.
        texts.StatusBefore = first.empty() ? 0 : TextWidth(c.StatusLine, first + L" ") + edges;
        texts.StatusRest = TextWidth(c.StatusLine, rest) + edges;
    }
    const sorvale::desktop::MainLayout layout =
        sorvale::desktop::LayOutMainWindow(form.layoutFont(), texts, width);
    Put(c.PathLabel, layout[MainControl::PathLabel]);
    Put(c.PathBox, layout[MainControl::PathBox]);
    Put(c.ChooseButton, layout[MainControl::ChooseButton]);
    Put(c.MakeListButton, layout[MainControl::MakeListButton]);
    Put(c.AboutButton, layout[MainControl::AboutButton]);
    const sorvale::desktop::Place& group = layout[MainControl::GradeGroup];
    Put(c.GradeGroup, group);
    // Windows places the grades within the window, not within their group box.
    for (std::size_t i = 0; i < c.Grades.size() && i < texts.Grades.size(); ++i)
        Put(c.Grades[i],
            Within(layout.Controls[static_cast<std::size_t>(MainControl::FirstGrade) + i], group));
    Put(c.StatusLine, layout.StatusLine);
    std::wstring markup;
    if (!status.Empty() && status.Link.empty())
        markup = sorvale::WideFromUtf8(status.Before + status.After); // no list to open
    else if (!status.Empty())
        markup = (layout.StatusWraps ? first + L"\n" + sorvale::WideFromUtf8(lines.Before)
                                     : sorvale::WideFromUtf8(status.Before)) +
                 L"<a>" + sorvale::WideFromUtf8(status.Link) + L"</a>" +
                 sorvale::WideFromUtf8(status.After);
    if (WindowText(c.StatusLine) != markup)
        ::SetWindowTextW(c.StatusLine, markup.c_str());
    return {layout.MinimumWidth, layout.MinimumHeight};
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// ---------------------------------------------------------------------------------------
// Window

Window::~Window() {
    if (handle_ != nullptr) {
        if (Application::mainWindow_ == handle_)
            Application::mainWindow_ = nullptr;
        // The derived form is gone: no more messages for it.
        ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        ::DestroyWindow(handle_);
    }
}

void Window::create(const FormDefinition& definition, HWND owner) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!::GetClassInfoExW(instance, definition.ClassName, &windowClass)) {
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = ::LoadIconW(instance, L"MAINICON");
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = definition.ClassName;
        if (!::RegisterClassExW(&windowClass))
            ThrowLastError(sorvale::TrMark("Cannot register the window class"));
    }
    definition_ = &definition;
    const bool popup = (definition.Style & WS_POPUP) != 0;
    const int origin = popup ? 0 : CW_USEDEFAULT;
    handle_ = ::CreateWindowExW(definition.ExStyle, definition.ClassName,
                                TrWide(definition.Caption).c_str(),
                                definition.Style, origin, origin, 100, 100, owner, nullptr,
                                instance, this);
    if (handle_ == nullptr)
        ThrowLastError(sorvale::TrMark("Cannot create the window"));
    if (owner == nullptr && Application::mainWindow_ == nullptr)
        Application::mainWindow_ = handle_;
    dpi_ = WindowDpi(handle_);
    for (const ControlDefinition& control : definition.Controls) {
        if (!::CreateWindowExW(control.ExStyle, control.ClassName, TrWide(control.Text).c_str(),
                               WS_CHILD | WS_VISIBLE | control.Style, 0, 0, 0, 0, handle_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.Id)), instance,
                               nullptr))
            ThrowLastError(sorvale::TrMark("Cannot create a control"));
    }
    created_ = true;
    layOut();
    RECT frame{};
    ::GetWindowRect(handle_, &frame);
    setClientSize(frame.left, frame.top, minimum_.cx, minimum_.cy);
}

sorvale::desktop::LayoutFont Window::layoutFont() const {
    TEXTMETRICW metrics{};
    const HDC dc = ::GetDC(handle_);
    const HGDIOBJ previous = ::SelectObject(dc, font_.get());
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(handle_, dc);
    return {sorvale::desktop::FontScale(MessageFontPoints(), dpi_), metrics.tmHeight,
            metrics.tmHeight + metrics.tmExternalLeading};
}

void Window::placeAgain() {
    RECT client{};
    ::GetClientRect(handle_, &client);
    minimum_ = placeControls(client.right);
    growToMinimum();
}

void Window::growToMinimum() {
    RECT client{}, frame{};
    ::GetClientRect(handle_, &client);
    // A form of fixed size (a dialog) is exactly as large as its controls need.
    const bool fixed = (definition_->Style & WS_THICKFRAME) == 0;
    if (fixed ? client.right == minimum_.cx && client.bottom == minimum_.cy
              : client.right >= minimum_.cx && client.bottom >= minimum_.cy)
        return;
    ::GetWindowRect(handle_, &frame);
    setClientSize(frame.left, frame.top,
                  fixed ? minimum_.cx : std::max<int>(client.right, minimum_.cx),
                  fixed ? minimum_.cy : std::max<int>(client.bottom, minimum_.cy));
}

// Sizes the window for a client area of `width` × `height`, at `left`, `top`. The frame is
// worked out for the window's DPI, then checked: where the system draws the frame at
// another size than it said, the window is corrected once.
void Window::setClientSize(int left, int top, int width, int height) {
    const SIZE frame = FrameSize(width, height, definition_->Style, definition_->ExStyle, dpi_);
    ::SetWindowPos(handle_, nullptr, left, top, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    ::GetClientRect(handle_, &client);
    if (client.right != width || client.bottom != height)
        ::SetWindowPos(handle_, nullptr, 0, 0, frame.cx + width - client.right,
                       frame.cy + height - client.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The message font at the form's DPI for every control, then their places for it.
void Window::layOut() {
    const HFONT font = CreateFormFont(dpi_);
    for (const ControlDefinition& control : definition_->Controls)
        ::SendMessageW(item(control.Id), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    font_.reset(font); // the old one is no longer in use
    RECT client{};
    ::GetClientRect(handle_, &client);
    minimum_ = placeControls(client.right);
    scaled();
}

// Moved to a monitor of another DPI: everything in the client area keeps its size in
// inches, and the window takes the place and size the system suggests. That rectangle
// keeps the window where the user put it (across a monitor's edge, say); a size worked out
// here from the client area may differ from it by the frame's rounding and move the window
// back over the edge.
void Window::onDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    layOut();
    ::SetWindowPos(handle_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    growToMinimum(); // a larger font than the system reckoned with
}

bool Window::pressFocusedButton() {
    const HWND focus = ::GetFocus();
    if (focus == nullptr || ::GetParent(focus) != handle_ || !::IsWindowEnabled(focus))
        return false;
    const LRESULT code = ::SendMessageW(focus, WM_GETDLGCODE, 0, 0);
    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) == 0)
        return false;
    ::SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
}

// Keyboard focus comes back to the control that had it when the form was last active.
void Window::onActivate(bool active) {
    if (!active) {
        const HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(handle_, focus))
            focus_ = focus;
        return;
    }
    HWND focus = focus_ != nullptr && ::IsChild(handle_, focus_) ? focus_ : nullptr;
    if (focus == nullptr)
        focus = firstFocus();
    if (focus != nullptr && ::GetFocus() != focus)
        ::SetFocus(focus);
}

HWND Window::firstFocus() const {
    return ::GetNextDlgTabItem(handle_, nullptr, FALSE);
}

void Window::centerOnScreen() {
    const HWND owner = ::GetWindow(handle_, GW_OWNER);
    // Moved to a monitor of another DPI, the form changes its size on the way: then it is
    // centred once more, at its new size.
    for (int pass = 0; pass < 2; ++pass) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!::GetMonitorInfoW(
                ::MonitorFromWindow(owner != nullptr ? owner : handle_, MONITOR_DEFAULTTONEAREST),
                &monitor))
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
        const RECT& work = monitor.rcWork;
        RECT frame{};
        ::GetWindowRect(handle_, &frame);
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        const UINT dpi = dpi_;
        ::SetWindowPos(handle_, nullptr, work.left + (work.right - work.left - width) / 2,
                       work.top + (work.bottom - work.top - height) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (dpi_ == dpi)
            break;
    }
}

void Window::runModal() {
    if (modal_)
        return;
    if (!shown_) {
        shown_ = true;
        centerOnScreen();
    }
    const HWND owner = ::GetWindow(handle_, GW_OWNER);
    if (owner != nullptr)
        ::EnableWindow(owner, FALSE);
    modal_ = true;
    ::ShowWindow(handle_, SW_SHOW);
    if (const HWND first = firstFocus())
        ::SetFocus(first);
    MSG message{};
    bool quit = false;
    while (modal_) {
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        if (!::IsDialogMessageW(handle_, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    modal_ = false;
    // The owner is enabled before this window hides, so that it becomes active again.
    if (owner != nullptr)
        ::EnableWindow(owner, TRUE);
    ::ShowWindow(handle_, SW_HIDE);
    if (owner != nullptr)
        ::SetActiveWindow(owner);
    if (quit)
        ::PostQuitMessage(static_cast<int>(message.wParam));
}

void Window::close() {
    if (modal_)
        modal_ = false;
    else
        ::DestroyWindow(handle_);
}

LRESULT Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        close();
        return 0;
    case WM_ACTIVATE:
        onActivate(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SETFOCUS:
        onActivate(true);
        return 0;
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SETTINGCHANGE:
        // The user chose another text size: the new message font, and room for it.
        if (created_ && (wParam == SPI_SETNONCLIENTMETRICS || wParam == 0)) {
            layOut();
            growToMinimum();
        }
        break;
    case WM_SIZE:
        if (created_ && wParam != SIZE_MINIMIZED)
            minimum_ = placeControls(LOWORD(lParam));
        break;
    case WM_GETMINMAXINFO:
        // A sizeable form is never smaller than its controls need: the window manager is
        // told, so that no drag of its frame makes it smaller.
        if (created_ && definition_ != nullptr && (definition_->Style & WS_THICKFRAME) != 0) {
            // The frame as it is drawn now, which is what the system adds to the client.
            RECT frame{}, client{};
            ::GetWindowRect(handle_, &frame);
            ::GetClientRect(handle_, &client);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize =
                POINT{minimum_.cx + (frame.right - frame.left) - client.right,
                      minimum_.cy + (frame.bottom - frame.top) - client.bottom};
            return 0;
        }
        break;
    case WM_COMMAND:
        // Enter, through the dialog manager: the focused button is pressed.
        if (LOWORD(wParam) == IDOK && lParam == 0 && pressFocusedButton())
            return 0;
        break;
    case WM_DESTROY:
        if (mainForm_)
            ::PostQuitMessage(0);
        break;
    case WM_NCDESTROY:
        if (Application::mainWindow_ == handle_)
            Application::mainWindow_ = nullptr;
        break;
    default:
        break;
    }
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK Window::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        EnableNonClientScaling(window);
    }
    auto* form = reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    bool handled = false;
    Application::guard([&] {
        result = form->handleMessage(message, wParam, lParam);
        handled = true;
    });
    if (message == WM_NCDESTROY)
        form->handle_ = nullptr; // closed: the form has no window any more
    return handled ? result : 0;
}

// ---------------------------------------------------------------------------------------
// Application

Application::Application() {
    // COM for the accessibility service that names controls for screen readers.
    coInitialized_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);
}

Application::~Application() {
    if (coInitialized_)
        ::CoUninitialize();
}

int Application::run(Window& mainForm, int show) {
    mainForm.mainForm_ = true;
    ::ShowWindow(mainForm.handle(), show);
    ::UpdateWindow(mainForm.handle());
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, arrow keys and the buttons' access keys, as in a dialog.
        if (::IsWindow(mainForm.handle()) && ::IsDialogMessageW(mainForm.handle(), &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void Application::handleException() noexcept {
    try {
        showException(sorvale::WideFromUtf8(sorvale::CurrentErrorMessage()));
    } catch (...) {
        showException(TrWide(sorvale::TrMark(L"Not enough memory"))); // not even for the message
    }
}

void Application::showException(const std::wstring& message) noexcept {
    // Not the active window: there is none while the user works in another program.
    HWND owner = mainWindow_;
    if (owner != nullptr && !::IsWindowEnabled(owner)) {
        // A form of ours is shown modally (the About window): the box belongs to it, so
        // that the main form is not enabled again when the box closes.
        const HWND popup = ::GetLastActivePopup(owner);
        if (popup != owner && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup))
            owner = popup;
    }
    ::MessageBoxW(owner, message.c_str(), kTitle, MB_OK | MB_ICONERROR);
}
