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
class InputFile final : public ByteSource {
public:
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::size_t Read(char* dst, std::size_t capacity) override;

private:
    std::intptr_t handle_ = -1;
    std::uint64_t expected_ = 0; // size when opened
    std::uint64_t got_ = 0;
};

// A file being written. Each operation returns 0 or the system's error number.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates a new file with the usual permissions; fails if the name is taken, with an
    // error for which NameTaken is true.
    int CreateNew(const std::filesystem::path& path);
    // Opens `path` for writing in place if it exists and is a device or a FIFO (not a
    // regular file or a folder); `opened` tells whether it did.
    int OpenDevice(const std::filesystem::path& path, bool& opened);
    int Write(std::string_view bytes);
    int Close();

private:
    std::intptr_t handle_ = -1;
};

bool NameTaken(int error);
// Renames `from` over `to`, replacing it in one step.
int RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);
void RemoveFile(const std::filesystem::path& path) noexcept;
unsigned long ProcessId();

// Memory for the blocks of a list, to be released with std::free. Blocks of
// kLargeBlockSize or more are aligned so that the system may back them with huge pages.
// Throws std::bad_alloc.
inline constexpr std::size_t kLargeBlockSize = 2 * 1024 * 1024;
char* AllocateBlock(std::size_t size);

} // namespace sorvale
