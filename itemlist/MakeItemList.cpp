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

void MakeItemList(ByteSource& source, const GradeOption& grade, NameList& buffer) {
    const std::string_view key = grade.Key;
    buffer = std::move(CollectFromStream(source, std::span(&key, 1)).front());
    // Written by its bare name, into whatever folder is current; named in full in messages,
    // so that the user learns where it was meant to go.
    const std::filesystem::path name = ListFileName(grade);
    const std::filesystem::path folder = CurrentFolder();
    WriteListFile(name, buffer, folder.empty() ? name : folder / name);
}

void MakeItemList(const std::filesystem::path& path, const GradeOption& grade, NameList& buffer) {
    const std::filesystem::path list = ListFileName(grade);
    RefuseSameFiles(path, DisplayName(path), std::span(&list, 1));
    InputFile file(path);
    MakeItemList(file, grade, buffer);
}

} // namespace sorvale
