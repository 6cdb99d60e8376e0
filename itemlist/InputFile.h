// Item data as the system gives it: a file opened for reading, or standard input.
// InputFile.cpp holds what every system shares; InputFile_posix.cpp and InputFile_win.cpp
// the rest.
#pragma once

#include "Sources.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace sorvale {

// An item data file opened for reading. Only regular files are accepted: a folder, a
// device, a FIFO or a socket is refused at once, without blocking. A file that ends before
// the size it had when opened (it was cut short while being read) is a failure; so is one
// whose size or times tell, once it is read to its end, that it was written meanwhile.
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

    // Fails as changed while read when the file's size or times are not what they were
    // when it was opened, as archivers tell a file written while they read it: the size,
    // the time it was last written, and the time its status last changed. The last one
    // changes with any name given to the file or taken from it too: a file that is renamed,
    // removed or linked while it is read is one that may have been written meanwhile, with
    // its time of last write put back.
    // Read calls it at the end of the data; a reader in ranges, once all are read.
    void CheckUnchanged() const;

private:
    // What tells whether a file was written: as the system keeps them (the change time
    // only where there is one).
    struct Stamp {
        std::uint64_t size = 0;
        std::int64_t written = 0;
        std::int64_t changed = 0;
    };
    Stamp StampNow() const;
    // Up to `capacity` bytes from the position Read reads from; 0 at the end.
    std::size_t ReadNext(char* dst, std::size_t capacity);
    std::size_t ReadAtOffset(std::uint64_t offset, char* dst, std::size_t capacity);

    // The system's handle to the file, which closes it when the file goes: its
    // definition is the system's, in InputFile_posix.cpp or InputFile_win.cpp.
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::uint64_t expected_ = 0; // size when opened
    std::uint64_t got_ = 0;      // bytes Read has given
    Stamp opened_;               // when opened
};

namespace hooks {
// Runs `act` once, after the next read of an InputFile (by Read or ReadAt, on whichever
// thread); to change a file while it is being read. An empty one disarms it.
void AfterNextInputRead(std::function<void()> act);
} // namespace hooks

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
