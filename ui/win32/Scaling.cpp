#include "Scaling.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The per-monitor DPI functions came with Windows 10; older systems get the system's DPI.
template <class Function> Function UserFunction(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

// A function of shcore.dll (Windows 8.1 and later), loaded from the system's folder.
template <class Function> Function ShcoreFunction(const char* name) {
    static const HMODULE shcore = [] {
        wchar_t folder[MAX_PATH];
        const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return HMODULE{};
        return ::LoadLibraryW((std::wstring(folder, length) + L"\\shcore.dll").c_str());
    }();
    return shcore == nullptr ? nullptr
                             : reinterpret_cast<Function>(
                                   reinterpret_cast<void*>(::GetProcAddress(shcore, name)));
}

} // namespace

UINT WindowDpi(HWND window) {
    static const auto getDpiForWindow = UserFunction<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window))
            return dpi;
    }
    // Windows 8.1 and the first Windows 10 know each monitor's DPI, but only here; the
    // screen's device context tells the system's.
    static const auto getDpiForMonitor =
        ShcoreFunction<HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*)>("GetDpiForMonitor");
    if (getDpiForMonitor != nullptr) {
        UINT x = 0, y = 0;
        constexpr int kEffectiveDpi = 0; // MDT_EFFECTIVE_DPI
        if (SUCCEEDED(getDpiForMonitor(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                                       kEffectiveDpi, &x, &y)) &&
            y > 0)
            return y;
    }
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void EnableNonClientScaling(HWND window) {
    static const auto enable = UserFunction<BOOL(WINAPI*)(HWND)>("EnableNonClientDpiScaling");
    if (enable != nullptr)
        enable(window);
}

// The window size that gives a client area of `width` × `height` at `dpi`.
SIZE FrameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto adjustForDpi =
        UserFunction<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, width, height};
    if (adjustForDpi == nullptr || !adjustForDpi(&rect, style, FALSE, exStyle, dpi))
        ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

namespace {

// The system's fonts for `dpi`. Before Windows 10 the system tells them at its own DPI
// only: their heights are then scaled from that.
NONCLIENTMETRICSW FontMetrics(UINT dpi) {
    static const auto parametersForDpi =
        UserFunction<BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT)>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (parametersForDpi != nullptr &&
        parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const HDC screen = ::GetDC(nullptr);
    const int systemDpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    if (systemDpi > 0 && static_cast<UINT>(systemDpi) != dpi) {
        for (LOGFONTW* font : {&metrics.lfMessageFont, &metrics.lfStatusFont})
            font->lfHeight = ::MulDiv(font->lfHeight, static_cast<int>(dpi), systemDpi);
    }
    return metrics;
}

LOGFONTW MessageFont(UINT dpi) {
    return FontMetrics(dpi).lfMessageFont;
}

} // namespace

HFONT CreateToolTipFont(UINT dpi) {
    // Tooltips are drawn in the status font.
    const LOGFONTW font = FontMetrics(dpi).lfStatusFont;
    return ::CreateFontIndirectW(&font);
}

HFONT CreateFormFont(UINT dpi) {
    const LOGFONTW font = MessageFont(dpi);
    return ::CreateFontIndirectW(&font);
}

double MessageFontPoints() {
    // Windows keeps the font's height in pixels at 96 DPI, rounded from the points the user
    // chose: 8 point is 11 pixels, 9 point 12. Back to whole points, as they were chosen.
    const LONG height = MessageFont(96).lfHeight;
    const double points = std::abs(height) * 72.0 / 96;
    return points > 0 ? std::round(points) : 8;
}
