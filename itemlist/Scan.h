// The scan of one stream of item data: every key's list in one pass.
#pragma once

#include "NameList.h"
#include "Sources.h"
#include "WideText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvale {

inline constexpr std::size_t kDefaultBlockSize = 256 * 1024;
inline constexpr std::uint64_t kDefaultMinRangeSize = 4 * 1024 * 1024;
inline constexpr std::uint64_t kProgressStep = 4 * 1024 * 1024;

// Which inner loop scans the data: the fastest this processor has, or a named one.
enum class ScanKernel { Fastest, Sse2, Plain };

struct ScanOptions {
    ScanOptions(std::size_t block = kDefaultBlockSize, ScanKernel inner = ScanKernel::Fastest)
        : BlockSize(block), Kernel(inner) {}

    // How many bytes are read at a time. Lines longer than this are handled too, with
    // memory bounded by the block size (plus the names that end up in a list).
    std::size_t BlockSize;
    ScanKernel Kernel;
    // How many threads scan data that can be read at any offset (a regular file): each
    // takes a range of whole lines, with its own buffer and lists. Fewer are used when
    // the data is small: no range is shorter than `MinRangeSize`.
    unsigned Threads = 1;
    std::uint64_t MinRangeSize = kDefaultMinRangeSize;
    // Called on the scanning thread each time another `ProgressStep` bytes have been read,
    // with how many have been read and the data's size (`Size`), so that a window can
    // repaint itself and tell how far a long scan has come. A scan on several threads
    // calls it from none of them.
    std::function<void(std::uint64_t read, std::uint64_t Size)> Progress;
    std::uint64_t ProgressStep = kProgressStep;
    // The data's size when it is known (a regular file: ReadItemLists sets it from the file
    // it opened), else 0 (a pipe, standard input).
    std::uint64_t Size = 0;
    // How the data is encoded. In wide text a line's ends, its brackets and the keys are
    // code units of the encoding (the keys' bytes as units of the same values), found at
    // unit boundaries only, and names keep their units as they stand; the lists are in the
    // same encoding. ReadItemLists sets it from the start of the data.
    TextEncoding Encoding = TextEncoding::EightBit;
    // Told of each read of the item data file by ReadItemLists; none when null.
    ReadEvents* Events = nullptr;
};

// What a scan found.
struct ScanResult {
    std::vector<NameList> Lists; // lists[i] belongs to keys[i]
    // Set by ReadItemLists alone: when every list is empty and the start of the data shows
    // wide text that cannot be read (UTF-32 without a byte order mark), its kind, as
    // ReadingOf names it; else empty.
    std::string WideText;
};

// Collects, in one pass over the data, the list of every key. A line belongs to a key when it holds
// the key (an exact byte substring) and a "["; its entry is the text from the line's first "[" up
// to the next "]", or to the end of the line when no "]" follows. A key is not empty and holds no
// CR or LF.
ScanResult CollectFromStream(ByteSource& source, std::span<const std::string_view> keys,
                             const ScanOptions& options = {});

} // namespace sorvale
