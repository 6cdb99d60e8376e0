// Writing a list file: the few operations that replace one, as the system offers them.
// OutputFile.cpp holds what every system shares; OutputFile_posix.cpp and
// OutputFile_win.cpp the rest. ListFile.cpp builds the policy on them.
//
// Whoever else may write to the folder, what a replaced list keeps is taken from the one
// entry that is replaced, looked at once; links are followed only where the system's own
// rules for shared folders would follow them; nothing at the list's name is opened for
// writing unless the user named it and no one else can have put it there; the new list is
// private to the process until it is in place, and takes no set-ID bit from anything.
#pragma once

#include "ListFile.h"
#include "UniqueHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace sorvale {

// What opening a file to be written in place came to: `IsOpen` when it is open, else
// `Error` says why it could not be, though the name was of that kind; neither when the
// name is of another kind, and the file is to be replaced instead.
struct InPlace {
    bool IsOpen = false;
    std::error_code Error;
    bool StandardOutput = false; // what is open is the program's standard output

    static InPlace Opened(bool standardOutput = false) { return {true, {}, standardOutput}; }
    static InPlace Failed(std::error_code error) { return {false, error, false}; }
};

#ifdef _WIN32
// The calls by which Commit puts a list in its place. The program makes Windows' own; a
// caller may give others, standing for a system that fails as Windows seldom does. Each
// returns 0 or Windows' error code.
class PlacingCalls {
public:
    virtual ~PlacingCalls() = default;
    // ReplaceFileW: `replacement` takes the place of `replaced`, with its security and
    // attributes, and no backup of it is kept.
    virtual unsigned long Replace(const std::wstring& replaced,
                                  const std::wstring& replacement) const;
    // MoveFileExW, written through: `from` takes the name `to`; over a file there only when
    // `overwrite`, else a file there is an error (ERROR_ALREADY_EXISTS).
    virtual unsigned long Move(const std::wstring& from, const std::wstring& to,
                               bool overwrite) const;
};
#endif

// A file being written. Each operation returns no error or the system's (in
// std::system_category()), or one of the program's own (OutputError). `events` (none
// by default) is told of the moments where another program may act, and chooses what
// ListFileEvents leaves to the caller.
//
// A list is written in place (OpenOwnStream, or Locate then OpenInPlace), or replaced:
// Locate, CreateTemporary, Write, Sync, Commit, SyncFolder.
class OutputFile {
public:
    explicit OutputFile(ListFileEvents* events = nullptr);
    // Closes the file; a temporary one that was not committed is removed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens one of the program's own open streams, named as /dev/stdout, /dev/stderr,
    // /dev/fd/N or /proc/self/fd/N, to be written as it stands (appended to where it
    // appends, into a pipe where it is one).
    InPlace OpenOwnStream(const std::filesystem::path& path);

    // Finds the file that `target` names: follows the links on the way (where a link that
    // another user made in a shared folder stops it), keeps its folder open, and looks once
    // at what is there: nothing (a new list), a file to replace (whose owner, group,
    // permissions and access ACL it keeps for the new list when it has no other name), a
    // device or FIFO, or one of the process's own output streams. A folder, a socket,
    // another user's file in a shared folder and a chain of links that does not end are
    // errors.
    std::error_code Locate(const std::filesystem::path& target);
    // Opens the located entry for writing in place where it is not a regular file: one of
    // the process's own streams, a device or a FIFO. Only where the user named it
    // (`named`) and, for a device or FIFO, where no other user can have put it there (its
    // folder is not theirs to write to, or it is the user's own); else it is refused as
    // what it is. The entry is opened without being truncated, and checked through the
    // descriptor before anything is written: the same entry, of the same kind and owner.
    InPlace OpenInPlace(bool named);
    // Whether the located entries of two files are one (the same file, or the same name in
    // the same folder where there is none yet).
    bool SameTarget(const OutputFile& other) const;

    // Creates a new file in the located folder that is to replace the located one: one
    // without a name where the system allows it (Linux), else one with a temporary name
    // that cannot be guessed. No one but the process may read it until Commit. A named one
    // is removed if the program is interrupted (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on
    // Windows Ctrl-C, Ctrl-Break, the console closed, a log-off or a shutdown).
    std::error_code CreateTemporary();
    // Flushes the file's data to the disk.
    std::error_code Sync();
    // Puts the temporary file in the located one's place in one step: only if the entry
    // there is still the one Locate looked at (or is gone), and where there was none, only
    // if there is none still; with what that one had besides its content (or what a new
    // file has). On failure the temporary file is removed, and the located file is as it
    // was; but where Windows' replace took the old file away and then could not give the
    // new one its name, the new one is kept under its temporary name, and the error says so. The folder's entry is not flushed yet: SyncFolder's.
    // `waiting`, where given, is called while another program's brief hold of the old file
    // is waited out (Windows).
    std::error_code Commit(const std::function<void()>& waiting = {});
    // Flushes the entries of the located folder to the disk, where a renamed file is not on
    // the disk until they are. A folder that cannot be opened, or a file system that cannot
    // flush one, is no failure: there is nothing more to be done.
    std::error_code SyncFolder();
    // The located folder, as a path (for messages and tests).
    const std::filesystem::path& Folder() const { return folderPath_; }

    std::error_code Write(std::string_view bytes);
    std::error_code Close();

#ifdef _WIN32
    // A file whose Commit makes `calls` (which must outlive it) instead of Windows' own.
    explicit OutputFile(const PlacingCalls& calls, ListFileEvents* events = nullptr)
        : OutputFile(events) {
        placing_ = &calls;
    }
#endif

private:
    // Gives `make` new temporary names (random ones) until it makes a file with one
    // (returns no error) or fails other than on a name that is taken (returns the error).
    // Each name is where the interrupt handler finds it before the file is made, so that an
    // interrupt cannot come between the two; temp_ and slot_ are those of the file made.
    std::error_code MakeTemporary(const std::function<std::error_code(const std::string&)>& make);
    void Discard() noexcept;
    // Forgets the temporary file's name once it is the list's.
    void Committed() noexcept;

    // The system's part of temporary names: whether an error says a name is taken, the
    // interrupt handler's record of names in the located folder (Remember returns the slot,
    // or -1 when there is no room), and removing a name from it.
    static bool NameTaken(const std::error_code& error);
    int Remember(const std::string& name) const;
    static void Forget(int slot);
    void RemoveName(const std::string& name) const noexcept;

    // What the located entry was, and what a list that replaces it keeps of it.
    struct Located {
        enum class Kind { kNothing, kFile, kDevice, kFifo, kOwnStream } What = Kind::kNothing;
        std::uint64_t Device = 0; // with `Inode`, which file it is
        std::uint64_t Inode = 0;
        // A file whose owner, group, permissions and ACL the new list takes: one with no
        // other name. Else the new list gets what a new file gets.
        bool Keep = false;
        unsigned Owner = 0; // the entry's owner, whatever it is
        unsigned Group = 0;
        unsigned Mode = 0; // a kept file's permissions; a device's type (S_IFCHR, S_IFBLK)
        std::string Acl;   // the access ACL as the system stores it; empty for none
        std::uint32_t Attributes = 0;
        bool OthersMayWrite = false; // to its folder, a user besides the process's
        int Stream = -1;             // the process's own stream it is
    };

    ListFileEvents& events_;
    UniqueFile handle_;
    std::filesystem::path folderPath_;
    std::string leaf_; // the located entry's name in it
    Located located_;
    std::string temp_;     // the temporary file's name in the folder, if it has one
    int slot_ = -1;        // where the interrupt handler finds that name
    bool unnamed_ = false; // a temporary file without a name
    bool inPlace_ = false; // written as it stands, not a temporary file
#ifdef _WIN32
    std::filesystem::path real_;            // the located file, links followed
    const PlacingCalls* placing_ = nullptr; // none: Windows' own
#else
    UniqueFd folder_; // the located folder, open
    std::uint64_t folderDevice_ = 0;
    std::uint64_t folderInode_ = 0;
#endif
};

// Whether standard output writes to the regular file `file` (a list to standard output
// would be written into it).
bool StandardOutputIs(const std::filesystem::path& file);
// Whether standard input and standard output are the same regular file.
bool StandardStreamsAreOneFile();

// Whether `list` names the very file that standard input reads from (a file on a disk; a
// pipe or a console is no file to be replaced).
bool ReadsFromStandardInput(const std::filesystem::path& list);

// The program's own errors, beside the system's.
enum class OutputError {
    // A FIFO that no program reads from, which could only be written by waiting for one.
    kNoReader = 1,
    // A socket where a list is to be written.
    kSocket,
    // A link in a folder that everyone may write to and that is sticky, made by neither
    // the process's user nor the folder's owner: the system's rule for such folders.
    kPlantedLink,
    // Another user's file in a shared sticky folder, which only its owner may replace.
    kOthersFile,
    // The entry at the list's name was replaced by another while the list was made.
    kReplacedMeanwhile,
    // A FIFO, or a device, where only a file is written (a list's own name in a folder).
    kFifo,
    kDevice,
    // A FIFO, or a device, named by the user in a folder that others may write to, and
    // not the user's own: another user may have put it there.
    kOthersFifo,
    kOthersDevice,
};
const std::error_category& OutputCategory();
inline std::error_code make_error_code(OutputError error) {
    return {static_cast<int>(error), OutputCategory()};
}

#ifdef _WIN32
// The handler of the console's and the session's ends (Ctrl-C, Ctrl-Break, the console
// closed, a log-off, a shutdown), which the first temporary file sets: it removes the
// temporary files being written, and returns FALSE, so that the program then ends as it
// would have.
int __stdcall RemoveTemporariesOnInterrupt(unsigned long event);
#endif

} // namespace sorvale

template <> struct std::is_error_code_enum<sorvale::OutputError> : std::true_type {};
