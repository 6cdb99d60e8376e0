// The keys and how a line is tested against them; used by the scan.
#pragma once

#include "Kernels.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvale {

// The keys and how a line is tested against them. All keys are searched through their
// longest common prefix, so several grades cost one search of the data.
class Matcher {
public:
    // Each key is non-empty and holds no CR or LF, so that a key found lies wholly inside
    // one line's content.
    explicit Matcher(std::span<const std::string_view> keys) : keys_(keys.begin(), keys.end()) {
        for (const std::string_view key : keys_) {
            assert(!key.empty() && key.find_first_of("\r\n") == std::string_view::npos);
            longest_ = std::max(longest_, key.size());
        }
        if (!keys_.empty()) {
            std::string_view prefix = keys_[0];
            for (const std::string_view key : keys_) {
                const auto diff =
                    std::mismatch(prefix.begin(), prefix.end(), key.begin(), key.end());
                prefix = prefix.substr(0, static_cast<std::size_t>(diff.first - prefix.begin()));
            }
            prefix_ = prefix;
            pair_ = BytePair::For(prefix_);
            for (std::size_t i = 0; i < keys_.size(); ++i) {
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
        count_ = keys_.size();
        found_.assign(count_, 0);
        foundList_.reserve(count_);
        left_ = count_;
    }

    std::size_t Longest() const { return longest_; }
    std::size_t KeyCount() const { return count_; }
    std::string_view Prefix() const { return prefix_; }
    const BytePair& Pair() const { return pair_; }

    // A line is tested by calling BeginLine, then MatchAt for each place in it where the
    // common prefix may start (until AllFound), or MatchAnywhere on its bytes, then reading
    // Found(). The keys found so far are kept here alone, for whole lines and long ones.
    void BeginLine() {
        for (const std::size_t i : foundList_)
            found_[i] = 0;
        foundList_.clear();
        left_ = count_;
    }

    // Tests the keys at `at`, in data that ends at `end`. The data holds whole lines, so a
    // key's bytes (which hold no CR or LF) are inside the content of the line of `at`.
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
        if (k < key.size())
            return;
        Mark(i);
    }

    // Marks the keys that occur anywhere in [begin, end): a whole line when the keys have no
    // common prefix to search for, or a piece of a line too long for the scan's buffer.
    void MatchAnywhere(const char* begin, const char* end) {
        const std::string_view text(begin, static_cast<std::size_t>(end - begin));
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (!found_[i] && text.find(keys_[i]) != std::string_view::npos)
                Mark(i);
        }
    }

    bool AllFound() const { return left_ == 0; }
    bool AnyFound() const { return left_ != count_; }

    // The keys found in the current line, in the order they were found.
    const std::vector<std::size_t>& Found() const { return foundList_; }

private:
    std::vector<std::string_view> keys_;
    std::vector<std::size_t> exact_;                       // keys equal to the prefix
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
    std::size_t count_ = 0; // keys, kept apart from keys_ for the hot loop's tests
    std::size_t left_ = 0;  // keys not found in the current line
};

} // namespace sorvale
