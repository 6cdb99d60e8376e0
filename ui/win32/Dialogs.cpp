#include "Dialogs.h"

#include <commdlg.h>

#include <stdexcept>
#include <vector>

bool OpenFileDialog::show(HWND owner) {
    // Room for the longest path the system has.
    std::vector<wchar_t> name(32768, L'\0');
    fileName.copy(name.data(), name.size() - 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    // OFN_NOCHANGEDIR: browsing leaves the current folder as it was, even when the user
    // cancels; nothing depends on it, since the list goes beside the chosen file.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameW(&dialog)) {
        if (const DWORD error = ::CommDlgExtendedError())
            throw std::runtime_error("The file dialog failed (error " + std::to_string(error) +
                                     ")");
        return false;
    }
    fileName = name.data();
    return true;
}

void ShowMessage(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), Application::kTitle, MB_OK);
}

void ShowWarning(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), Application::kTitle, MB_OK | MB_ICONWARNING);
}
