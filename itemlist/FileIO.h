// The one place where the operating system shows through: opening and reading the item
// data file, the few file operations that replace a list file, and memory for long lists.
// FileIO.cpp builds on these; FileIO_posix.cpp and FileIO_win.cpp provide them.
#pragma once

#include "ItemList.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sorvale {

// The system's own words for an error number (errno, or a Windows error code).
std::string SystemReason(int error);

// An item data file opened for reading. Only regular files are accepted: a folder, a
// device or a FIFO is refused at once, without blocking. A file that ends before the size
// it had when opened (it was cut short while being read) is a failure.
class InputFile final : public ByteSource, public RandomAccessSource {
public:
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::size_t Read(char* dst, std::size_t capacity) override;
    bool CanReadAgain() const override { return true; }
    void ReadAgain(std::uint64_t offset, char* dst, std::size_t size) override;

    std::uint64_t Size() const override { return expected_; }
    // Safe from several threads at once; does not move the position Read reads from on
    // POSIX systems (on Windows it does: use one way of reading or the other).
    std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) override;

private:
    std::intptr_t handle_ = -1;
    std::uint64_t expected_ = 0; // size when opened
    std::uint64_t got_ = 0;
};

// The program's standard input, a pipe, a terminal or a file, read once from where it
// stands. It cannot be read again.
class StandardInput final : public ByteSource {
public:
    std::size_t Read(char* dst, std::size_t capacity) override;
};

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
    // interrupted (SIGINT, SIGTERM, SIGHUP; Ctrl-C or Ctrl-Break on Windows).
    int CreateTemporary(const std::filesystem::path& folder);
    // Flushes the file's data to the disk.
    int Sync();
    // Gives the temporary file the name `target`, replacing whatever had it in one step,
    // closes it and flushes the folder's entry to the disk. On failure the temporary
    // file is removed.
    int Commit(const std::filesystem::path& target);

    int Write(std::string_view bytes);
    int Close();

private:
    void Discard() noexcept;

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

// Makes `folder` the current folder; returns 0 or the system's error number.
int ChangeFolder(const std::filesystem::path& folder);
// The current folder; empty when the system cannot tell it (it was removed, say).
std::filesystem::path CurrentFolder();

// How many cores this process may run on (its affinity, where the system has one).
unsigned AvailableCores();

#ifdef _WIN32
// `path` as Windows' file calls take it: as it is, or past MAX_PATH in its \\?\ form.
std::wstring SystemPath(const std::filesystem::path& path);
#endif

// Tests only: whether temporary files may be created without a name (default true).
void AllowUnnamedTemporaries(bool allow);

} // namespace sorvale
