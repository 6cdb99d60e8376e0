// Writing a list file so that nothing is lost.
#pragma once

#include "NameList.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>

namespace sorvale {

// The moments of writing a list at which another program may act on the list's folder,
// told to whoever watches (tests play another user there), and the few choices the file
// layer leaves to its caller. A run passes none and gets the defaults: the system as it is.
class ListFileEvents {
public:
    virtual ~ListFileEvents() = default;
    // The entry at the list's name has been looked at; nothing is made or opened yet.
    virtual void Located() {}
    // A device or FIFO named by the user is about to be opened (after the look at it).
    virtual void Opening() {}
    // The list is complete in its temporary file, before it is flushed and put in place.
    virtual void Written() {}
    // The entry at the list's name has been looked at again; the rename comes next.
    virtual void Renaming() {}
    // A stale temporary file has been looked at; its removal comes next.
    virtual void RemovingStale() {}
    // The folder's entries were flushed with the result `flushed`; returns the result to
    // go on with.
    virtual std::error_code FolderFlushed(const std::filesystem::path& folder,
                                          std::error_code flushed) {
        static_cast<void>(folder);
        return flushed;
    }
    // Whether temporary files may be made without a name where the system allows it
    // (Linux); else they have a name from the start, as on other systems.
    virtual bool UnnamedTemporaries() const { return true; }
    // How long a temporary file that an earlier run left must have stood unchanged before
    // it is removed (Linux; on Windows such files remove themselves).
    virtual long StaleTemporarySeconds() const { return 60; }
};

// How a list is written besides its name and content.
struct ListWrite {
    // The name as the user gave it (sorvale-cli -o FILE): one of the process's own streams
    // (/dev/stdout, /dev/fd/N, a link to one), and a device or FIFO that no other user can
    // have put there, is written as it stands. Otherwise the name is the list's own, in a
    // folder: only a regular file there is replaced, anything else is refused.
    bool Named = false;
    // Called every few MiB while the list is written, and while it waits for another
    // program to let go of the old one (Windows). If it throws, the list is not put in place: the
    // old one stays as it was and no temporary file is left; what it threw goes on.
    std::function<void()> Progress;
    // Where the moments above are told; none by default.
    ListFileEvents* Events = nullptr;
};

// Writes the text of `list` to `target`, replacing what it held. A list is a new regular
// file that takes the name by a rename, in one step: either the old content stays or the
// new one is complete; nothing at the name is opened, truncated or written into, save what
// `how.Named` allows. Symbolic links are followed, but not one that another user planted
// in a shared folder, and another user's file in such a folder is not replaced. A list
// that replaces a regular file with no other name passes its permissions (never a set-ID
// bit), owner and ACL on to the new one (on Windows its security, creation time and
// attributes), taken from the file itself; any other list gets what a new file gets there.
// If another file takes its name while the list is made, that one is left as it is, and
// nothing written. Messages name the file as `target` is given.
void WriteListFile(const std::filesystem::path& target, const NameList& list,
                   const ListWrite& how = {});
// The same with only a progress callback, as ListWrite::progress.
inline void WriteListFile(const std::filesystem::path& target, const NameList& list,
                          const std::function<void()>& progress) {
    WriteListFile(target, list, ListWrite{false, progress, nullptr});
}

// The name by which a list is meant to go to standard output (sorvale-cli -o -), among
// the names RefuseSameFiles takes.
std::filesystem::path StandardOutputList();

// Refuses, before anything is read or written, list names that are the item data file
// `input` itself (shown as `inputShown`), or the same file as another list: the same
// file by device and inode, so that links and other spellings count, and names that lead
// through links to the same new file (a dangling link to another list's name, say). The
// ItemListError names both. An empty `input` is standard input: a list that is the file it
// reads from is refused the same way; StandardOutputList() is refused where standard output
// is the item data file, however it was opened.
void RefuseSameFiles(const std::filesystem::path& input, const std::string& inputShown,
                     std::span<const std::filesystem::path> lists);

} // namespace sorvale
