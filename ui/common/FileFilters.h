// What the open-file dialog offers to show, on every front end: text files first.
#pragma once

namespace sorvale::desktop {

struct FileFilter {
    const char* Name;    // as the dialog lists it
    const char* Pattern; // the names it shows: "*" is every file
};

inline constexpr FileFilter kItemDataFilters[] = {
    {"Text files (*.txt)", "*.txt"},
    {"All files", "*"},
};

} // namespace sorvale::desktop
