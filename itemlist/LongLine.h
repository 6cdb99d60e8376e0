// A line too long for the scan's buffer, assembled piece by piece: which keys it holds,
// and its name, with memory bounded by the buffer's size.
#pragma once

#include "ItemList.h"
#include "Matcher.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvale {

class LongLine {
public:
    // `matcher` tells which keys a piece holds; a name longer than `holdLimit` bytes is
    // not held while no key has been found in its line, where the source can read it again.
    LongLine(const Matcher& matcher, std::size_t holdLimit)
        : matcher_(matcher), holdLimit_(holdLimit) {}

    // A new long line begins.
    void Start();
    bool Active() const { return active_; }

    // Takes the piece [begin, end) of the line, which lies at `offset` in the data. Its
    // first `seen` bytes were taken before, with the last piece, and are there only to
    // find keys that cross pieces. Keys are looked for up to `keyEnd`.
    void Take(const char* begin, const char* end, const char* keyEnd, std::size_t seen,
              std::uint64_t offset, ByteSource& source);

    // The last piece, [begin, end), as for Take: the line ends at `end`, which is an LF
    // when `atLf` and else the end of the data. Adds the line's name to the lists of the
    // keys found in it.
    void Finish(const char* begin, const char* end, bool atLf, std::size_t seen,
                std::uint64_t offset, ByteSource& source, std::vector<ItemList>& lists);

private:
    enum class Bracket { Before, Open, Closed };

    bool AnyFound() const;
    void TakeNamePiece(const char* begin, const char* end, ByteSource& source);

    const Matcher& matcher_;
    std::size_t holdLimit_;
    bool active_ = false;
    std::vector<char> found_; // per key
    Bracket bracket_ = Bracket::Before;
    std::string name_;
    std::uint64_t nameStart_ = 0; // where the name starts in the data
    std::size_t nameLength_ = 0;
    bool nameDropped_ = false; // not held: read again if the line joins a list
};

} // namespace sorvale
