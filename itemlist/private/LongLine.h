// A line too long for the scan's buffer, assembled piece by piece: which keys it holds,
// and its name, with memory bounded by the buffer's size.
#pragma once

#include "LineName.h"
#include "Matcher.h"
#include "NameList.h"
#include "Sources.h"
#include "SpillFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvale {

// A piece of a long line, as it lies in the scan's buffer.
struct LinePiece {
    const char* Begin; // the piece is [Begin, End)
    const char* End;
    // Its first `Seen` bytes were in the piece before, and are there again only so that a
    // key that crosses from one piece into the next is found.
    std::size_t Seen;
    std::uint64_t Offset; // where `Begin` lies in the data
};

class LongLine {
public:
    // `matcher` finds the keys in the pieces and keeps those found, as it does for whole
    // lines; a name longer than `holdLimit` bytes is not held in memory while no key has
    // been found in its line: it is read again from the source where it can be, and else
    // put aside in a temporary file.
    LongLine(Matcher& matcher, std::size_t holdLimit) : matcher_(matcher), holdLimit_(holdLimit) {}

    // A new long line begins, in the data of `source`.
    void Start(ByteSource& source);
    bool Active() const { return source_ != nullptr; }

    // Takes a piece of the line, which goes on after it.
    void Take(const LinePiece& piece);
    // Takes the last piece: the line ends at `piece.end`, which is its LF when `atLf` and
    // else the end of the data. Adds the line's name to the lists of the keys found in it.
    void Finish(const LinePiece& piece, bool atLf, std::vector<NameList>& lists);

private:
    void TakeNamePiece(std::string_view piece);

    Matcher& matcher_;
    std::size_t holdLimit_;
    ByteSource* source_ = nullptr; // while a line is taken
    LineName reader_;
    std::string name_;            // the name so far, unless dropped
    std::uint64_t nameStart_ = 0; // where the name starts in the data
    std::size_t nameLength_ = 0;  // bytes of the name so far, held or not
    bool nameDropped_ = false;    // not held: read again if the line joins a list
    bool nameSpilled_ = false;    // put aside: read back if the line joins a list
    SpillFile spill_;             // where, from a source that cannot be read again
};

} // namespace sorvale
