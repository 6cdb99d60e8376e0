// The system's common dialogs as the forms use them.
#pragma once

#include "Forms.h"

#include <string>

// The open-file dialog: any name may be confirmed (the file need not exist), no filter, no
// title, no initial folder, and the current folder is left as it was. It keeps the name the
// user last confirmed.
class OpenFileDialog {
public:
    // Shows the dialog, opened on the last confirmed file. Returns whether the user
    // confirmed a file; fileName is then its full path.
    bool show(HWND owner);

    std::wstring fileName;
};

// A plain message box with one OK button.
void ShowMessage(HWND owner, const std::wstring& text);
// A message with the warning icon.
void ShowWarning(HWND owner, const std::wstring& text);
