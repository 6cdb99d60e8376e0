// Item lists from files: the top of the engine, over the scan and the file layer.
#include "MakeItemList.h"

#include "InputFile.h"
#include "ListFile.h"
#include "ParallelScan.h"
#include "System.h"

namespace sorvale {

std::vector<NameList> CollectItemLists(const std::filesystem::path& path,
                                       std::span<const std::string_view> keys,
                                       const ScanOptions& options) {
    InputFile file(path);
    std::vector<NameList> lists = options.threads > 1 ? CollectInRanges(file, keys, options)
                                                      : CollectFromStream(file, keys, options);
    // Ranges end in any order, and a long name may be read again after the end.
    file.CheckUnchanged();
    return lists;
}

NameList MakeItemList(ByteSource& source, const GradeOption& grade,
                      const std::filesystem::path& listFile) {
    const std::string_view key = grade.Key;
    NameList list = std::move(CollectFromStream(source, std::span(&key, 1)).front());
    WriteListFile(listFile, list);
    return list;
}

NameList MakeItemList(const std::filesystem::path& path, const GradeOption& grade,
                      const std::filesystem::path& listFile) {
    RefuseSameFiles(path, DisplayName(path), std::span(&listFile, 1));
    InputFile file(path);
    const std::string_view key = grade.Key;
    NameList list = std::move(CollectFromStream(file, std::span(&key, 1)).front());
    // A long name may have been read again after the end.
    file.CheckUnchanged();
    WriteListFile(listFile, list);
    return list;
}

} // namespace sorvale
