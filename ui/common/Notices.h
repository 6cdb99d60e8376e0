// The words of the boxes the desktop windows show besides a run's own: the same on every
// front end, which only shows them (a Notice's kind decides the box's icon).
#pragma once

#include "Texts.h"

#include <string>
#include <string_view>

namespace sorvale::desktop {

// After a list could not be written: where it goes, and what the user can do. Marked for
// the catalogue; shown through Tr.
inline constexpr const char* kListNotWrittenAdvice =
    TrMark("The list is written in the folder of the item data file. If that folder cannot be "
           "written to (a read-only folder, a CD or DVD), copy the item data file to a folder "
           "you may write to, such as your Documents, choose it there and make the list again.");

// The status line's link could not open the list's folder (no file manager, say).
// `folder` as DisplayName gives it.
inline std::string FolderNotOpened(const std::string& folder) {
    return TrFormat("The folder \"%s\" could not be opened. Open it in your file manager to "
                    "find the list.",
                    folder);
}

// The About window's line under the notes.
inline std::string VersionLine(std::string_view version) {
    // TRANSLATORS: the program's version number, such as 1.2.0.
    return TrFormat("Version %s", version);
}

} // namespace sorvale::desktop
