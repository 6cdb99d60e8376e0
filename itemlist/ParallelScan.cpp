// Scanning data that can be read at any offset with several threads: the data is cut into
// ranges of whole lines, each scanned by a thread of its own into lists of its own, and
// each grade's pieces are joined newest first (the last range's names first).
//
// A range is cut at the first line that starts at or after its cut point, and runs up to
// the first line that starts at or after the next cut point; so a line belongs to the
// range its first byte falls in, whatever its length, and a range may hold no line. In wide
// text (UTF-16, UTF-32) a line ends at an LF unit at a unit boundary, so the cuts fall at
// unit boundaries too. One range (one thread) is the whole data, read from start to end.
#include "ParallelScan.h"

#include "Errors.h"
#include "RunEach.h"
#include "UnitText.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace sorvale {

namespace {

constexpr std::uint64_t kNoEnd = UINT64_MAX;

// Reads the bytes of data from `begin` up to `end`, a line start, as a ByteSource for one
// scan. The last range has no end: it reads on past the size the data had when opened, to
// its real end, as a file may hold more than its size said (those of /proc say 0) and a
// scan must not end short of it.
class RangeSource final : public ByteSource {
public:
    RangeSource(RandomAccessSource& data, std::uint64_t begin, std::uint64_t end)
        : data_(data), begin_(begin), at_(begin), end_(end) {}

    std::size_t Read(char* dst, std::size_t capacity) override {
        if (done_)
            return 0;
        if (end_ != kNoEnd)
            capacity = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, end_ - at_));
        const std::size_t got = capacity == 0 ? 0 : data_.ReadAt(at_, dst, capacity);
        // Before the size the data had when opened, there must be bytes.
        if (got == 0 && capacity != 0 && at_ < data_.Size())
            ThrowChangedWhileRead();
        done_ = got == 0;
        at_ += got;
        return got;
    }

    bool CanReadAgain() const override { return true; }
    void ReadAgain(std::uint64_t offset, char* dst, std::size_t size) override {
        data_.ReadExactlyAt(begin_ + offset, dst, size);
    }

private:
    RandomAccessSource& data_;
    std::uint64_t begin_;
    std::uint64_t at_;
    std::uint64_t end_;
    bool done_ = false;
};

// The line ends of data whose code units are `width` bytes wide (1 for 8-bit text), where
// a line ends at an LF unit at a unit boundary.
struct LineEnds {
    std::size_t Width;
    std::string Lf; // the LF unit's bytes

    // Where, in the `units` whole units at `p`, the first line after an LF starts; npos
    // where none ends there.
    std::size_t AfterFirstLf(const char* p, std::size_t units) const {
        if (Width == 1) {
            const void* at = std::memchr(p, '\n', units);
            return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - p) + 1
                                 : std::string::npos;
        }
        for (std::size_t i = 0; i < units; ++i) {
            if (std::memcmp(p + i * Width, Lf.data(), Width) == 0)
                return (i + 1) * Width;
        }
        return std::string::npos;
    }

    // The first line start at or after `cut`: after the first LF unit at a unit boundary
    // at or after cut - width; the size where there is none. Read `block` bytes at a time.
    std::uint64_t LineStartFrom(RandomAccessSource& data, std::uint64_t cut,
                                std::size_t block) const {
        if (cut == 0)
            return 0;
        const std::uint64_t size = data.Size();
        block = std::max(block - block % Width, Width);
        auto buffer = std::make_unique<char[]>(block);
        const std::uint64_t from = cut < Width ? 0 : cut - Width;
        for (std::uint64_t at = (from + Width - 1) / Width * Width; at < size;) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block, size - at));
            const std::size_t got = data.ReadAt(at, buffer.get(), want);
            if (got == 0)
                ThrowChangedWhileRead();
            const std::size_t units = got / Width;
            if (units == 0)
                return size; // a unit cut short by the end of the data
            if (const std::size_t after = AfterFirstLf(buffer.get(), units);
                after != std::string::npos)
                return at + after;
            at += units * Width;
        }
        return size;
    }
};

// How much a search for a line start reads at a time: lines are short, so a little, but
// no more than the scan's own block.
constexpr std::size_t kLineSearchBlock = 16 * 1024;

// Where the ranges are cut: evenly, into as many as there are threads, none shorter than
// the least range size.
std::vector<std::uint64_t> EvenCuts(std::uint64_t size, const ScanOptions& options) {
    const std::uint64_t ranges = std::clamp<std::uint64_t>(
        size / std::max<std::uint64_t>(options.MinRangeSize, 1), 1, options.Threads);
    std::vector<std::uint64_t> cuts;
    for (std::uint64_t i = 0; i < ranges; ++i)
        cuts.push_back(size / ranges * i);
    return cuts;
}

// Range i: from the first line start at or after cuts[i] to the first at or after
// cuts[i + 1]; the last one to the end. Each thread finds its range's start and end.
// `cuts` starts at 0, increases, and ends before the size. One range is the whole data,
// read by the calling thread, which is told of progress; several tell none (it would be
// told from every thread at once).
ScanResult ScanRanges(RandomAccessSource& source, std::span<const std::string_view> keys,
                      const ScanOptions& options, std::span<const std::uint64_t> cuts) {
    const std::size_t ranges = cuts.size();
    ScanOptions each = options;
    if (ranges > 1)
        each.Progress = nullptr;
    std::vector<ScanResult> pieces(ranges);
    std::vector<std::exception_ptr> failures(ranges);
    const bool wide = options.Encoding != TextEncoding::EightBit;
    LineEnds lines{UnitWidth(options.Encoding), {}};
    AppendEncoded("\n", options.Encoding, lines.Lf);
    const std::size_t searchBlock = std::min(options.BlockSize, kLineSearchBlock);
    const auto scanRange = [&](std::size_t i) {
        try {
            const std::uint64_t begin = lines.LineStartFrom(source, cuts[i], searchBlock);
            const std::uint64_t end =
                i + 1 < ranges ? lines.LineStartFrom(source, cuts[i + 1], searchBlock) : kNoEnd;
            if (begin == end) {
                pieces[i].Lists.resize(keys.size()); // the line there began in an earlier range
                return;
            }
            RangeSource range(source, begin, end);
            pieces[i] = wide ? CollectUnits(range, keys, each, begin == 0)
                             : CollectFromStream(range, keys, each);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    RunEach(ranges, true, scanRange);
    for (const auto& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }

    ScanResult result = std::move(pieces[0]);
    for (std::size_t i = 1; i < ranges; ++i) {
        for (std::size_t k = 0; k < keys.size(); ++k)
            result.Lists[k].Join(std::move(pieces[i].Lists[k]));
    }
    return result;
}

} // namespace

ScanResult CollectInRanges(RandomAccessSource& source, std::span<const std::string_view> keys,
                           const ScanOptions& options) {
    // Each range holds buffers and lists of its own. Where memory runs out for them, the
    // scan starts again with half as many threads, and so as many ranges, down to one:
    // the same lists, in the memory one thread needs.
    ScanOptions fewer = options;
    for (;;) {
        const std::vector<std::uint64_t> cuts = EvenCuts(source.Size(), fewer);
        try {
            return ScanRanges(source, keys, fewer, cuts);
        } catch (const std::bad_alloc&) {
            if (cuts.size() == 1)
                throw;
        }
        fewer.Threads = static_cast<unsigned>(cuts.size() / 2);
    }
}

ScanResult CollectInRanges(RandomAccessSource& source, std::span<const std::string_view> keys,
                           const ScanOptions& options, std::span<const std::uint64_t> cuts) {
    std::vector<std::uint64_t> kept{0};
    for (const std::uint64_t cut : cuts) {
        if (cut > kept.back() && cut < source.Size())
            kept.push_back(cut);
    }
    return ScanRanges(source, keys, options, kept);
}

} // namespace sorvale
