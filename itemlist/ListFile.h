// Writing a list file so that nothing is lost.
#pragma once

#include "NameList.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace sorvale {

// Writes the text of `list` to `target`, replacing what it held. A regular file (or a new one) is
// replaced atomically: either the old content stays or the new one is complete. A target
// that exists and is not a regular file (a device, a FIFO) is written to directly.
// Symbolic links are followed, but not one that another user planted in a shared folder,
// and another user's file in such a folder is not replaced. A file that is replaced passes
// its permissions (never a set-ID bit), owner and ACL on to the new one (on Windows its
// security, creation time and attributes), taken from the file itself; if another file
// takes its name while the list is made, that one is left as it is, and nothing written.
// Messages name the file as `target` is given.
// `waiting`, where given, is called while the list waits for another program to let go of
// the old one (Windows; a virus scanner or a sync client holds a file for a moment), some
// times a second, so that a window can repaint itself meanwhile.
void WriteListFile(const std::filesystem::path& target, const NameList& list,
                   const std::function<void()>& waiting = {});

// Refuses, before anything is read or written, list names that are the item data file
// `input` itself (shown as `inputShown`), or the same file as another list: the same
// file by device and inode, so that links and other spellings count. The ItemListError
// names both. Names that do not exist yet are new files, and pass. An empty `input` is
// standard input: a list that is the file it reads from is refused the same way.
void RefuseSameFiles(const std::filesystem::path& input, const std::string& inputShown,
                     std::span<const std::filesystem::path> lists);

} // namespace sorvale
