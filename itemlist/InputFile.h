// Item data as the system gives it: a file opened for reading, or standard input.
// InputFile.cpp holds what every system shares; InputFile_posix.cpp and InputFile_win.cpp
// the rest.
#pragma once

#include "Sources.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace sorvale {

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
    // Safe from several threads at once, each reading at its own pace; does not move the
    // position Read reads from.
    std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) override;

private:
    // Up to `capacity` bytes from the position Read reads from; 0 at the end.
    std::size_t ReadNext(char* dst, std::size_t capacity);

    std::intptr_t handle_ = -1;
    std::uint64_t expected_ = 0; // size when opened
    std::uint64_t got_ = 0;      // bytes Read has given
};

// The program's standard input, a pipe, a terminal or a file, read once from where it
// stands. It cannot be read again.
class StandardInput final : public ByteSource {
public:
    std::size_t Read(char* dst, std::size_t capacity) override;
};

// The first `size` bytes of a file (fewer if it is shorter).
std::string ReadHead(const std::filesystem::path& path, std::size_t size);

} // namespace sorvale
