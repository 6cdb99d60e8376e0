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

// The same as CollectFromStream, the data cut into `options.threads` ranges of
// whole lines (fewer when it is small, or when memory runs out for so many), scanned at
// once.
ScanResult CollectInRanges(RandomAccessSource& source, std::span<const std::string_view> keys,
                           const ScanOptions& options = {});

namespace hooks {
// The ranges cut at `cuts` (in increasing order) rather than evenly: each range then starts
// at the first line that starts at or after its cut.
ScanResult CollectInRangesCutAt(RandomAccessSource& source, std::span<const std::string_view> keys,
                                const ScanOptions& options, std::span<const std::uint64_t> cuts);
} // namespace hooks

} // namespace sorvale
