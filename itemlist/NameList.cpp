// The storage of a list: blocks that never move, each filled from its end.
#include "NameList.h"

#include "SystemInternals.h"
#include "Texts.h"
#include "UnitText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace sorvale {

void NameList::Add(std::string_view name) {
    const std::size_t need = name.size() + 2;
    if (blocks_.empty() || blocks_.back().Capacity - blocks_.back().Used < need) {
        // A small first block for short lists, then large ones that the system can back
        // with huge pages: a long list then costs few page faults.
        const std::size_t capacity =
            std::max<std::size_t>(need, blocks_.empty() ? 64 * 1024 : kLargeBlockSize);
        blocks_.push_back(
            {std::unique_ptr<char[], FreeBlock>(AllocateBlock(capacity)), 0, capacity});
    }
    // Blocks fill from their end, so each holds its entries newest first already.
    Block& block = blocks_.back();
    char* at = block.Bytes.get() + block.Capacity - block.Used - need;
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\r';
    at[name.size() + 1] = '\n';
    block.Used += need;
    size_ += need;
    ++count_;
}

void NameList::Join(NameList&& newer) {
    // Blocks are kept oldest first; each holds its entries newest first.
    blocks_.insert(blocks_.end(), std::make_move_iterator(newer.blocks_.begin()),
                   std::make_move_iterator(newer.blocks_.end()));
    count_ += newer.count_;
    size_ += newer.size_;
    newer.blocks_.clear();
    newer.count_ = 0;
    newer.size_ = 0;
}

void NameList::FreeBlock::operator()(char* bytes) const noexcept {
    std::free(bytes);
}

void NameList::WriteText(const std::function<void(std::string_view)>& write) const {
    if (encoding_ == TextEncoding::EightBit) {
        for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block)
            write({block->Bytes.get() + block->Capacity - block->Used, block->Used});
        return;
    }
    if (count_ == 0)
        return;
    write(ByteOrderMark(encoding_));
    // Each block in parts of whole units: a part never ends inside a unit's bytes, whose
    // continuation bytes are 0x80 to 0xBF.
    constexpr std::size_t kPart = 64 * 1024;
    std::string encoded;
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
        std::string_view rest(block->Bytes.get() + block->Capacity - block->Used, block->Used);
        while (!rest.empty()) {
            std::size_t part = std::min(kPart, rest.size());
            while (part < rest.size() && (static_cast<unsigned char>(rest[part]) & 0xC0) == 0x80)
                ++part;
            encoded.clear();
            AppendEncoded(rest.substr(0, part), encoding_, encoded);
            write(encoded);
            rest.remove_prefix(part);
        }
    }
}

std::string NameList::Text() const {
    std::string text;
    text.reserve(size_);
    WriteText([&](std::string_view piece) { text.append(piece); });
    return text;
}

std::string ItemCount(std::size_t count) {
    return ItemCount(count, std::to_string(count));
}

std::string ItemCount(std::size_t count, std::string_view digits) {
    return TrPlural("%s item", "%s items", count, digits);
}

} // namespace sorvale
