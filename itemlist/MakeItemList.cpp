// Item lists from files: the top of the engine, over the scan and the file layer.
#include "FileIO.h"
#include "ItemList.h"

namespace sorvale {

std::vector<ItemList> CollectItemLists(const std::filesystem::path& path,
                                       std::span<const std::string_view> keys,
                                       const ScanOptions& options) {
    InputFile file(path);
    if (options.threads > 1)
        return CollectItemLists(static_cast<RandomAccessSource&>(file), keys, options);
    return CollectItemLists(static_cast<ByteSource&>(file), keys, options);
}

std::string ReadHead(const std::filesystem::path& path, std::size_t size) {
    InputFile file(path);
    std::string head(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = file.Read(head.data() + got, size - got);
        if (n == 0)
            break;
        got += n;
    }
    head.resize(got);
    return head;
}

void MakeItemList(ByteSource& source, const GradeOption& grade, ItemList& buffer) {
    const std::string_view key = grade.Key;
    buffer = std::move(CollectItemLists(source, std::span(&key, 1)).front());
    // Written by its bare name, into whatever folder is current; named in full in messages,
    // so that the user learns where it was meant to go.
    const std::filesystem::path name = ListFileName(grade);
    const std::filesystem::path folder = CurrentFolder();
    WriteListFile(name, buffer, folder.empty() ? name : folder / name);
}

void MakeItemList(const std::filesystem::path& path, const GradeOption& grade, ItemList& buffer) {
    InputFile file(path);
    MakeItemList(file, grade, buffer);
}

} // namespace sorvale
