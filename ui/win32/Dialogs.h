// The system's common dialogs as the windows use them, and the shell's view of a path.
#pragma once

#include "Forms.h"
#include "MakeListCommand.h"
#include "Owners.h"
#include "Services.h"

#include <filesystem>
#include <string>

struct IFileDialog;
struct IShellItem;

// The open-file dialog, the common item dialog of Windows Vista and later: any name may be
// confirmed (the file need not exist), text files are offered first, and the current folder
// is left as it was. It keeps the name the user last confirmed.
class OpenFileDialog {
public:
    // Shown through `services`.
    explicit OpenFileDialog(Services& services) : services_(services) {}

    // Shows the dialog, opened in the folder of the last confirmed file with its name filled
    // in. Returns whether the user confirmed a file; fileName is then its full path.
    bool show(HWND owner);

    std::wstring fileName;

private:
    Services& services_;
};

// The shell's item for `path`, a file or folder that exists, at any length: the shell parses
// at most MAX_PATH characters at once, so a longer path is taken one name at a time. Null
// when the shell does not know it.
ComPtr<IShellItem> ShellItemFor(const std::filesystem::path& path);

// A notice in a box with one OK button, titled with the program's name: the information
// icon for a message, the warning or error icon for those (a failure goes to the
// application's error box). Nothing for no notice. The same kinds of box as on Linux.
void ShowNotice(HWND owner, const sorvale::desktop::Notice& notice);
