// The engine's one way from item data to lists, for every front end: the lists of a file
// or of standard input, and the list file of one grade.
#pragma once

#include "GradeTable.h"
#include "NameList.h"
#include "Scan.h"
#include "Sources.h"

#include <filesystem>
#include <span>
#include <string_view>

namespace sorvale {

// The lists of `keys` in the item data file at `path`, by several threads at once when
// `options.Threads` is more than one. In order:
// - `listFiles`, where the lists will be written, are refused before anything is read when
//   one is the item data file itself or the same file as another (see RefuseSameFiles);
// - the file is read, its head first (which tells its encoding, see ReadingOf), then its
//   lines in ranges (one for one thread); each read is told to `options.Events` where
//   there are any; a file written while it is read gives none (see
//   InputFile::CheckUnchanged);
// - a failure to read throws ItemListError with a message that names the input first, as
//   "NAME: reason": NAME is the path as it is given here.
ScanResult ReadItemLists(const std::filesystem::path& path, std::span<const std::string_view> keys,
                         std::span<const std::filesystem::path> listFiles = {},
                         const ScanOptions& options = {});
// The same for standard input (or a stream that stands in for it), read once from start to
// end by one thread, and named "standard input".
ScanResult ReadItemLists(ByteSource& stream, std::span<const std::string_view> keys,
                         std::span<const std::filesystem::path> listFiles = {},
                         const ScanOptions& options = {});

// Reads the item data file at `path` and writes the list of `grade` to `listFile`,
// replacing what it held; returns the list. Nothing is written when the input cannot be
// read. Failures are those of ReadItemLists (which reads with `options`) and WriteListFile,
// whose messages name the files as they are given here.
NameList MakeItemList(const std::filesystem::path& path, const GradeOption& grade,
                      const std::filesystem::path& listFile, const ScanOptions& options = {});
// The same with the item data read from `stream`, as ReadItemLists reads it.
NameList MakeItemList(ByteSource& stream, const GradeOption& grade,
                      const std::filesystem::path& listFile);

} // namespace sorvale
