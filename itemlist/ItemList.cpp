#include "ItemList.h"

#include "Bytes.h"
#include "FileIO.h"
#include "Kernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sorvale {

namespace {

// The keys and how a line is tested against them. All keys are searched through their
// longest common prefix, so several grades cost one search of the data.
class Matcher {
public:
    explicit Matcher(std::span<const std::string_view> keys) : keys_(keys.begin(), keys.end()) {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            // A key holding a line break can never lie inside a line.
            if (keys_[i].find('\n') == std::string_view::npos)
                live_.push_back(i);
        }
        if (!live_.empty()) {
            std::string_view prefix = keys_[live_[0]];
            for (const std::size_t i : live_) {
                const auto& key = keys_[i];
                const auto diff =
                    std::mismatch(prefix.begin(), prefix.end(), key.begin(), key.end());
                prefix = prefix.substr(0, static_cast<std::size_t>(diff.first - prefix.begin()));
            }
            prefix_ = prefix;
            pair_ = BytePair::For(prefix_);
            for (const std::size_t i : live_) {
                if (keys_[i].size() == prefix_.size())
                    exact_.push_back(i);
                else
                    byNextByte_[static_cast<unsigned char>(keys_[i][prefix_.size()])].push_back(i);
            }
            // The prefix and a mask of its bytes as two 8-byte words, for a compare
            // without a call when the prefix is short.
            char bytes[16] = {}, mask[16] = {};
            const std::size_t n = std::min<std::size_t>(prefix_.size(), 16);
            std::memcpy(bytes, prefix_.data(), n);
            std::memset(mask, 0xFF, n);
            std::memcpy(prefixWords_, bytes, 16);
            std::memcpy(prefixMask_, mask, 16);
        }
        longest_ = 0;
        for (const auto& key : keys_)
            longest_ = std::max(longest_, key.size());
        found_.assign(keys_.size(), 0);
        foundList_.reserve(keys_.size());
        liveCount_ = live_.size();
        left_ = liveCount_;
    }

    bool Empty() const { return live_.empty(); }
    std::size_t LiveCount() const { return liveCount_; }
    std::size_t Longest() const { return longest_; }
    std::size_t KeyCount() const { return keys_.size(); }
    std::string_view Prefix() const { return prefix_; }
    const BytePair& Pair() const { return pair_; }

    // A line is tested by calling BeginLine, then MatchAt for each place in it where the
    // common prefix may start (until AllFound), then reading Found().
    void BeginLine() {
        for (const std::size_t i : foundList_)
            found_[i] = 0;
        foundList_.clear();
        left_ = liveCount_;
    }

    // Tests the keys at `at`, in data that ends at `end`. The data holds whole lines, so a
    // key's bytes (which hold no LF) are inside the line of `at`; only a CR that ends the
    // line, just before its LF, is no part of it.
    void MatchAt(const char* at, const char* end) {
        const auto room = static_cast<std::size_t>(end - at);
        if (prefix_.size() <= 16 && room >= 16) {
            std::uint64_t word[2];
            std::memcpy(word, at, 16);
            if (((word[0] ^ prefixWords_[0]) & prefixMask_[0]) |
                ((word[1] ^ prefixWords_[1]) & prefixMask_[1]))
                return;
        } else if (room < prefix_.size() || std::memcmp(at, prefix_.data(), prefix_.size()) != 0) {
            return;
        }
        // Only the keys whose next byte is the one here can match.
        const std::size_t plen = prefix_.size();
        for (const std::size_t i : exact_)
            Try(i, at, room);
        if (room > plen) {
            for (const std::size_t i : byNextByte_[static_cast<unsigned char>(at[plen])])
                Try(i, at, room);
        }
    }

    // Tests key `i` at `at`, whose first bytes are known to match.
    void Try(std::size_t i, const char* at, std::size_t room) {
        const auto& key = keys_[i];
        if (found_[i] || room < key.size())
            return;
        // The suffixes past the common prefix are short: compare them in place rather
        // than through a call.
        std::size_t k = prefix_.size();
        while (k < key.size() && at[k] == key[k])
            ++k;
        if (k < key.size() || (key.back() == '\r' && room > k && at[k] == '\n'))
            return;
        Mark(i);
    }

    // Tests the whole line content [line, end) when there is no common prefix to search for.
    void MatchWhole(const char* line, const char* end) {
        const std::string_view text(line, static_cast<std::size_t>(end - line));
        for (const std::size_t i : live_) {
            if (!found_[i] && text.find(keys_[i]) != std::string_view::npos)
                Mark(i);
        }
    }

    bool AllFound() const { return left_ == 0; }
    bool AnyFound() const { return left_ != liveCount_; }

    // Marks the keys that occur anywhere in [begin, end); used on pieces of long lines.
    void MatchPiece(const char* begin, const char* end, std::vector<char>& found) const {
        const std::string_view text(begin, static_cast<std::size_t>(end - begin));
        for (const std::size_t i : live_) {
            if (!found[i] && text.find(keys_[i]) != std::string_view::npos)
                found[i] = 1;
        }
    }

    // The keys found in the current line, in the order they were found.
    const std::vector<std::size_t>& Found() const { return foundList_; }

private:
    std::vector<std::string_view> keys_;
    std::vector<std::size_t> live_;
    std::vector<std::size_t> exact_;                       // live keys equal to the prefix
    std::array<std::vector<std::size_t>, 256> byNextByte_; // the others, by their next byte
    std::string prefix_;
    std::uint64_t prefixWords_[2] = {};
    std::uint64_t prefixMask_[2] = {};
    BytePair pair_;
    std::size_t longest_ = 0;
    void Mark(std::size_t key) {
        found_[key] = 1;
        foundList_.push_back(key);
        --left_;
    }

    std::vector<char> found_;
    std::vector<std::size_t> foundList_;
    std::size_t liveCount_ = 0;
    std::size_t left_ = 0; // live keys not found in the current line
};

// The scan of one source. Whole lines inside the buffer take the fast road (ScanLines:
// one vector pass finds line ends and key candidates together). A line too long for the
// buffer is taken piece by piece (the LongLine part) so that memory stays bounded.
class Scan {
public:
    Scan(std::span<const std::string_view> keys, const ScanOptions& options)
        : matcher_(keys), lists_(keys.size()) {
        carry_ = matcher_.Longest();
        capacity_ =
            std::clamp<std::size_t>(options.blockSize, 1, std::size_t{1} << 30) + carry_ + 1;
        buffer_ = std::make_unique<char[]>(capacity_);
        // One key: search for it alone, and find a line's ends only around a hit.
        const bool one = matcher_.LiveCount() == 1;
        scanLines_ = one ? &Scan::ScanOneKeyWith<ScalarKernel> : &Scan::ScanLinesWith<ScalarKernel>;
#ifdef SORVALE_X86
        if (options.kernel == ScanKernel::Fastest && __builtin_cpu_supports("avx2"))
            scanLines_ = one ? &Scan::ScanOneKeyAvx2 : &Scan::ScanLinesAvx2;
        else if (options.kernel != ScanKernel::Plain)
            scanLines_ = one ? &Scan::ScanOneKeySse2 : &Scan::ScanLinesSse2;
#endif
    }

    std::vector<ItemList> Run(ByteSource& source) {
        source_ = &source;
        std::size_t used = 0;
        for (;;) {
            const std::size_t got = source.Read(buffer_.get() + used, capacity_ - used);
            const bool eof = got == 0;
            used += got;
            if (matcher_.Empty()) {
                base_ += used;
                used = 0;
                if (eof)
                    break;
                continue;
            }
            const char* data = buffer_.get();
            const char* end = data + used;
            const char* from = data;
            if (long_) {
                const char* lf = FindByte(data + longSeen_, end, '\n');
                if (lf == nullptr && !eof) {
                    used = KeepLongLine(data, end);
                    continue;
                }
                FinishLongLine(lf != nullptr ? lf : end, lf != nullptr);
                from = lf != nullptr ? lf + 1 : end;
            }
            // Lines that end inside the buffer; at the end of the data the last line
            // counts without a terminator.
            const char* complete = end;
            if (!eof) {
                const char* lastLf = FindLastByte(from, end, '\n');
                complete = lastLf != nullptr ? lastLf + 1 : from;
            }
            ScanLines(from, complete);
            if (eof)
                break;
            const auto rest = static_cast<std::size_t>(end - complete);
            if (rest <= capacity_ / 2) {
                std::memmove(buffer_.get(), complete, rest);
                base_ += static_cast<std::uint64_t>(complete - data);
                used = rest;
            } else {
                StartLongLine();
                used = KeepLongLine(complete, end);
            }
        }
        return std::move(lists_);
    }

private:
    // Whole lines in [begin, end): each ends with an LF, but the last one may end at `end`.
    void ScanLines(const char* begin, const char* end) {
        if (matcher_.Prefix().empty())
            return ScanEveryLine(begin, end);
        (this->*scanLines_)(begin, end);
    }

    // One pass over the data finds, 32 bytes at a time, both the line feeds and the places
    // where the keys' common prefix may start. Stretches with neither cost a few vector
    // instructions; a line is only looked at when a key was found in it.
    template <class Kernel> void ScanLinesWith(const char* begin, const char* end) {
        const BytePair& pair = matcher_.Pair();
        const std::size_t reach = std::max(pair.first, pair.second) + kKernelWidth;
        const char* line = begin;
        const char* p = begin;
        matcher_.BeginLine();
        if (static_cast<std::size_t>(end - begin) >= reach) {
            for (const char* last = end - reach; p <= last; p += kKernelWidth) {
                const KernelMasks masks = Kernel::At(p, pair);
                if (masks.candidates == 0 && !matcher_.AnyFound()) {
                    if (masks.lineFeeds != 0)
                        line = p + (31 - std::countl_zero(masks.lineFeeds)) + 1;
                    continue;
                }
                for (std::uint32_t events = masks.candidates | masks.lineFeeds; events != 0;
                     events &= events - 1) {
                    const char* at = p + std::countr_zero(events);
                    if (*at == '\n') {
                        EndLine(line, at, true);
                        line = at + 1;
                    } else if (!matcher_.AllFound()) {
                        matcher_.MatchAt(at, end);
                    }
                }
            }
        }
        for (; p < end; ++p) {
            if (*p == '\n') {
                EndLine(line, p, true);
                line = p + 1;
            } else if (!matcher_.AllFound()) {
                matcher_.MatchAt(p, end);
            }
        }
        if (line < end)
            EndLine(line, end, false);
    }

    void ScanLinesAvx2(const char* begin, const char* end);
    void ScanLinesSse2(const char* begin, const char* end);

    // The same for one key: the data is searched for the key alone, 32 bytes at a time,
    // and only a line with a hit is looked for (backwards to its start, forwards to its
    // end). Lines without the key cost nothing beyond the search.
    template <class Kernel> void ScanOneKeyWith(const char* begin, const char* end) {
        const BytePair& pair = matcher_.Pair();
        const std::size_t reach = std::max(pair.first, pair.second) + kKernelWidth;
        const char* floor = begin; // no line starts before it
        const char* p = begin;
        matcher_.BeginLine();
        for (;;) {
            const char* hit = nullptr;
            for (; !hit && static_cast<std::size_t>(end - p) >= reach; p += kKernelWidth) {
                for (std::uint32_t c = Kernel::Candidates(p, pair); c != 0; c &= c - 1) {
                    const char* at = p + std::countr_zero(c);
                    matcher_.MatchAt(at, end);
                    if (matcher_.AnyFound()) {
                        hit = at;
                        break;
                    }
                }
            }
            for (; !hit && p < end; ++p) {
                matcher_.MatchAt(p, end);
                if (matcher_.AnyFound())
                    hit = p;
            }
            if (hit == nullptr)
                return;
            const char* lineStart = FindLastByte(floor, hit, '\n');
            lineStart = lineStart != nullptr ? lineStart + 1 : floor;
            const char* lf = FindByte(hit, end, '\n');
            EndLine(lineStart, lf != nullptr ? lf : end, lf != nullptr);
            if (lf == nullptr)
                return;
            floor = p = lf + 1;
        }
    }

    void ScanOneKeyAvx2(const char* begin, const char* end);
    void ScanOneKeySse2(const char* begin, const char* end);

    // The line [line, lineEnd) is over: take its name if a key was found in it.
    void EndLine(const char* line, const char* lineEnd, bool atLf) {
        if (!matcher_.AnyFound())
            return;
        TakeName(line, ContentEnd(line, lineEnd, atLf));
        matcher_.BeginLine();
    }

    void ScanEveryLine(const char* begin, const char* end) {
        for (const char* line = begin; line < end;) {
            const char* lf = FindByte(line, end, '\n');
            const char* lineEnd = lf != nullptr ? lf : end;
            matcher_.MatchWhole(line, ContentEnd(line, lineEnd, lf != nullptr));
            EndLine(line, lineEnd, lf != nullptr);
            if (lf == nullptr)
                return;
            line = lf + 1;
        }
    }

    // CR LF ends a line; a CR elsewhere is an ordinary byte.
    static const char* ContentEnd(const char* line, const char* lineEnd, bool atLf) {
        return atLf && lineEnd > line && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
    }

    void TakeName(const char* line, const char* end) {
        const char* open = FindByteNear(line, end, '[');
        if (open == nullptr)
            return;
        const char* close = FindByteNear(open + 1, end, ']');
        const char* nameEnd = close != nullptr ? close : end;
        const std::string_view name(open + 1, static_cast<std::size_t>(nameEnd - open - 1));
        for (const std::size_t key : matcher_.Found())
            lists_[key].Add(name);
    }

    // A line that did not fit: what is known of it so far.
    enum class Bracket { Before, Open, Closed };

    void StartLongLine() {
        long_ = true;
        longFound_.assign(matcher_.KeyCount(), 0);
        bracket_ = Bracket::Before;
        name_.clear();
        nameLength_ = 0;
        nameDropped_ = false;
        longSeen_ = 0;
    }

    // Where the byte at `at` in the buffer is in the data.
    std::uint64_t Offset(const char* at) const {
        return base_ + static_cast<std::uint64_t>(at - buffer_.get());
    }

    bool AnyLongFound() const {
        return std::find(longFound_.begin(), longFound_.end(), 1) != longFound_.end();
    }

    // Takes the bytes [begin, end) of the name of a long line. While no key was found in
    // the line, a name longer than a block is not held but read again at the line's end,
    // where the source allows it: a line that joins no list costs no more memory than a
    // short one.
    void TakeNamePiece(const char* begin, const char* end) {
        const auto size = static_cast<std::size_t>(end - begin);
        if (!nameDropped_ && name_.size() + size > capacity_ && !AnyLongFound() &&
            source_->CanReadAgain()) {
            nameDropped_ = true;
            name_.clear();
            name_.shrink_to_fit();
        }
        if (!nameDropped_)
            name_.append(begin, end);
        nameLength_ += size;
    }

    // Takes the piece [begin, end) of a long line. Its first `longSeen_` bytes were taken
    // before and are only there to find keys that cross pieces. Keys are looked for up to
    // `keyEnd`.
    void ConsumeLongPiece(const char* begin, const char* end, const char* keyEnd) {
        matcher_.MatchPiece(begin, keyEnd, longFound_);
        const char* p = begin + longSeen_;
        if (bracket_ == Bracket::Before) {
            const char* open = FindByte(p, end, '[');
            if (open == nullptr)
                return;
            bracket_ = Bracket::Open;
            p = open + 1;
            nameStart_ = Offset(p);
        }
        if (bracket_ == Bracket::Open) {
            const char* close = FindByte(p, end, ']');
            TakeNamePiece(p, close != nullptr ? close : end);
            if (close != nullptr)
                bracket_ = Bracket::Closed;
        }
    }

    // Takes the piece [begin, end) of a line that goes on past it, and keeps its last
    // bytes at the front of the buffer, enough for a key that crosses into the next
    // piece; returns how many.
    std::size_t KeepLongLine(const char* begin, const char* end) {
        // A CR at the very end may turn out to be part of the line's CR LF, which no key
        // may include; it stays in the kept bytes and is looked at again.
        ConsumeLongPiece(begin, end, end > begin && end[-1] == '\r' ? end - 1 : end);
        const std::size_t keep = std::min(carry_, static_cast<std::size_t>(end - begin));
        base_ = Offset(end - keep);
        std::memmove(buffer_.get(), end - keep, keep);
        longSeen_ = keep;
        return keep;
    }

    // The long line ends at `end`, which is an LF when `atLf` and else the end of the data.
    void FinishLongLine(const char* end, bool atLf) {
        const char* begin = buffer_.get();
        const bool crLf = atLf && end > begin && end[-1] == '\r';
        ConsumeLongPiece(begin, end, crLf ? end - 1 : end);
        // A name still open ran to the end of the line, over the CR of its CR LF.
        if (crLf && bracket_ == Bracket::Open && nameLength_ > 0) {
            --nameLength_;
            if (!nameDropped_)
                name_.pop_back();
        }
        if (bracket_ != Bracket::Before && AnyLongFound()) {
            if (nameDropped_) {
                name_.resize(nameLength_);
                source_->ReadAgain(nameStart_, name_.data(), nameLength_);
            }
            for (std::size_t i = 0; i < longFound_.size(); ++i) {
                if (longFound_[i])
                    lists_[i].Add(name_);
            }
        }
        long_ = false;
        name_.clear();
        name_.shrink_to_fit();
    }

    Matcher matcher_;
    void (Scan::*scanLines_)(const char*, const char*);
    std::vector<ItemList> lists_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t carry_ = 0;

    bool long_ = false;
    std::size_t longSeen_ = 0; // bytes at the front of the buffer already taken
    std::vector<char> longFound_;
    Bracket bracket_ = Bracket::Before;
    std::string name_;
    std::uint64_t nameStart_ = 0; // where the name starts in the data
    std::size_t nameLength_ = 0;
    bool nameDropped_ = false; // not held: read again if the line joins a list
    ByteSource* source_ = nullptr;
    std::uint64_t base_ = 0; // where the buffer's first byte is in the data
};

#ifdef SORVALE_X86
// Compiled for the vector unit each names, with the kernel inlined into the loop.
__attribute__((target("avx2"), flatten)) void Scan::ScanLinesAvx2(const char* begin,
                                                                  const char* end) {
    ScanLinesWith<Avx2Kernel>(begin, end);
}

__attribute__((flatten)) void Scan::ScanLinesSse2(const char* begin, const char* end) {
    ScanLinesWith<Sse2Kernel>(begin, end);
}

__attribute__((target("avx2"), flatten)) void Scan::ScanOneKeyAvx2(const char* begin,
                                                                   const char* end) {
    ScanOneKeyWith<Avx2Kernel>(begin, end);
}

__attribute__((flatten)) void Scan::ScanOneKeySse2(const char* begin, const char* end) {
    ScanOneKeyWith<Sse2Kernel>(begin, end);
}
#endif

} // namespace

void ByteSource::ReadAgain(std::uint64_t, char*, std::size_t) {
    throw ItemListError("The data cannot be read again");
}

void ItemList::Add(std::string_view name) {
    const std::size_t need = name.size() + 2;
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < need) {
        // A small first block for short lists, then large ones that the system can back
        // with huge pages: a long list then costs few page faults.
        const std::size_t capacity =
            std::max<std::size_t>(need, blocks_.empty() ? 64 * 1024 : kLargeBlockSize);
        blocks_.push_back(
            {std::unique_ptr<char[], FreeBlock>(AllocateBlock(capacity)), 0, capacity});
    }
    // Blocks fill from their end, so each holds its entries newest first already.
    Block& block = blocks_.back();
    char* at = block.bytes.get() + block.capacity - block.used - need;
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\r';
    at[name.size() + 1] = '\n';
    block.used += need;
    size_ += need;
    ++count_;
}

void ItemList::Join(ItemList&& newer) {
    // Blocks are kept oldest first; each holds its entries newest first.
    blocks_.insert(blocks_.end(), std::make_move_iterator(newer.blocks_.begin()),
                   std::make_move_iterator(newer.blocks_.end()));
    count_ += newer.count_;
    size_ += newer.size_;
    newer.blocks_.clear();
    newer.count_ = 0;
    newer.size_ = 0;
}

void ItemList::FreeBlock::operator()(char* bytes) const noexcept {
    std::free(bytes);
}

void ItemList::WriteText(const std::function<void(std::string_view)>& write) const {
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block)
        write({block->bytes.get() + block->capacity - block->used, block->used});
}

std::string ItemList::Text() const {
    std::string text;
    text.reserve(size_);
    WriteText([&](std::string_view piece) { text.append(piece); });
    return text;
}

std::vector<ItemList> CollectItemLists(ByteSource& source, std::span<const std::string_view> keys,
                                       const ScanOptions& options) {
    return Scan(keys, options).Run(source);
}

std::vector<ItemList> CollectItemLists(const std::filesystem::path& path,
                                       std::span<const std::string_view> keys,
                                       const ScanOptions& options) {
    InputFile file(path);
    if (options.threads > 1)
        return CollectItemLists(static_cast<RandomAccessSource&>(file), keys, options);
    return CollectItemLists(static_cast<ByteSource&>(file), keys, options);
}

std::string ReadHead(const std::filesystem::path& path, std::size_t size) {
    InputFile file(path);
    std::string head(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = file.Read(head.data() + got, size - got);
        if (n == 0)
            break;
        got += n;
    }
    head.resize(got);
    return head;
}

void MakeItemList(ByteSource& source, const GradeOption& grade, ItemList& buffer) {
    const std::string_view key = grade.Key;
    buffer = std::move(CollectItemLists(source, std::span(&key, 1)).front());
    WriteListFile(ListFileName(grade), buffer);
}

void MakeItemList(const std::filesystem::path& path, const GradeOption& grade, ItemList& buffer) {
    InputFile file(path);
    MakeItemList(file, grade, buffer);
}

} // namespace sorvale
