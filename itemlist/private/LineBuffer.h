// The scan's buffer: the data read and not yet done with, in one allocation that never
// moves, with the bookkeeping that ties its bytes to their place in the data.
#pragma once

#include "Sources.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sorvale {

class LineBuffer {
public:
    // Room for at least `block` new bytes on every read, after up to `carry` bytes kept
    // from the piece of a long line before.
    LineBuffer(std::size_t block, std::size_t carry);

    // Reads what the source gives into the room after the bytes held. Returns false at the
    // end of the data, when nothing more came.
    bool Fill(ByteSource& source);

    // The bytes held: [Begin(), End()).
    const char* Begin() const { return bytes_.get(); }
    const char* End() const { return bytes_.get() + used_; }
    // The first byte not yet seen: the `carried` bytes before it were seen with the last
    // piece of a long line and are kept only for a key that crosses into this one.
    const char* Fresh() const { return bytes_.get() + carried_; }
    std::size_t Carried() const { return carried_; }
    std::size_t Capacity() const { return capacity_; }
    // Where the byte at `at` is in the data.
    std::uint64_t Offset(const char* at) const {
        return base_ + static_cast<std::uint64_t>(at - bytes_.get());
    }

    // Done with the bytes before `from`, the start of a line that has no end here yet.
    // When the rest is short enough to roll, it is moved to the front and the next Fill
    // completes it; returns false, changing nothing, when the line is too long for that
    // and must be taken piece by piece.
    bool Roll(const char* from);
    // Done with the whole piece of a long line held, but its last `keep` bytes (no more
    // than the piece, nor than the carry), which stay at the front, seen.
    void Carry(std::size_t keep);

private:
    // A line longer than half the buffer is taken piece by piece: so every read after a
    // roll fills at least half the buffer, and no byte is moved more than once per read.
    std::size_t RollLimit() const { return capacity_ / 2; }

    // carry + block + 1: the carried bytes of a long line, a block read after them, and
    // room for one more byte, so that a line of exactly a block and its LF fit whole.
    std::size_t capacity_;
    std::unique_ptr<char[]> bytes_;
    std::size_t used_ = 0;    // bytes held, from the front; used_ <= capacity_
    std::size_t carried_ = 0; // of them, seen before (see Fresh); carried_ <= used_
    std::uint64_t base_ = 0;  // where bytes_[0] is in the data
};

} // namespace sorvale
