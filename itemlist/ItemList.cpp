#include "ItemList.h"

#include "FileIO.h"
#include "LiteralFinder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace sorvale {

namespace {

const char* FindByte(const char* begin, const char* end, char c) {
    return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

// Start of the line that holds `at`, searching back no further than `floor`.
const char* LineStart(const char* floor, const char* at) {
    while (at > floor && at[-1] != '\n')
        --at;
    return at;
}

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
                const auto diff = std::mismatch(prefix.begin(), prefix.end(), key.begin(), key.end());
                prefix = prefix.substr(0, static_cast<std::size_t>(diff.first - prefix.begin()));
            }
            prefix_.emplace(prefix);
        }
        longest_ = 0;
        for (const auto& key : keys_)
            longest_ = std::max(longest_, key.size());
        found_.assign(keys_.size(), 0);
    }

    bool Empty() const { return live_.empty(); }
    std::size_t Longest() const { return longest_; }
    std::size_t KeyCount() const { return keys_.size(); }
    const LiteralFinder& Prefix() const { return *prefix_; }

    // Marks in Found() the keys that the line content [line, end) holds, given that the
    // first occurrence of the common prefix in it is at `hit`. Returns whether any does.
    bool MatchLine(const char* line, const char* hit, const char* end) {
        std::fill(found_.begin(), found_.end(), 0);
        bool any = false;
        if (prefix_->size() == 0) {
            const std::string_view text(line, static_cast<std::size_t>(end - line));
            for (const std::size_t i : live_) {
                found_[i] = text.find(keys_[i]) != std::string_view::npos;
                any = any || found_[i];
            }
            return any;
        }
        std::size_t left = live_.size();
        const std::size_t plen = prefix_->size();
        for (const char* at = hit; at != nullptr && left > 0; at = prefix_->Find(at + 1, end)) {
            for (const std::size_t i : live_) {
                const auto& key = keys_[i];
                if (found_[i] || static_cast<std::size_t>(end - at) < key.size())
                    continue;
                if (std::memcmp(at + plen, key.data() + plen, key.size() - plen) == 0) {
                    found_[i] = 1;
                    any = true;
                    --left;
                }
            }
        }
        return any;
    }

    // Marks the keys that occur anywhere in [begin, end); used on pieces of long lines.
    void MatchPiece(const char* begin, const char* end, std::vector<char>& found) const {
        const std::string_view text(begin, static_cast<std::size_t>(end - begin));
        for (const std::size_t i : live_) {
            if (!found[i] && text.find(keys_[i]) != std::string_view::npos)
                found[i] = 1;
        }
    }

    const std::vector<char>& Found() const { return found_; }

private:
    std::vector<std::string_view> keys_;
    std::vector<std::size_t> live_;
    std::optional<LiteralFinder> prefix_;
    std::size_t longest_ = 0;
    std::vector<char> found_;
};

// Turns lists collected in file order into newest-first order, in place: reversing all
// bytes and then each entry again restores every entry's bytes. Names hold no LF, so
// after the first reversal each entry starts at an LF.
void NewestFirst(std::string& list) {
    std::reverse(list.begin(), list.end());
    auto entry = list.begin();
    while (entry != list.end()) {
        const auto next = std::find(entry + 1, list.end(), '\n');
        std::reverse(entry, next);
        entry = next;
    }
}

void AddEntry(std::string& list, const char* name, const char* end) {
    list.append(name, static_cast<std::size_t>(end - name));
    list.append("\r\n", 2);
}

// The scan of one source. Complete lines inside the buffer take the fast road: search for
// the keys first, then find the line around each hit. A line too long for the buffer is
// taken piece by piece (LongLine) so that memory stays bounded.
class Scan {
public:
    Scan(std::span<const std::string_view> keys, const ScanOptions& options)
        : matcher_(keys), lists_(keys.size()) {
        carry_ = matcher_.Longest();
        capacity_ = std::max<std::size_t>(options.blockSize, 1) + carry_ + 1;
        buffer_ = std::make_unique<char[]>(capacity_);
    }

    std::vector<std::string> Run(ByteSource& source) {
        std::size_t used = 0;
        for (;;) {
            const std::size_t got = source.Read(buffer_.get() + used, capacity_ - used);
            const bool eof = got == 0;
            used += got;
            if (matcher_.Empty()) {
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
                complete = from;
                for (const char* p = end; p > from; --p) {
                    if (p[-1] == '\n') {
                        complete = p;
                        break;
                    }
                }
            }
            ScanLines(from, complete);
            if (eof)
                break;
            const auto rest = static_cast<std::size_t>(end - complete);
            if (rest <= capacity_ / 2) {
                std::memmove(buffer_.get(), complete, rest);
                used = rest;
            } else {
                StartLongLine();
                used = KeepLongLine(complete, end);
            }
        }
        for (auto& list : lists_)
            NewestFirst(list);
        return std::move(lists_);
    }

private:
    // Whole lines in [begin, end): each ends with an LF, but the last one may end at `end`.
    void ScanLines(const char* begin, const char* end) {
        const LiteralFinder& prefix = matcher_.Prefix();
        const char* p = begin;
        while (p < end) {
            const char* hit = prefix.Find(p, end);
            if (hit == nullptr)
                return;
            const char* line = LineStart(p, hit);
            const char* lf = FindByte(hit, end, '\n');
            const char* lineEnd = lf != nullptr ? lf : end;
            // CR LF ends a line; a CR elsewhere is an ordinary byte.
            if (lf != nullptr && lineEnd > line && lineEnd[-1] == '\r')
                --lineEnd;
            if (prefix.size() == 0 || hit + prefix.size() <= lineEnd) {
                if (matcher_.MatchLine(line, hit, lineEnd))
                    TakeName(line, lineEnd);
            }
            if (lf == nullptr)
                return;
            p = lf + 1;
        }
    }

    void TakeName(const char* line, const char* end) {
        const char* open = FindByte(line, end, '[');
        if (open == nullptr)
            return;
        const char* close = FindByte(open + 1, end, ']');
        const char* nameEnd = close != nullptr ? close : end;
        const auto& found = matcher_.Found();
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (found[i])
                AddEntry(lists_[i], open + 1, nameEnd);
        }
    }

    // A line that did not fit: what is known of it so far.
    enum class Bracket { Before, Open, Closed };

    void StartLongLine() {
        long_ = true;
        longFound_.assign(matcher_.KeyCount(), 0);
        bracket_ = Bracket::Before;
        name_.clear();
        longSeen_ = 0;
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
        }
        if (bracket_ == Bracket::Open) {
            const char* close = FindByte(p, end, ']');
            name_.append(p, close != nullptr ? close : end);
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
        if (crLf && bracket_ == Bracket::Open && !name_.empty())
            name_.pop_back();
        if (bracket_ != Bracket::Before) {
            for (std::size_t i = 0; i < longFound_.size(); ++i) {
                if (longFound_[i])
                    AddEntry(lists_[i], name_.data(), name_.data() + name_.size());
            }
        }
        long_ = false;
        name_.clear();
        name_.shrink_to_fit();
    }

    Matcher matcher_;
    std::vector<std::string> lists_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t carry_ = 0;

    bool long_ = false;
    std::size_t longSeen_ = 0; // bytes at the front of the buffer already taken
    std::vector<char> longFound_;
    Bracket bracket_ = Bracket::Before;
    std::string name_;
};

} // namespace

std::vector<std::string> CollectItemLists(ByteSource& source, std::span<const std::string_view> keys,
                                          const ScanOptions& options) {
    return Scan(keys, options).Run(source);
}

std::vector<std::string> CollectItemLists(const std::filesystem::path& path,
                                          std::span<const std::string_view> keys,
                                          const ScanOptions& options) {
    InputFile file(path);
    return CollectItemLists(file, keys, options);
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

std::size_t CountEntries(std::string_view list) {
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n'));
}

std::string MakeItemList(const std::filesystem::path& path, const GradeOption& grade) {
    const std::string_view key = grade.Key;
    auto lists = CollectItemLists(path, std::span(&key, 1));
    WriteListFile(ListFileName(grade), lists.front());
    return std::move(lists.front());
}

} // namespace sorvale
