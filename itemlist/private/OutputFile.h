// Writing a list file: the few operations that replace one, as the system offers them.
// OutputFile.cpp holds what every system shares; OutputFile_posix.cpp and
// OutputFile_win.cpp the rest. ListFile.cpp builds the policy on them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace sorvale {

// What opening a file to be written in place came to: `opened` when it is open, else
// `error` says why it could not be, though the name was of that kind; neither when the
// name is of another kind, and the file is to be replaced instead.
struct InPlace {
    bool opened = false;
    std::error_code error;

    static InPlace Opened() { return {true, {}}; }
    static InPlace Failed(std::error_code error) { return {false, error}; }
};

// A file being written. Each operation returns no error or the system's (in
// std::system_category()), or one of the program's own (OutputError).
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
    // Opens `path` for writing in place if it exists and is a device or a FIFO (not a
    // regular file or a folder).
    InPlace OpenDevice(const std::filesystem::path& path);

    // Creates a new file in `folder` that is to replace another: one without a name where
    // the system allows it (Linux), else one with a short temporary name. It has the
    // permissions of any newly created file. A named one is removed if the program is
    // interrupted (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows Ctrl-C, Ctrl-Break or the
    // console closed).
    std::error_code CreateTemporary(const std::filesystem::path& folder);
    // Gives the temporary file what the file at `original` has besides its content: its
    // permissions, its owner and group where the process may set them, and its access
    // ACL. Where `original` does not exist, the new file keeps what it was created with.
    std::error_code TakeAttributesOf(const std::filesystem::path& original);
    // Flushes the file's data to the disk.
    std::error_code Sync();
    // Closes the temporary file and gives it the name `target`, replacing whatever had it
    // in one step. On failure the temporary file is removed, and `target` is as it was.
    // The folder's entry is not flushed yet: that is SyncFolder's.
    std::error_code Commit(const std::filesystem::path& target);

    std::error_code Write(std::string_view bytes);
    std::error_code Close();

private:
    // Gives `make` new temporary names in `folder` until it makes a file with one (returns
    // no error) or fails other than on a name that is taken (returns the error). Each name is
    // where the interrupt handler finds it before the file is made, so that an interrupt
    // cannot come between the two; temp_ and slot_ are those of the file made.
    std::error_code
    MakeTemporary(const std::filesystem::path& folder,
                  const std::function<std::error_code(const std::filesystem::path&)>& make);
    void Discard() noexcept;

    // The system's part of temporary names: the n-th name this process tries in `folder`,
    // whether an error says a name is taken, the interrupt handler's record of names
    // (Remember returns the slot, or -1 when there is no room), and removing a name.
    static std::filesystem::path TemporaryPath(const std::filesystem::path& folder, unsigned n);
    static bool NameTaken(const std::error_code& error);
    static int Remember(const std::filesystem::path& path);
    static void Forget(int slot);
    static void RemoveName(const std::filesystem::path& name) noexcept;

    std::intptr_t handle_ = -1;
    std::filesystem::path temp_; // the temporary file's name, if it has one
    int slot_ = -1;              // where the interrupt handler finds that name
    bool unnamed_ = false;       // a temporary file without a name
};

// Whether `path` is a folder (following links); false when it cannot be told.
bool IsFolder(const std::filesystem::path& path);
// Flushes the entries of `folder` to the disk, where a renamed file is not on the disk
// until they are. A folder that cannot be opened, or a file system that cannot flush one,
// is no failure: there is nothing more to be done.
std::error_code SyncFolder(const std::filesystem::path& folder);

// The error for a name that is a folder where a file is wanted, and for a chain of
// symbolic links that does not end.
std::error_code FolderError();
std::error_code LinkLoopError();

// The program's own errors, beside the system's.
enum class OutputError {
    // A FIFO that no program reads from, which could only be written by waiting for one.
    kNoReader = 1,
};
const std::error_category& OutputCategory();
inline std::error_code make_error_code(OutputError error) {
    return {static_cast<int>(error), OutputCategory()};
}

// Whether the symbolic link `link` may be followed, as the system allows where it guards
// shared folders: in a folder that everyone may write to and that is sticky (/tmp, say),
// only a link that belongs to the process's user or to the folder's owner is followed,
// so that another user cannot plant one there that leads the program to a file of its
// own. Everywhere else any link is. (POSIX systems; Windows resolves links itself.)
bool MayFollowLink(const std::filesystem::path& link);

namespace hooks {
// Whether temporary files may be created without a name where the system allows it
// (default true); false makes the named kind testable on Linux.
void AllowUnnamedTemporaries(bool allow);
// Called by WriteListFile once the new list is in its temporary file, before it is flushed
// and put in place (none by default): a test stops a run there to interrupt it.
inline void (*whileTemporary)() = nullptr;
// Flushes the folder of a list just put in place, instead of SyncFolder (none by default):
// a test makes it fail as a failing disk would.
inline std::error_code (*syncFolder)(const std::filesystem::path& folder) = nullptr;
#ifdef _WIN32
// Runs the console's interrupt handler as Ctrl-C does; returns whether it took the event
// (false: the program then ends as it would have).
bool RunInterruptHandler();
#endif
} // namespace hooks

} // namespace sorvale

template <> struct std::is_error_code_enum<sorvale::OutputError> : std::true_type {};
