// The storage of a list: the names of the items of one grade, as the text of the list
// file, newest first.
#pragma once

#include "WideText.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvale {

// The text of a list is each name followed by CR LF, the name found last first. It is kept
// that way as it grows, in blocks that are never moved: each block fills from its end, and
// the newest block comes first. A list of wide text (UTF-16, UTF-32) holds its names in the
// scan's form (see UnitText.h), and its text is in its encoding: the byte order mark, then
// each name followed by CR LF, all in units of the encoding; an empty list is no text at all.
class NameList {
public:
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Bytes held; the bytes of the text for 8-bit text.
    std::size_t Size() const { return size_; }

    // The encoding of the text, that of the item data; 8-bit unless set.
    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }

    // Adds the newest entry.
    void Add(std::string_view name);
    // Puts the entries of `newer`, all found after these, in front of them, without
    // copying them.
    void Join(NameList&& newer);

    // The text, newest first.
    std::string Text() const;
    // Hands the text to `write` in consecutive pieces (a block each), without building it
    // whole.
    void WriteText(const std::function<void(std::string_view)>& write) const;

private:
    struct FreeBlock {
        void operator()(char* bytes) const noexcept;
    };
    struct Block {
        std::unique_ptr<char[], FreeBlock> Bytes;
        std::size_t Used = 0;     // the last `Used` bytes hold entries
        std::size_t Capacity = 0; // bytes allocated
    };
    std::vector<Block> blocks_; // oldest first; each holds its entries newest first
    std::size_t count_ = 0;     // entries in all blocks
    std::size_t size_ = 0;      // bytes of text in all blocks
    TextEncoding encoding_ = TextEncoding::EightBit;
};

// How many items a list holds, in words: "1 item", "8 items", "0 items"; in the user's
// language, with the count written as `digits` (as the desktop's locale writes it, say).
std::string ItemCount(std::size_t count);
std::string ItemCount(std::size_t count, std::string_view digits);

} // namespace sorvale
