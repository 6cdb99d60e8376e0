#include "Shortcuts.h"

#include "Dialogs.h"
#include "MainWindow.h"
#include "System.h"
#include "Texts.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// By its name, as the shell tells a shortcut: ".lnk" in any letter case.
bool IsShortcut(const fs::path& file) {
    std::wstring extension = file.extension().wstring();
    for (wchar_t& c : extension) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return extension == L".lnk";
}

// COM on this thread for as long as it lives, when it was not on already.
class ComUser {
public:
    ComUser() : initialized_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComUser() {
        if (initialized_)
            ::CoUninitialize();
    }
    ComUser(const ComUser&) = delete;
    ComUser& operator=(const ComUser&) = delete;

private:
    bool initialized_;
};

struct Followed {
    fs::path Target; // empty: the shortcut leads to no file (a Control Panel item, say)
    bool There = false;
};

// Where the shortcut `link` leads; none when the shell cannot read it as a shortcut.
std::optional<Followed> Follow(const fs::path& link) {
    ComUser com;
    ComPtr<IShellLinkW> shortcut;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  shortcut.put())))
        return std::nullopt;
    ComPtr<IPersistFile> file;
    if (FAILED(shortcut->QueryInterface(IID_IPersistFile, file.put())) ||
        FAILED(file->Load(link.c_str(), STGM_READ)))
        return std::nullopt;
    // No window of the shell's (SLR_NO_UI), a second at most to find a moved target, and the
    // shortcut is not rewritten: it may be another user's file.
    constexpr DWORD kSearchMilliseconds = 1000;
    const HRESULT resolved =
        shortcut->Resolve(nullptr, SLR_NO_UI | SLR_NOUPDATE | (kSearchMilliseconds << 16));
    std::wstring target(32768, L'\0');
    if (FAILED(shortcut->GetPath(target.data(), static_cast<int>(target.size()), nullptr, 0)))
        target.clear();
    target.resize(target.find(L'\0') == std::wstring::npos ? target.size() : target.find(L'\0'));
    Followed followed{target, false};
    std::error_code error;
    followed.There = resolved == S_OK && !target.empty() && fs::exists(followed.Target, error);
    return followed;
}

} // namespace

void ChooseFollowingShortcut(MainWindow& window, const fs::path& file) {
    const std::optional<Followed> followed = IsShortcut(file) ? Follow(file) : std::nullopt;
    if (!followed) {
        window.choose(file);
        return;
    }
    if (followed->There) {
        window.choose(followed->Target);
        return;
    }
    // Before the window is shown (a shortcut given at start), the box stands alone.
    const HWND owner = ::IsWindowVisible(window.handle()) ? window.handle() : nullptr;
    const std::string shortcut = sorvale::DisplayName(file);
    const std::string text =
        followed->Target.empty()
            ? sorvale::TrFormat("The shortcut \"%s\" does not lead to a file.", shortcut)
            // TRANSLATORS: the shortcut's name, then that of the file it leads to.
            : sorvale::TrFormat("The shortcut \"%s\" leads to \"%s\", which is not there. It "
                                "may have been moved or deleted.",
                                shortcut, sorvale::DisplayName(followed->Target));
    ShowNotice(owner, {sorvale::desktop::Notice::Kind::Warning, text});
}
