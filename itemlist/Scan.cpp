// The scan of one source of item data: whole lines in a buffer, long lines piece by piece.
#include "Scan.h"

#include "Bytes.h"
#include "Kernels.h"
#include "LineBuffer.h"
#include "LineName.h"
#include "LongLine.h"
#include "Matcher.h"
#include "UnitText.h"
#include "WideText.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace sorvale {

namespace {

// The scan of one source. Whole lines inside the buffer take the fast road (ScanLines:
// one vector pass finds line ends and key candidates together). A line too long for the
// buffer is taken piece by piece (LongLine) so that memory stays bounded.
class Scan {
public:
    Scan(std::span<const std::string_view> keys, const ScanOptions& options)
        : matcher_(keys), lists_(keys.size()), carry_(std::max<std::size_t>(matcher_.Longest(), 1)),
          buffer_(options.BlockSize, carry_), long_(matcher_, buffer_.Capacity()),
          progress_(options.Progress), size_(options.Size),
          progressStep_(std::max<std::uint64_t>(options.ProgressStep, 1)) {
        // One key: search for it alone, and find a line's ends only around a hit.
        const bool one = keys.size() == 1;
        scanLines_ = one ? &Scan::ScanOneKeyWith<ScalarKernel> : &Scan::ScanLinesWith<ScalarKernel>;
#ifdef SORVALE_X86
        if (options.Kernel == ScanKernel::Fastest && __builtin_cpu_supports("avx2"))
            scanLines_ = one ? &Scan::ScanOneKeyAvx2 : &Scan::ScanLinesAvx2;
        else if (options.Kernel != ScanKernel::Plain)
            scanLines_ = one ? &Scan::ScanOneKeySse2 : &Scan::ScanLinesSse2;
#endif
    }

    // Each round reads a block after the bytes held, finishes a long line whose end has
    // come, scans the whole lines, and keeps the line that has no end yet for the next
    // round: rolled to the front of the buffer when it is short, taken piece by piece
    // when it is long.
    ScanResult Run(ByteSource& source) {
        for (;;) {
            const bool more = buffer_.Fill(source);
            AfterRead();
            const char* from = buffer_.Begin();
            const char* end = buffer_.End();
            if (long_.Active()) {
                const char* lf = FindByte(buffer_.Fresh(), end, '\n');
                if (lf == nullptr && more) {
                    TakeLongPiece(from);
                    continue;
                }
                long_.Finish(PieceOf(from, lf != nullptr ? lf : end), lf != nullptr, lists_);
                from = lf != nullptr ? lf + 1 : end;
            }
            // Lines that end inside the buffer; at the end of the data the last line
            // counts without a terminator.
            const char* complete = end;
            if (more) {
                const char* lastLf = FindLastByte(from, end, '\n');
                complete = lastLf != nullptr ? lastLf + 1 : from;
            }
            ScanLines(from, complete);
            if (!more)
                return Finish();
            if (!buffer_.Roll(complete)) {
                long_.Start(source);
                TakeLongPiece(complete);
            }
        }
    }

private:
    // After each read: says how far the scan has come.
    void AfterRead() {
        const std::uint64_t read = buffer_.Offset(buffer_.End());
        if (progress_ && read - reported_ >= progressStep_) {
            reported_ = read;
            progress_(read, size_);
        }
    }

    ScanResult Finish() { return ScanResult{std::move(lists_), {}}; }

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
        // A copy, which stays in registers for the whole loop.
        const BytePair pair = matcher_.Pair();
        const std::size_t reach = std::max(pair.First, pair.Second) + kKernelWidth;
        const char* line = begin;
        const char* p = begin;
        matcher_.BeginLine();
        if (static_cast<std::size_t>(end - begin) >= reach) {
            for (const char* last = end - reach; p <= last; p += kKernelWidth) {
                const KernelMasks masks = Kernel::At(p, pair);
                if (masks.Candidates == 0 && !matcher_.AnyFound()) {
                    if (masks.LineFeeds != 0)
                        line = p + (kKernelWidth -
                                    static_cast<std::size_t>(std::countl_zero(masks.LineFeeds)));
                    continue;
                }
                for (std::uint32_t events = masks.Candidates | masks.LineFeeds; events != 0;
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
        const std::size_t reach = std::max(pair.First, pair.Second) + kKernelWidth;
        const char* floor = begin; // no line starts before it
        const char* p = begin;
        matcher_.BeginLine();
        for (;;) {
            const char* hit = nullptr;
            while (!hit && static_cast<std::size_t>(end - p) >= reach) {
                const CandidateBlock found = FindCandidates<Kernel>(p, end - reach, pair);
                p = found.Block;
                if (found.Candidates == 0)
                    break;
                for (std::uint32_t c = found.Candidates; c != 0; c &= c - 1) {
                    const char* at = p + std::countr_zero(c);
                    matcher_.MatchAt(at, end);
                    if (matcher_.AnyFound()) {
                        hit = at;
                        break;
                    }
                }
                p += kKernelWidth;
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
        if (std::string_view name; LineName::Of(line, lineEnd, atLf, name)) {
            for (const std::size_t key : matcher_.Found())
                lists_[key].Add(name);
        }
        matcher_.BeginLine();
    }

    void ScanEveryLine(const char* begin, const char* end) {
        for (const char* line = begin; line < end;) {
            const char* lf = FindByte(line, end, '\n');
            const char* lineEnd = lf != nullptr ? lf : end;
            // Keys hold no CR: the CR of a CR LF matches none.
            matcher_.MatchAnywhere(line, lineEnd);
            EndLine(line, lineEnd, lf != nullptr);
            if (lf == nullptr)
                return;
            line = lf + 1;
        }
    }

    // The part [begin, end) of the bytes held, as a piece of a long line.
    LinePiece PieceOf(const char* begin, const char* end) const {
        return {begin, end, begin == buffer_.Begin() ? buffer_.Carried() : 0,
                buffer_.Offset(begin)};
    }

    // Takes the long line's piece from `begin` to the end of the bytes held; its last bytes
    // stay, enough for a key that crosses into the next piece (and a CR that may be half
    // of the line's CR LF).
    void TakeLongPiece(const char* begin) {
        long_.Take(PieceOf(begin, buffer_.End()));
        buffer_.Carry(std::min(carry_, static_cast<std::size_t>(buffer_.End() - begin)));
    }

    Matcher matcher_;
    void (Scan::*scanLines_)(const char*, const char*);
    std::vector<NameList> lists_; // per key
    // The bytes kept from a piece of a long line: the longest key's length, and at least
    // one, for a CR that may turn out to be half of the line's CR LF.
    std::size_t carry_;
    LineBuffer buffer_;
    LongLine long_;
    const std::function<void(std::uint64_t, std::uint64_t)>& progress_;
    std::uint64_t size_;
    std::uint64_t progressStep_;
    std::uint64_t reported_ = 0; // bytes read when progress_ was last called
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

ScanResult CollectFromStream(ByteSource& source, std::span<const std::string_view> keys,
                             const ScanOptions& options) {
    if (options.Encoding != TextEncoding::EightBit)
        return CollectUnits(source, keys, options, true);
    return Scan(keys, options).Run(source);
}

ScanResult CollectUnits(ByteSource& raw, std::span<const std::string_view> keys,
                        const ScanOptions& options, bool atStart) {
    std::vector<std::string> unitKeys(keys.begin(), keys.end());
    std::vector<std::string_view> keyViews;
    for (std::string& key : unitKeys) {
        key = UnitKey(key);
        keyViews.push_back(key);
    }
    UnitSource units(raw, options.Encoding, atStart);
    ScanResult result = Scan(keyViews, options).Run(units);
    for (NameList& list : result.Lists)
        list.SetEncoding(options.Encoding);
    return result;
}

} // namespace sorvale
