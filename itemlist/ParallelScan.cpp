// Scanning data that can be read at any offset with several threads: the data is cut into
// ranges of whole lines, each scanned by a thread of its own into lists of its own, and
// each grade's pieces are joined newest first (the last range's names first).
//
// A range is cut at the first line that starts at or after its cut point, and runs up to
// the first line that starts at or after the next cut point; so a line belongs to the
// range its first byte falls in, whatever its length, and a range may hold no line. In wide
// text (UTF-16, UTF-32) a line ends at an LF unit at a unit boundary, so the cuts fall at
// unit boundaries too.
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

// Reads the bytes of data from a line start up to the first line start at or after `cut`
// (or the end of the data), as a ByteSource for one scan. Where that line start is known
// already, it is `end`.
class RangeSource final : public ByteSource {
public:
    RangeSource(RandomAccessSource& data, std::uint64_t begin, std::uint64_t cut,
                std::uint64_t end = kNoEnd)
        : data_(data), begin_(begin), at_(begin), cut_(cut), end_(end) {}

    std::size_t Read(char* dst, std::size_t capacity) override {
        if (done_)
            return 0;
        if (end_ != kNoEnd) {
            capacity = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, end_ - at_));
            const std::size_t got = capacity == 0 ? 0 : Fill(at_, dst, capacity);
            done_ = got == 0;
            at_ += got;
            return got;
        }
        const std::size_t got = Fill(at_, dst, capacity);
        if (got == 0) {
            done_ = true;
            return 0;
        }
        // The range ends after the first LF at or after cut - 1; the last one at the end.
        std::size_t keep = got;
        const std::uint64_t from = std::max(at_, cut_ == 0 ? 0 : cut_ - 1);
        if (cut_ <= data_.Size() && from < at_ + got) {
            const auto skip = static_cast<std::size_t>(from - at_);
            if (const void* lf = std::memchr(dst + skip, '\n', got - skip)) {
                keep = static_cast<std::size_t>(static_cast<const char*>(lf) - dst) + 1;
                done_ = true;
            }
        }
        at_ += keep;
        return keep;
    }

    bool CanReadAgain() const override { return true; }
    void ReadAgain(std::uint64_t offset, char* dst, std::size_t size) override {
        data_.ReadExactlyAt(begin_ + offset, dst, size);
    }

private:
    // Bytes at `at`. Before the size the data had when opened, there must be some. The
    // last range goes on past that size to the real end: a file may hold more than its
    // size said (those of /proc say 0), and a scan must not end short of it.
    std::size_t Fill(std::uint64_t at, char* dst, std::size_t capacity) {
        const std::uint64_t size = data_.Size();
        const bool last = cut_ > size;
        if (at >= size && !last)
            return 0;
        if (at < size && !last)
            capacity = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, size - at));
        const std::size_t got = data_.ReadAt(at, dst, capacity);
        if (got == 0 && at < size)
            ThrowChangedWhileRead();
        return got;
    }

    RandomAccessSource& data_;
    std::uint64_t begin_;
    std::uint64_t at_;
    std::uint64_t cut_; // for the end: the next range's cut point
    std::uint64_t end_; // the end, where known
    bool done_ = false;
};

// The first line start at or after `cut`: after the first LF at or after cut - 1.
std::uint64_t LineStartFrom(RandomAccessSource& data, std::uint64_t cut, std::size_t block) {
    if (cut == 0)
        return 0;
    const std::uint64_t size = data.Size();
    auto buffer = std::make_unique<char[]>(block);
    for (std::uint64_t at = cut - 1; at < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block, size - at));
        const std::size_t got = data.ReadAt(at, buffer.get(), want);
        if (got == 0)
            ThrowChangedWhileRead();
        if (const void* lf = std::memchr(buffer.get(), '\n', got))
            return at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - buffer.get()) + 1;
        at += got;
    }
    return size;
}

// The same in wide text of units `width` bytes wide, whose LF is `lf`: after the first LF
// unit at a unit boundary at or after cut - width.
std::uint64_t UnitLineStartFrom(RandomAccessSource& data, std::uint64_t cut, std::size_t block,
                                std::size_t width, std::string_view lf) {
    if (cut == 0)
        return 0;
    const std::uint64_t size = data.Size();
    block = std::max(block - block % width, width);
    auto buffer = std::make_unique<char[]>(block);
    const std::uint64_t from = cut < width ? 0 : cut - width;
    for (std::uint64_t at = (from + width - 1) / width * width; at < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block, size - at));
        const std::size_t got = data.ReadAt(at, buffer.get(), want);
        if (got == 0)
            ThrowChangedWhileRead();
        const std::size_t units = got / width;
        for (std::size_t i = 0; i < units; ++i) {
            if (std::memcmp(buffer.get() + i * width, lf.data(), width) == 0)
                return at + (i + 1) * width;
        }
        if (units == 0)
            return size; // a unit cut short by the end of the data
        at += units * width;
    }
    return size;
}

// Where the ranges are cut: evenly, into as many as there are threads, none shorter than
// the least range size.
std::vector<std::uint64_t> EvenCuts(std::uint64_t size, const ScanOptions& options) {
    const std::uint64_t ranges = std::clamp<std::uint64_t>(
        size / std::max<std::uint64_t>(options.minRangeSize, 1), 1, options.threads);
    std::vector<std::uint64_t> cuts;
    for (std::uint64_t i = 0; i < ranges; ++i)
        cuts.push_back(size / ranges * i);
    return cuts;
}

// Range i: from the first line start at or after cuts[i] to the first at or after
// cuts[i + 1]. Each thread finds its own start; the end follows from the next cut.
// `cuts` starts at 0, increases, and ends before the size.
ScanResult ScanRanges(RandomAccessSource& source, std::span<const std::string_view> keys,
                      const ScanOptions& options, const std::vector<std::uint64_t>& cuts) {
    const std::uint64_t size = source.Size();
    const std::size_t ranges = cuts.size();
    ScanOptions each = options;
    each.progress = nullptr; // it would be called from every thread at once
    std::vector<ScanResult> pieces(ranges);
    std::vector<std::exception_ptr> failures(ranges);
    const bool wide = options.encoding != TextEncoding::EightBit;
    std::string lf;
    AppendEncoded("\n", options.encoding, lf);
    const auto lineStartFrom = [&](std::uint64_t cut) {
        return wide ? UnitLineStartFrom(source, cut, options.blockSize, UnitWidth(options.encoding),
                                        lf)
                    : LineStartFrom(source, cut, options.blockSize);
    };
    const auto scanRange = [&](std::size_t i) {
        try {
            const std::uint64_t begin = lineStartFrom(cuts[i]);
            const std::uint64_t end = i + 1 < ranges ? cuts[i + 1] : size;
            if (begin >= end && i + 1 < ranges) {
                pieces[i].lists.resize(keys.size()); // the line there began in an earlier range
                return;
            }
            const std::uint64_t cut = i + 1 < ranges ? cuts[i + 1] : size + 1;
            if (!wide) {
                RangeSource range(source, begin, cut);
                pieces[i] = CollectFromStream(range, keys, each);
                return;
            }
            // Wide text: the range's end is found by units before it is read, as the next
            // range finds its start; the last range reads on to the real end.
            RangeSource range(source, begin, cut, i + 1 < ranges ? lineStartFrom(cut) : kNoEnd);
            pieces[i] = CollectUnits(range, keys, each, begin == 0);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    RunEach(ranges, true, scanRange);
    for (const auto& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }

    // The first range starts the data: what it found of wide text holds for the whole when
    // every list is empty.
    ScanResult result = std::move(pieces[0]);
    for (std::size_t i = 1; i < ranges; ++i) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (!pieces[i].lists[k].Empty())
                result.wideText.clear();
            result.lists[k].Join(std::move(pieces[i].lists[k]));
        }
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
        fewer.threads = static_cast<unsigned>(cuts.size() / 2);
    }
}

ScanResult hooks::CollectInRangesCutAt(RandomAccessSource& source,
                                       std::span<const std::string_view> keys,
                                       const ScanOptions& options,
                                       std::span<const std::uint64_t> cuts) {
    std::vector<std::uint64_t> kept{0};
    for (const std::uint64_t cut : cuts) {
        if (cut > kept.back() && cut < source.Size())
            kept.push_back(cut);
    }
    return ScanRanges(source, keys, options, kept);
}

} // namespace sorvale
