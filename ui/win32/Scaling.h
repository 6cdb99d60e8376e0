// Sizes and fonts at a monitor's DPI: per monitor on Windows 10 and later, the system's DPI
// before.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The DPI of the monitor `window` is on.
UINT WindowDpi(HWND window);
// Lets Windows scale the title bar and menus of `window` with its monitor's DPI, where it
// does not on its own (the first Windows 10); to be called on WM_NCCREATE.
void EnableNonClientScaling(HWND window);
// The window size that gives a client area of `width` × `height` at `dpi`.
SIZE FrameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

// The font of the forms: the system's message font, at the size the user chose for it
// (Windows' "Make text bigger"), for `dpi`.
HFONT CreateFormFont(UINT dpi);
// The message font's size in points, as the user chose it: 8 is the forms' designed size.
double MessageFontPoints();
// The system's tooltip font, for `dpi`.
HFONT CreateToolTipFont(UINT dpi);
