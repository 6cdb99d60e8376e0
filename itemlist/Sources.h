// Where the scan gets its bytes from: a stream read once from start to end, or data that
// can be read at any offset by several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sorvale {

// Data read from start to end. Read fills at most `capacity` bytes and returns how many it
// gave; 0 means the end of the data. Failures throw ItemListError.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t Read(char* dst, std::size_t capacity) = 0;

    // Whether bytes already read can be read again (a regular file's can). Then a long
    // name need not be held in memory while its line is read, only once the line turns
    // out to join a list.
    virtual bool CanReadAgain() const { return false; }
    // Reads the `size` bytes at `offset` of the data again.
    virtual void ReadAgain(std::uint64_t offset, char* dst, std::size_t size);
};

// Data that can be read at any offset, by several threads at once (a regular file).
class RandomAccessSource {
public:
    virtual ~RandomAccessSource() = default;
    // The size when the data was opened; a shorter read before it is a failure.
    virtual std::uint64_t Size() const = 0;
    // Reads up to `capacity` bytes at `offset`; returns how many, 0 at the end.
    virtual std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) = 0;
    // Reads exactly `size` bytes at `offset`; data that ends before them was changed
    // while it was read.
    void ReadExactlyAt(std::uint64_t offset, char* dst, std::size_t size);
};

// What the reader of a file tells its caller as it goes: each read of the file's bytes,
// as it ends, on the thread that made it (several at once when the file is read in
// ranges). A caller that must act while a file is being read acts here.
class ReadEvents {
public:
    virtual ~ReadEvents() = default;
    virtual void AfterRead() = 0;
};

} // namespace sorvale
