// Sizes and fonts at a monitor's DPI: per monitor on Windows 10 and later, the system's DPI
// before.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The DPI of the monitor `window` is on.
UINT WindowDpi(HWND window);
// The window size that gives a client area of `width` × `height` at `dpi`.
SIZE FrameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

// The font of the forms: "MS Sans Serif" 8 pt where installed, else the system's dialog
// font at 8 pt, for `dpi`.
HFONT CreateFormFont(UINT dpi);
bool FontInstalled(const wchar_t* face);
