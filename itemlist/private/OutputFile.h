// Writing a list file: the few operations that replace one, as the system offers them.
// OutputFile.cpp holds what every system shares; OutputFile_posix.cpp and
// OutputFile_win.cpp the rest. ListFile.cpp builds the policy on them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace sorvale {

// A file being written. Each operation returns 0 or the system's error number.
class OutputFile {
public:
    OutputFile() = default;
    // Closes the file; a temporary one that was not committed is removed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens one of the program's own open streams, named as /dev/stdout, /dev/stderr,
    // /dev/fd/N or /proc/self/fd/N, to be written as it stands (appended to where it
    // appends, into a pipe where it is one). `opened` tells whether `path` named one.
    int OpenOwnStream(const std::filesystem::path& path, bool& opened);
    // Opens `path` for writing in place if it exists and is a device or a FIFO (not a
    // regular file or a folder); `opened` tells whether it did.
    int OpenDevice(const std::filesystem::path& path, bool& opened);

    // Creates a new file in `folder` that is to replace another: one without a name where
    // the system allows it (Linux), else one with a short temporary name. It has the
    // permissions of any newly created file. A named one is removed if the program is
    // interrupted (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows Ctrl-C, Ctrl-Break or the
    // console closed).
    int CreateTemporary(const std::filesystem::path& folder);
    // Gives the temporary file what the file at `original` has besides its content: its
    // permissions, its owner and group where the process may set them, and its access
    // ACL. Where `original` does not exist, the new file keeps what it was created with.
    int TakeAttributesOf(const std::filesystem::path& original);
    // Flushes the file's data to the disk.
    int Sync();
    // Gives the temporary file the name `target`, replacing whatever had it in one step,
    // closes it and flushes the folder's entry to the disk. On failure the temporary
    // file is removed.
    int Commit(const std::filesystem::path& target);

    int Write(std::string_view bytes);
    int Close();

private:
    // Gives `make` new temporary names in `folder` until it makes a file with one (returns
    // 0) or fails other than on a name that is taken (returns the error). Each name is
    // where the interrupt handler finds it before the file is made, so that an interrupt
    // cannot come between the two; temp_ and slot_ are those of the file made.
    int MakeTemporary(const std::filesystem::path& folder,
                      const std::function<int(const std::filesystem::path&)>& make);
    void Discard() noexcept;

    // The system's part of temporary names: the n-th name this process tries in `folder`,
    // whether an error says a name is taken, the interrupt handler's record of names
    // (Remember returns the slot, or -1 when there is no room), and removing a name.
    static std::filesystem::path TemporaryPath(const std::filesystem::path& folder, unsigned n);
    static bool NameTaken(int error);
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
// The error for a name that is a folder where a file is wanted, and for a chain of
// symbolic links that does not end.
int FolderError();
int LinkLoopError();
// An error of the program's own, beside the system's numbers: a FIFO that no program
// reads from, which could only be written by waiting for one.
inline constexpr int kNoReaderError = -1;

// Whether the symbolic link `link` may be followed, as the system allows where it guards
// shared folders: in a folder that everyone may write to and that is sticky (/tmp, say),
// only a link that belongs to the process's user or to the folder's owner is followed,
// so that another user cannot plant one there that leads the program to a file of its
// own. Everywhere else, and on systems without such folders, any link is.
bool MayFollowLink(const std::filesystem::path& link);

namespace hooks {
// Whether temporary files may be created without a name where the system allows it
// (default true); false makes the named kind testable on Linux.
void AllowUnnamedTemporaries(bool allow);
// Called by WriteListFile once the new list is in its temporary file, before it is flushed
// and put in place (none by default): a test stops a run there to interrupt it.
inline void (*whileTemporary)() = nullptr;
#ifdef _WIN32
// Runs the console's interrupt handler as Ctrl-C does; returns whether it took the event
// (false: the program then ends as it would have).
bool RunInterruptHandler();
#endif
} // namespace hooks

} // namespace sorvale
