// Item data as the system gives it: a file opened for reading, or standard input.
// InputFile.cpp holds what every system shares; InputFile_posix.cpp and InputFile_win.cpp
// the rest.
#pragma once

#include "Sources.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace sorvale {

// An item data file opened for reading, read at offsets. Only regular files are accepted:
// a folder, a device, a FIFO or a socket is refused at once, without blocking.
class InputFile final : public RandomAccessSource {
public:
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size when opened: a read that ends before it (the file was cut short while being
    // read) is a failure of the reader.
    std::uint64_t Size() const override { return size_; }
    // Safe from several threads at once, each reading at its own pace.
    std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) override;

    // Fails as changed while read when the file's size or times are not what they were
    // when it was opened, as archivers tell a file written while they read it: the size,
    // the time it was last written, and the time its status last changed. The last one
    // changes with any name given to the file or taken from it too: a file that is renamed,
    // removed or linked while it is read is one that may have been written meanwhile, with
    // its time of last write put back. The reader calls it once, when all is read.
    void CheckUnchanged() const;

private:
    // What tells whether a file was written: as the system keeps them (the change time
    // only where there is one).
    struct Stamp {
        std::uint64_t Size = 0;
        std::int64_t Written = 0;
        std::int64_t Changed = 0;
    };
    Stamp StampNow() const;

    // The system's handle to the file, which closes it when the file goes: its
    // definition is the system's, in InputFile_posix.cpp or InputFile_win.cpp.
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::uint64_t size_ = 0; // when opened
    Stamp opened_;           // when opened
};

// The program's standard input, a pipe, a terminal or a file, read once from where it
// stands. It cannot be read again.
class StandardInput final : public ByteSource {
public:
    std::size_t Read(char* dst, std::size_t capacity) override;
    // The name by which the system opens standard input as a file ("/dev/stdin"), so that
    // a list is not written over it; empty where there is none, and the file it reads is
    // then compared by its identity.
    static std::filesystem::path FileName();
};

} // namespace sorvale
