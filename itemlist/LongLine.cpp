#include "LongLine.h"

#include "Bytes.h"

#include <algorithm>

namespace sorvale {

void LongLine::Start() {
    active_ = true;
    found_.assign(matcher_.KeyCount(), 0);
    bracket_ = Bracket::Before;
    name_.clear();
    nameLength_ = 0;
    nameDropped_ = false;
}

bool LongLine::AnyFound() const {
    return std::find(found_.begin(), found_.end(), 1) != found_.end();
}

// Takes the bytes [begin, end) of the name. While no key was found in the line, a name
// longer than the limit is not held but read again at the line's end, where the source
// allows it: a line that joins no list costs no more memory than a short one.
void LongLine::TakeNamePiece(const char* begin, const char* end, ByteSource& source) {
    const auto size = static_cast<std::size_t>(end - begin);
    if (!nameDropped_ && name_.size() + size > holdLimit_ && !AnyFound() &&
        source.CanReadAgain()) {
        nameDropped_ = true;
        name_.clear();
        name_.shrink_to_fit();
    }
    if (!nameDropped_)
        name_.append(begin, end);
    nameLength_ += size;
}

void LongLine::Take(const char* begin, const char* end, const char* keyEnd, std::size_t seen,
                    std::uint64_t offset, ByteSource& source) {
    matcher_.MatchPiece(begin, keyEnd, found_);
    const char* p = begin + seen;
    if (bracket_ == Bracket::Before) {
        const char* open = FindByte(p, end, '[');
        if (open == nullptr)
            return;
        bracket_ = Bracket::Open;
        p = open + 1;
        nameStart_ = offset + static_cast<std::uint64_t>(p - begin);
    }
    if (bracket_ == Bracket::Open) {
        const char* close = FindByte(p, end, ']');
        TakeNamePiece(p, close != nullptr ? close : end, source);
        if (close != nullptr)
            bracket_ = Bracket::Closed;
    }
}

void LongLine::Finish(const char* begin, const char* end, bool atLf, std::size_t seen,
                      std::uint64_t offset, ByteSource& source, std::vector<ItemList>& lists) {
    const bool crLf = atLf && end > begin && end[-1] == '\r';
    Take(begin, end, crLf ? end - 1 : end, seen, offset, source);
    // A name still open ran to the end of the line, over the CR of its CR LF.
    if (crLf && bracket_ == Bracket::Open && nameLength_ > 0) {
        --nameLength_;
        if (!nameDropped_)
            name_.pop_back();
    }
    if (bracket_ != Bracket::Before && AnyFound()) {
        if (nameDropped_) {
            name_.resize(nameLength_);
            source.ReadAgain(nameStart_, name_.data(), nameLength_);
        }
        for (std::size_t i = 0; i < found_.size(); ++i) {
            if (found_[i])
                lists[i].Add(name_);
        }
    }
    active_ = false;
    name_.clear();
    name_.shrink_to_fit();
}

} // namespace sorvale
