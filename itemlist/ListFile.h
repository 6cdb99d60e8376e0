// Writing a list file so that nothing is lost, and the folder lists are written to.
#pragma once

#include "NameList.h"

#include <filesystem>
#include <span>
#include <string>

namespace sorvale {

// Writes the text of `list` to `target`, replacing what it held. A regular file (or a new one) is
// replaced atomically: either the old content stays or the new one is complete. A target
// that exists and is not a regular file (a device, a FIFO) is written to directly.
// Symbolic links are followed, but not one that another user planted in a shared folder.
// A file that is replaced passes its permissions, owner and ACL on to the new one.
// Messages name the file as `shownAs`, or as `target` when that is empty.
void WriteListFile(const std::filesystem::path& target, const NameList& list,
                   const std::filesystem::path& shownAs = {});

// Refuses, before anything is read or written, list names that are the item data file
// `input` itself (shown as `inputShown`), or the same file as another list: the same
// file by device and inode, so that links and other spellings count. The ItemListError
// names both. Names that do not exist yet are new files, and pass; so does an empty
// `input`.
void RefuseSameFiles(const std::filesystem::path& input, const std::string& inputShown,
                     std::span<const std::filesystem::path> lists);

// Makes the folder that holds `file` the current folder, where MakeItemList writes its
// list: the desktop program puts each list beside its item data file. A folder that cannot
// be made current (it was removed, say) is an ItemListError that names it.
void EnterFolderOf(const std::filesystem::path& file);

} // namespace sorvale
