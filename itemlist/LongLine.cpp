#include "LongLine.h"

#include "Bytes.h"

#include <algorithm>

namespace sorvale {

void LongLine::Start(ByteSource& source) {
    source_ = &source;
    found_.assign(matcher_.KeyCount(), 0);
    bracket_ = Bracket::Before;
    name_.clear();
    nameLength_ = 0;
    nameDropped_ = false;
    nameSpilled_ = false;
    spill_.Clear(); // after a line that ended in a failure
}

bool LongLine::AnyFound() const {
    return std::find(found_.begin(), found_.end(), 1) != found_.end();
}

// Takes the bytes [begin, end) of the name. While no key was found in the line, a name
// longer than the limit is not held but read again at the line's end, where the source
// allows it, or else put aside on the disk: a line that joins no list costs no more
// memory than a short one.
void LongLine::TakeNamePiece(const char* begin, const char* end) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (!nameDropped_ && !nameSpilled_ && name_.size() + size > holdLimit_ && !AnyFound()) {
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
        spill_.Append(begin, size);
    else if (!nameDropped_)
        name_.append(begin, end);
    nameLength_ += size;
}

void LongLine::Take(const LinePiece& piece) {
    // Keys hold no CR, so a CR at the end, which may be the line's CR LF, matches none.
    matcher_.MatchPiece(piece.begin, piece.end, found_);
    const char* p = piece.begin + piece.seen;
    if (bracket_ == Bracket::Before) {
        const char* open = FindByte(p, piece.end, '[');
        if (open == nullptr)
            return;
        bracket_ = Bracket::Open;
        p = open + 1;
        nameStart_ = piece.offset + static_cast<std::uint64_t>(p - piece.begin);
    }
    if (bracket_ == Bracket::Open) {
        const char* close = FindByte(p, piece.end, ']');
        TakeNamePiece(p, close != nullptr ? close : piece.end);
        if (close != nullptr)
            bracket_ = Bracket::Closed;
    }
}

void LongLine::Finish(const LinePiece& piece, bool atLf, std::vector<NameList>& lists) {
    Take(piece);
    // A name still open ran to the end of the line, over the CR of its CR LF. That CR was
    // taken with this piece or, carried over, with the one before.
    const bool crLf = atLf && piece.end > piece.begin && piece.end[-1] == '\r';
    if (crLf && bracket_ == Bracket::Open && nameLength_ > 0) {
        --nameLength_;
        if (!nameDropped_ && !nameSpilled_)
            name_.pop_back();
    }
    if (bracket_ != Bracket::Before && AnyFound()) {
        if (nameDropped_ || nameSpilled_) {
            name_.resize(nameLength_);
            if (nameDropped_)
                source_->ReadAgain(nameStart_, name_.data(), nameLength_);
            else
                spill_.ReadBack(name_.data(), nameLength_);
        }
        for (std::size_t i = 0; i < found_.size(); ++i) {
            if (found_[i])
                lists[i].Add(name_);
        }
    }
    source_ = nullptr;
    name_.clear();
    name_.shrink_to_fit();
    if (nameSpilled_)
        spill_.Clear();
}

} // namespace sorvale
