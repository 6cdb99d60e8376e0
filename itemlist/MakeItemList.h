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

// Reads the item data file at `path`, puts the list of `grade` into `buffer` and writes
// it to ListFileName(grade) in the current folder. When the input cannot be read, `buffer`
// and the list file stay as they were; when the list file cannot be written, `buffer`
// holds the new list all the same, and the message names the list by its full path. A
// list file that is the item data file itself is refused before anything is read.
void MakeItemList(const std::filesystem::path& path, const GradeOption& grade, NameList& buffer);
// The same with the item data read from `source`.
void MakeItemList(ByteSource& source, const GradeOption& grade, NameList& buffer);

} // namespace sorvale
