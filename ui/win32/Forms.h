// The little window library the two forms stand on: the application object (message loop
// and error box), and a form made of Windows' own controls in the system's message font at
// the DPI of the monitor it is on, placed by the desktop's layout for that font and the
// controls' texts.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Layout.h"
#include "MakeListCommand.h"
#include "Owners.h"
#include "Scaling.h"
#include "Texts.h"

#include <span>
#include <string>
#include <string_view>

// A window's text.
std::wstring WindowText(HWND window);

// `english`, a text marked with TrMark, in the user's language.
std::wstring TrWide(const wchar_t* english);

// One control of a form: its window class, identifier, text and window styles beyond
// WS_CHILD | WS_VISIBLE. Its place comes from the form's layout.
struct ControlDefinition {
    const wchar_t* ClassName;
    int Id;
    const wchar_t* Text;
    DWORD Style;
    DWORD ExStyle = 0;
};

// A form's window settings; its controls in creation order, which is also the tab order.
struct FormDefinition {
    const wchar_t* ClassName;
    const wchar_t* Caption;
    DWORD Style;
    DWORD ExStyle;
    std::span<const ControlDefinition> Controls;
};

// What a text needs in `control`'s own font: its width in pixels, drawn as the control
// draws it (an & underlines the next letter where the control takes access keys).
int TextWidth(HWND control, std::wstring_view text, bool accessKeys = false);
// The width a control needs to show its whole text with what it draws beside it: a push
// button's frame, a radio button's circle, a group box's frame around its title.
int ControlNeed(const class Window& form, HWND control, std::wstring_view text);

// The main window's controls, for its layout.
struct MainControls {
    HWND PathLabel, PathBox, ChooseButton, MakeListButton, AboutButton, GradeGroup;
    std::span<const HWND> Grades;
    HWND StatusLine;
};
// Places the main window's controls for its font, its texts and `status` (on two lines
// where one is too narrow for it; the status line's text is set here), in a client area
// `width` pixels wide. Make List says `idleText`, or `busyText` during a run. Returns the least
// client area that holds everything whole.
SIZE PlaceMainWindow(const Window& form, const MainControls& controls,
                     const sorvale::desktop::StatusLine& status, std::wstring_view idleText,
                     std::wstring_view busyText, int width);

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND handle() const { return handle_; }
    HWND item(int id) const { return ::GetDlgItem(handle_, id); }
    UINT dpi() const { return dpi_; }
    // `pixels` at 96 DPI, in this form's DPI.
    int scale(int pixels) const { return ::MulDiv(pixels, static_cast<int>(dpi_), 96); }
    // The controls' font, and the layout's view of it: the message font's size against the
    // designed 8 point, at this form's DPI.
    HFONT font() const { return font_.get(); }
    sorvale::desktop::LayoutFont layoutFont() const;
    // The least client area, as the layout found it last.
    SIZE minimumSize() const { return minimum_; }

    // Shows the form and runs its own message loop until it is closed; the owner is disabled
    // meanwhile. Centred on the screen the first time, afterwards where it was left.
    void runModal();
    // Ends runModal; a form that is not modal is destroyed.
    void close();
    // Centres the form in the work area of its owner's monitor; a form without an owner, of
    // the monitor it is on (where Windows put it: the one the program was started on).
    void centerOnScreen();

protected:
    // Creates the window and its controls. Called by the derived form's constructor.
    void create(const FormDefinition& definition, HWND owner);
    // A message for this form; the default handling for anything not handled.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Places the controls in a client area `width` pixels wide; returns the least client
    // area that holds them whole.
    virtual SIZE placeControls(int width) = 0;
    // Places the controls again (their texts changed), and makes the window as large as
    // they need, where it is smaller.
    void placeAgain();
    // After the form was laid out for a (new) DPI.
    virtual void scaled() {}
    // The control that has the focus when the form is shown: the first in tab order.
    virtual HWND firstFocus() const;
    // Enter in the dialog manager: presses the focused push button, if one is focused.
    bool pressFocusedButton();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void layOut();
    void setClientSize(int left, int top, int width, int height);
    // The window at least as large as its controls need, where it is (a dialog exactly as
    // large).
    void growToMinimum();
    void onDpiChanged(UINT dpi, const RECT& suggested);
    void onActivate(bool active);

    friend class Application;
    HWND handle_ = nullptr;
    const FormDefinition* definition_ = nullptr;
    UINT dpi_ = 96;
    UniqueFont font_;      // the controls' font, at the form's DPI
    SIZE minimum_{};       // the least client area
    bool created_ = false; // its controls are made
    HWND focus_ = nullptr; // the control to give the focus back to
    bool modal_ = false;
    bool shown_ = false;
    bool mainForm_ = false;
};

// The application: start-up of the common controls, the message loop, and the error box
// where every failure of a command ends up.
class Application {
public:
    static constexpr const wchar_t* kTitle = L"Sorvale";

    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    // Shows `mainForm` and runs the message loop until it is closed. Returns the exit code.
    int run(Window& mainForm, int show);

    // Shows the exception being handled in the error box. Call it from a catch block.
    static void handleException() noexcept;
    // The error box belongs to the main form (or to the form it shows modally), whether or
    // not the program is in the foreground: its owner waits until it is answered.
    static void showException(const std::wstring& message) noexcept;
    // The main form: the first form made without an owner, while it lives. Null before.
    static HWND mainWindow() { return mainWindow_; }
    // Runs `command`; whatever it throws goes to the error box. Exceptions must not unwind
    // through the system's code that called a window procedure.
    template <class Command> static void guard(Command&& command) noexcept {
        try {
            command();
        } catch (...) {
            handleException();
        }
    }

private:
    friend class Window;
    bool coInitialized_ = false;
    static inline HWND mainWindow_ = nullptr;
};
