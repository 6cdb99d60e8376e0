// What the open-file dialog offers to show, on every front end: text files first.
#pragma once

#include "Texts.h"

namespace sorvale::desktop {

struct FileFilter {
    const char* Name;    // as the dialog lists it, translated where shown (Tr)
    const char* Pattern; // the names it shows: "*" is every file
};

inline constexpr FileFilter kItemDataFilters[] = {
    {TrMark("Text files (*.txt)"), "*.txt"},
    {TrMark("All files"), "*"},
};

} // namespace sorvale::desktop
