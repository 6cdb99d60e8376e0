// Writing a list file: the few operations that replace one, as the system offers them.
// OutputFile.cpp holds what every system shares; OutputFile_posix.cpp and
// OutputFile_win.cpp the rest. ListFile.cpp builds the policy on them.
//
// Whoever else may write to the folder, what a replaced list keeps is taken from the one
// entry that is replaced, looked at once; links are followed only where the system's own
// rules for shared folders would follow them; the new list is private to the process until
// it is in place, and takes no set-ID bit from anything.
#pragma once

#include "UniqueHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace sorvale {

// What opening a file to be written in place came to: `opened` when it is open, else
// `error` says why it could not be, though the name was of that kind; neither when the
// name is of another kind, and the file is to be replaced instead.
struct InPlace {
    bool opened = false;
    std::error_code error;
    bool standardOutput = false; // what is open is the program's standard output

    static InPlace Opened(bool standardOutput = false) { return {true, {}, standardOutput}; }
    static InPlace Failed(std::error_code error) { return {false, error, false}; }
};

// A file being written. Each operation returns no error or the system's (in
// std::system_category()), or one of the program's own (OutputError).
//
// A list is written in place (OpenOwnStream, or Locate then OpenDevice), or replaced:
// Locate, CreateTemporary, Write, Sync, Commit, SyncFolder.
class OutputFile {
public:
    OutputFile() = default;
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
    // permissions and access ACL it keeps for the new list), or a device or FIFO. A folder,
    // a socket, another user's file in a shared folder and a chain of links that does not
    // end are errors.
    std::error_code Locate(const std::filesystem::path& target);
    // Opens the located file for writing in place if it is a device or a FIFO: it cannot
    // be replaced, and must not be.
    InPlace OpenDevice();

    // Creates a new file in the located folder that is to replace the located one: one
    // without a name where the system allows it (Linux), else one with a temporary name
    // that cannot be guessed. No one but the process may read it until Commit. A named one
    // is removed if the program is interrupted (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on
    // Windows Ctrl-C, Ctrl-Break, the console closed, a log-off or a shutdown).
    std::error_code CreateTemporary();
    // Flushes the file's data to the disk.
    std::error_code Sync();
    // Puts the temporary file in the located one's place in one step: only if the entry
    // there is still the one Locate looked at (or is gone), with what that one had besides
    // its content (or what a new file has). On failure the temporary file is removed, and
    // the located file is as it was. The folder's entry is not flushed yet: SyncFolder's.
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
        enum class Kind { kNothing, kFile, kDevice } kind = Kind::kNothing;
        std::uint64_t device = 0; // with `inode`, which file it is
        std::uint64_t inode = 0;
        unsigned owner = 0;
        unsigned group = 0;
        unsigned mode = 0;
        std::string acl; // the access ACL as the system stores it; empty for none
        std::uint32_t attributes = 0;
    };

    UniqueFile handle_;
    std::filesystem::path folderPath_;
    std::string leaf_; // the located entry's name in it
    Located located_;
    std::string temp_;     // the temporary file's name in the folder, if it has one
    int slot_ = -1;        // where the interrupt handler finds that name
    bool unnamed_ = false; // a temporary file without a name
#ifdef _WIN32
    std::filesystem::path real_; // the located file, links followed
#else
    UniqueFd folder_; // the located folder, open
#endif
};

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
};
const std::error_category& OutputCategory();
inline std::error_code make_error_code(OutputError error) {
    return {static_cast<int>(error), OutputCategory()};
}

namespace hooks {
// Whether temporary files may be created without a name where the system allows it
// (default true); false makes the named kind testable on Linux.
void AllowUnnamedTemporaries(bool allow);
// Called by WriteListFile once the list's file is located and looked at, before anything
// is made (none by default): a test changes the folder there, as another user could.
inline void (*afterLocating)() = nullptr;
// Called by WriteListFile once the new list is in its temporary file, before it is flushed
// and put in place (none by default): a test stops a run there to interrupt it.
inline void (*whileTemporary)() = nullptr;
// Flushes the folder of a list just put in place, instead of SyncFolder (none by default):
// a test makes it fail as a failing disk would.
inline std::error_code (*syncFolder)(const std::filesystem::path& folder) = nullptr;
#ifndef _WIN32
// How long a temporary file left by an earlier run must have stood unchanged before
// CreateTemporary removes it (Linux; on Windows such files remove themselves).
inline long staleTemporarySeconds = 60;
// Called between the look at such a file and its removal (none by default): a test gives
// its name to another file there.
inline void (*beforeRemovingStale)() = nullptr;
#endif
#ifdef _WIN32
// Runs the handler of the console's and the session's ends as Ctrl-C does; returns whether
// it took the event (false: the program then ends as it would have).
bool RunInterruptHandler();
#endif
} // namespace hooks

} // namespace sorvale

template <> struct std::is_error_code_enum<sorvale::OutputError> : std::true_type {};
