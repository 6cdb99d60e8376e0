// The engine's entry points for files: the lists of a file's items, and the list file of
// one grade.
#pragma once

#include "GradeTable.h"
#include "NameList.h"
#include "Scan.h"
#include "Sources.h"

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace sorvale {

// The lists of the item data file at `path`, as CollectFromStream makes them; by several
// threads at once when `options.threads` is more than one. A file written while it is
// read gives none (see InputFile::CheckUnchanged).
std::vector<NameList> CollectItemLists(const std::filesystem::path& path,
                                       std::span<const std::string_view> keys,
                                       const ScanOptions& options = {});

// Reads the item data file at `path` and writes the list of `grade` to `listFile`,
// replacing what it held; returns the list. When the input cannot be read, the list file
// stays as it was. A list file that is the item data file itself is refused before
// anything is read. Messages name both files as they are given here.
NameList MakeItemList(const std::filesystem::path& path, const GradeOption& grade,
                      const std::filesystem::path& listFile);
// The same with the item data read from `source`.
NameList MakeItemList(ByteSource& source, const GradeOption& grade,
                      const std::filesystem::path& listFile);

} // namespace sorvale
