#include "Dialogs.h"

#include "FileFilters.h"
#include "System.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// The common item dialog's class, given here so that no GUID library is linked: its GUIDs
// would clash with those of the accessibility library.
constexpr CLSID kFileOpenDialog = {
    0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};

void Check(HRESULT result) {
    if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
        throw std::runtime_error(sorvale::TrFormat("The file dialog failed (error %s)", code));
    }
}

} // namespace

ComPtr<IShellItem> ShellItemFor(const std::filesystem::path& path) {
    ComPtr<IShellItem> item;
    if (path.empty())
        return item;
    if (path.native().size() < MAX_PATH &&
        SUCCEEDED(
            ::SHCreateItemFromParsingName(path.c_str(), nullptr, __uuidof(IShellItem), item.put())))
        return item;
    item.reset();
    // Its short form (8.3 names), where the file system has one that fits.
    std::wstring longForm = path.native();
    if (longForm.size() >= MAX_PATH && longForm.rfind(LR"(\\)", 0) != 0)
        longForm = LR"(\\?\)" + longForm;
    std::wstring shortForm(MAX_PATH + 4, L'\0');
    const DWORD length = ::GetShortPathNameW(longForm.c_str(), shortForm.data(),
                                             static_cast<DWORD>(shortForm.size()));
    if (length > 0 && length < shortForm.size()) {
        shortForm.resize(length);
        if (shortForm.rfind(LR"(\\?\)", 0) == 0)
            shortForm.erase(0, 4);
        if (shortForm.size() < MAX_PATH &&
            SUCCEEDED(::SHCreateItemFromParsingName(shortForm.c_str(), nullptr,
                                                    __uuidof(IShellItem), item.put())))
            return item;
        item.reset();
    }
    // Else one name at a time.
    if (FAILED(::SHCreateItemFromParsingName(path.root_path().c_str(), nullptr,
                                             __uuidof(IShellItem), item.put())))
        return {};
    for (const std::filesystem::path& name : path.relative_path()) {
        if (name.empty())
            continue; // after a trailing separator
        ComPtr<IShellItem> child;
        if (FAILED(::SHCreateItemFromRelativeName(item.get(), name.c_str(), nullptr,
                                                  __uuidof(IShellItem), child.put())))
            return {};
        item = std::move(child);
    }
    return item;
}

bool OpenFileDialog::show(HWND owner) {
    ComPtr<IFileOpenDialog> dialog;
    Check(::CoCreateInstance(kFileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                             __uuidof(IFileOpenDialog), dialog.put()));
    FILEOPENDIALOGOPTIONS options = 0;
    Check(dialog->GetOptions(&options));
    // Browsing leaves the current folder as it was, even when the user cancels; nothing
    // depends on it, since the list goes beside the chosen file. A name that does not exist
    // may be confirmed: Make List then says so.
    Check(dialog->SetOptions((options | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR) &
                             ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_FILEMUSTEXIST)));
    std::vector<std::wstring> texts;
    for (const auto& filter : sorvale::desktop::kItemDataFilters) {
        texts.push_back(sorvale::WideFromUtf8(sorvale::Tr(filter.Name)));
        texts.push_back(sorvale::WideFromUtf8(filter.Pattern));
    }
    std::vector<COMDLG_FILTERSPEC> filters;
    for (std::size_t i = 0; i < texts.size(); i += 2)
        filters.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    Check(dialog->SetFileTypes(static_cast<UINT>(filters.size()), filters.data()));
    if (!fileName.empty()) {
        const std::filesystem::path chosen(fileName);
        // In the chosen file's folder, whatever the length of its path; the name alone then.
        const ComPtr<IShellItem> folder = ShellItemFor(chosen.parent_path());
        if (folder)
            dialog->SetFolder(folder.get());
        dialog->SetFileName(folder ? chosen.filename().c_str() : fileName.c_str());
    }
    const HRESULT answer = services_.showDialog(*dialog.get(), owner);
    if (answer == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return false;
    Check(answer);
    ComPtr<IShellItem> result;
    Check(dialog->GetResult(reinterpret_cast<IShellItem**>(result.put())));
    UniqueCoTaskMem<PWSTR> name;
    Check(result->GetDisplayName(SIGDN_FILESYSPATH, name.put()));
    fileName = name.get();
    return true;
}

void ShowNotice(HWND owner, const sorvale::desktop::Notice& notice) {
    using Kind = sorvale::desktop::Notice::Kind;
    const std::wstring text = sorvale::WideFromUtf8(notice.Text);
    switch (notice.What) {
    case Kind::Nothing:
        return;
    case Kind::Message:
        ::MessageBoxW(owner, text.c_str(), Application::kTitle, MB_OK | MB_ICONINFORMATION);
        return;
    case Kind::Warning:
        ::MessageBoxW(owner, text.c_str(), Application::kTitle, MB_OK | MB_ICONWARNING);
        return;
    case Kind::Error:
        Application::showException(text);
        return;
    }
}
