// Item lists from files and streams: the top of the engine, over the scan and the file layer.
#include "MakeItemList.h"

#include "Errors.h"
#include "InputFile.h"
#include "ListFile.h"
#include "ParallelScan.h"
#include "System.h"

#include <string>

namespace sorvale {

namespace {

// Refuses lists that would replace the input (`file`, shown as `name`) or each other, then
// reads: a failure of the read names the input.
template <class Read>
ScanResult ReadNamed(const std::filesystem::path& file, const std::string& name,
                     std::span<const std::filesystem::path> listFiles, Read&& read) {
    RefuseSameFiles(file, name, listFiles);
    try {
        return read();
    } catch (const ItemListError& failure) {
        throw ItemListError(name + ": " + failure.what());
    }
}

NameList WriteOneList(ScanResult&& read, const std::filesystem::path& listFile) {
    NameList list = std::move(read.lists.front());
    WriteListFile(listFile, list);
    return list;
}

} // namespace

ScanResult ReadItemLists(const std::filesystem::path& path, std::span<const std::string_view> keys,
                         std::span<const std::filesystem::path> listFiles,
                         const ScanOptions& options) {
    return ReadNamed(path, DisplayName(path), listFiles, [&] {
        InputFile file(path);
        ScanResult read = options.threads > 1 ? CollectInRanges(file, keys, options)
                                              : CollectFromStream(file, keys, options);
        // Ranges end in any order, and a long name may be read again after the end.
        file.CheckUnchanged();
        return read;
    });
}

ScanResult ReadItemLists(ByteSource& stream, std::span<const std::string_view> keys,
                         std::span<const std::filesystem::path> listFiles,
                         const ScanOptions& options) {
    return ReadNamed(StandardInput::FileName(), "standard input", listFiles,
                     [&] { return CollectFromStream(stream, keys, options); });
}

NameList MakeItemList(const std::filesystem::path& path, const GradeOption& grade,
                      const std::filesystem::path& listFile) {
    const std::string_view key = grade.Key;
    return WriteOneList(ReadItemLists(path, std::span(&key, 1), std::span(&listFile, 1)), listFile);
}

NameList MakeItemList(ByteSource& stream, const GradeOption& grade,
                      const std::filesystem::path& listFile) {
    const std::string_view key = grade.Key;
    return WriteOneList(ReadItemLists(stream, std::span(&key, 1), std::span(&listFile, 1)),
                        listFile);
}

} // namespace sorvale
