// The scan of one stream of item data: every key's list in one pass.
#pragma once

#include "NameList.h"
#include "Sources.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sorvale {

inline constexpr std::size_t kDefaultBlockSize = 256 * 1024;
inline constexpr std::uint64_t kDefaultMinRangeSize = 4 * 1024 * 1024;

// Which inner loop scans the data: the fastest this processor has, or a named one.
enum class ScanKernel { Fastest, Sse2, Plain };

struct ScanOptions {
    ScanOptions(std::size_t block = kDefaultBlockSize, ScanKernel inner = ScanKernel::Fastest)
        : blockSize(block), kernel(inner) {}

    // How many bytes are read at a time. Lines longer than this are handled too, with
    // memory bounded by the block size (plus the names that end up in a list).
    std::size_t blockSize;
    ScanKernel kernel;
    // How many threads scan data that can be read at any offset (a regular file): each
    // takes a range of whole lines, with its own buffer and lists. Fewer are used when
    // the data is small: no range is shorter than `minRangeSize`.
    unsigned threads = 1;
    std::uint64_t minRangeSize = kDefaultMinRangeSize;
};

// Collects, in one pass over the data, the list of every key: lists[i] belongs to keys[i].
// A line belongs to a key when it holds the key (an exact byte substring) and a "[";
// its entry is the text from the line's first "[" up to the next "]", or to the end of
// the line when no "]" follows. A key is not empty and holds no CR or LF.
std::vector<NameList> CollectFromStream(ByteSource& source, std::span<const std::string_view> keys,
                                        const ScanOptions& options = {});

} // namespace sorvale
