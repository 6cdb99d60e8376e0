/*
 * Keeps a sliding window of a byte stream: Fill appends after the bytes held, while Roll and Carry
 * move a tail to the front and set base_ to that tail's offset.
 */
#include "LineBuffer.h"

#include <algorithm>
#include <cstring>

namespace sorvale {

LineBuffer::LineBuffer(std::size_t block, std::size_t carry)
    : capacity_(carry + std::clamp<std::size_t>(block, 1, std::size_t{1} << 30) + 1),
      bytes_(std::make_unique<char[]>(capacity_)) {}

bool LineBuffer::Fill(ByteSource& source) {
    const std::size_t got = source.Read(bytes_.get() + used_, capacity_ - used_);
    used_ += got;
    return got != 0;
}

bool LineBuffer::Roll(const char* from) {
    const auto rest = static_cast<std::size_t>(End() - from);
    if (rest > RollLimit())
        return false;
    base_ = Offset(from);
    // The tail can overlap its new place at the front, which memcpy would not allow.
    std::memmove(bytes_.get(), from, rest);
    used_ = rest;
    carried_ = 0;
    return true;
}

void LineBuffer::Carry(std::size_t keep) {
    base_ = Offset(End() - keep);
    std::memmove(bytes_.get(), End() - keep, keep);
    used_ = keep;
    carried_ = keep;
}

} // namespace sorvale
