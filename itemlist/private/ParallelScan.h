// Scanning data that can be read at any offset with several threads, each over a range of
// whole lines of its own.
#pragma once

#include "NameList.h"
#include "Scan.h"
#include "Sources.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sorvale {

// The same as CollectFromStream, the data cut into `options.Threads` ranges of whole
// lines (fewer when it is small, or when memory runs out for so many), scanned at once. One
// thread reads the data as one range, on the calling thread, told of progress as
// CollectFromStream tells it; several tell none.
ScanResult CollectInRanges(RandomAccessSource& source, std::span<const std::string_view> keys,
                           const ScanOptions& options = {});

// The same with the ranges cut at `cuts` (in increasing order; those at 0 or past the data
// are left out) rather than evenly: each range then starts at the first line that starts
// at or after its cut.
ScanResult CollectInRanges(RandomAccessSource& source, std::span<const std::string_view> keys,
                           const ScanOptions& options, std::span<const std::uint64_t> cuts);

} // namespace sorvale
