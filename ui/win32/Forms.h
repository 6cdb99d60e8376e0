// The little window library the two forms stand on: the application object (message loop
// and error box), and a form made of Windows' own controls, laid out in pixels at 96 DPI
// and scaled to the DPI of the monitor it is on.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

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

// One control of a form: its window class, identifier, text, place and size in pixels at
// 96 DPI (within the form's client area) and window styles beyond WS_CHILD | WS_VISIBLE.
struct ControlDefinition {
    const wchar_t* ClassName;
    int Id;
    const wchar_t* Text;
    int Left, Top, Width, Height;
    DWORD Style;
    DWORD ExStyle = 0;
};

// A form's window settings; its controls in creation order, which is also the tab order.
struct FormDefinition {
    const wchar_t* ClassName;
    const wchar_t* Caption;
    DWORD Style;
    DWORD ExStyle;
    int ClientWidth, ClientHeight; // at 96 DPI
    std::span<const ControlDefinition> Controls;
};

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
    void onDpiChanged(UINT dpi, const RECT& suggested);
    void onActivate(bool active);

    friend class Application;
    HWND handle_ = nullptr;
    const FormDefinition* definition_ = nullptr;
    UINT dpi_ = 96;
    UniqueFont font_;      // the controls' font, at the form's DPI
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
