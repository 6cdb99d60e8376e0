#include "LongLine.h"

namespace sorvale {

void LongLine::Start(ByteSource& source) {
    source_ = &source;
    matcher_.BeginLine();
    reader_ = {};
    name_.clear();
    nameLength_ = 0;
    nameDropped_ = false;
    nameSpilled_ = false;
    spill_.Clear(); // after a line that ended in a failure
}

// Takes the bytes `piece` of the name. While no key was found in the line, a name longer
// than the limit is not held but read again at the line's end, where the source allows it,
// or else put aside on the disk: a line that joins no list costs no more memory than a
// short one.
void LongLine::TakeNamePiece(std::string_view piece) {
    if (!nameDropped_ && !nameSpilled_ && name_.size() + piece.size() > holdLimit_ &&
        !matcher_.AnyFound()) {
        if (source_->CanReadAgain()) {
            nameDropped_ = true;
        } else {
            nameSpilled_ = true;
            spill_.Append(name_.data(), name_.size());
        }
        name_.clear();
        name_.shrink_to_fit();
    }
    if (nameSpilled_)
        spill_.Append(piece.data(), piece.size());
    else if (!nameDropped_)
        name_.append(piece);
    nameLength_ += piece.size();
}

void LongLine::Take(const LinePiece& piece) {
    // Keys hold no CR, so a CR at the end, which may be the line's CR LF, matches none.
    matcher_.MatchAnywhere(piece.Begin, piece.End);
    const bool hadName = reader_.HasName();
    const std::string_view name = reader_.Read(piece.Begin + piece.Seen, piece.End);
    if (!hadName && reader_.HasName())
        nameStart_ = piece.Offset + static_cast<std::uint64_t>(name.data() - piece.Begin);
    TakeNamePiece(name);
}

void LongLine::Finish(const LinePiece& piece, bool atLf, std::vector<NameList>& lists) {
    Take(piece);
    // The CR of the line's CR LF, taken into a name that ran to the line's end with this
    // piece or, carried over, with the one before.
    nameLength_ -= reader_.Overrun(EndsWithCrLf(piece.Begin, piece.End, atLf));
    if (reader_.HasName() && matcher_.AnyFound()) {
        name_.resize(nameLength_); // without that CR, or room for a name to read back
        if (nameDropped_)
            source_->ReadAgain(nameStart_, name_.data(), nameLength_);
        else if (nameSpilled_)
            spill_.ReadBack(name_.data(), nameLength_);
        for (const std::size_t key : matcher_.Found())
            lists[key].Add(name_);
    }
    matcher_.BeginLine();
    source_ = nullptr;
    name_.clear();
    name_.shrink_to_fit();
}

} // namespace sorvale
