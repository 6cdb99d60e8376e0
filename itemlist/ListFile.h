// Writing a list file so that nothing is lost, and the folder lists are written to.
#pragma once

#include "NameList.h"

#include <filesystem>

namespace sorvale {

// Writes the text of `list` to `target`, replacing what it held. A regular file (or a new one) is
// replaced atomically: either the old content stays or the new one is complete. A target
// that exists and is not a regular file (a device, a FIFO) is written to directly.
// Symbolic links are followed. Messages name the file as `shownAs`, or as `target` when
// that is empty.
void WriteListFile(const std::filesystem::path& target, const NameList& list,
                   const std::filesystem::path& shownAs = {});

// Makes the folder that holds `file` the current folder, where MakeItemList writes its
// list: the desktop program puts each list beside its item data file. A folder that cannot
// be made current (it was removed, say) is an ItemListError that names it.
void EnterFolderOf(const std::filesystem::path& file);

} // namespace sorvale
