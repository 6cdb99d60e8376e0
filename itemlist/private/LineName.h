// The name of a line: the one rule for it, for whole lines and for lines read in pieces.
#pragma once

#include "Bytes.h"

#include <cstddef>
#include <string_view>

namespace sorvale {

// Whether the line [begin, end), which ends with an LF when `atLf`, ends with CR LF. Only
// then is its last CR not part of its content: a CR elsewhere is an ordinary byte.
inline bool EndsWithCrLf(const char* begin, const char* end, bool atLf) {
    return atLf && end > begin && end[-1] == '\r';
}

// A line's name is its text from its first "[" up to the next "]", or up to the end of its
// content when no "]" follows; a line without "[" has none. The line is read in one piece
// or in several, one after the other, without its LF.
class LineName {
public:
    // Reads the next bytes of the line, [begin, end): returns those of them that are part
    // of the name. Until the line ends, the last of them may be the CR of its CR LF (see
    // Overrun).
    std::string_view Read(const char* begin, const char* end) {
        return ReadWith<FindByte>(begin, end); // pieces are long: the library's search
    }

    // Whether the line read so far holds a "[".
    bool HasName() const { return state_ != State::Before; }

    // Once the line is over: how many of the last bytes Read gave are not part of the name,
    // the CR of its CR LF (`crLf`) when the name ran to the end of the line.
    std::size_t Overrun(bool crLf) const { return crLf && state_ == State::Open ? 1 : 0; }

    // Whether the whole line [line, lineEnd), ended by an LF when `atLf`, has a name; if so
    // it is put in `name`. The line's content is known at once: it ends before a CR LF.
    static bool Of(const char* line, const char* lineEnd, bool atLf, std::string_view& name) {
        const char* contentEnd = EndsWithCrLf(line, lineEnd, atLf) ? lineEnd - 1 : lineEnd;
        // Brackets are most often near the start of a line: a search without a call.
        LineName reader;
        name = reader.ReadWith<FindByteNear>(line, contentEnd);
        return reader.HasName();
    }

private:
    enum class State { Before, Open, Closed };

    // The rule itself, with `Find` to search for a byte.
    template <const char* (*Find)(const char*, const char*, char)>
    std::string_view ReadWith(const char* begin, const char* end) {
        if (state_ == State::Before) {
            const char* open = Find(begin, end, '[');
            if (open == nullptr)
                return {};
            state_ = State::Open;
            begin = open + 1;
        }
        if (state_ == State::Closed)
            return {};
        if (const char* close = Find(begin, end, ']'); close != nullptr) {
            state_ = State::Closed;
            end = close;
        }
        return {begin, static_cast<std::size_t>(end - begin)};
    }

    State state_ = State::Before;
};

} // namespace sorvale
