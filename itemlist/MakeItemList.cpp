// Item lists from files and streams: the top of the engine, over the scan and the file layer.
#include "MakeItemList.h"

#include "Errors.h"
#include "InputFile.h"
#include "ListFile.h"
#include "ParallelScan.h"
#include "System.h"
#include "Texts.h"
#include "WideText.h"

#include <algorithm>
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

// The stream with its first bytes read ahead, to tell its encoding, and handed on again.
class HeadSource final : public ByteSource {
public:
    explicit HeadSource(ByteSource& stream) : stream_(stream) {
        head_.resize(kWideTextHead);
        std::size_t got = 0;
        while (got < head_.size()) {
            const std::size_t more = stream_.Read(head_.data() + got, head_.size() - got);
            if (more == 0)
                break;
            got += more;
        }
        head_.resize(got);
    }

    std::string_view Head() const { return head_; }

    std::size_t Read(char* dst, std::size_t capacity) override {
        if (at_ < head_.size()) {
            const std::size_t n = std::min(capacity, head_.size() - at_);
            std::copy_n(head_.data() + at_, n, dst);
            at_ += n;
            return n;
        }
        // A stream that ended within the head is not read again: a terminal would wait for
        // more after the end the user typed.
        if (head_.size() < kWideTextHead)
            return 0;
        return stream_.Read(dst, capacity);
    }
    bool CanReadAgain() const override { return stream_.CanReadAgain(); }
    void ReadAgain(std::uint64_t offset, char* dst, std::size_t size) override {
        stream_.ReadAgain(offset, dst, size);
    }

private:
    ByteSource& stream_;
    std::string head_;
    std::size_t at_ = 0;
};

// Reads data that starts with `head` with `read(options)`, `options` in the encoding the
// head shows; says of data that gave no item whether its head shows wide text that cannot
// be read.
template <class Read>
ScanResult ReadWithHead(std::string_view head, const ScanOptions& options, Read&& read) {
    const TextOfHead text = ReadingOf(head);
    ScanOptions inEncoding = options;
    inEncoding.Encoding = text.Encoding;
    ScanResult result = read(inEncoding);
    if (std::all_of(result.Lists.begin(), result.Lists.end(),
                    [](const NameList& list) { return list.Empty(); }))
        result.WideText = text.Unreadable;
    return result;
}

// Reads the file's data as `data` gives it: its head, then its lines in ranges.
ScanResult ReadData(RandomAccessSource& data, std::span<const std::string_view> keys,
                    const ScanOptions& options) {
    std::string head(kWideTextHead, '\0');
    head.resize(data.ReadAt(0, head.data(), head.size()));
    ScanOptions sized = options;
    sized.Size = data.Size();
    return ReadWithHead(head, sized, [&](const ScanOptions& inEncoding) {
        return CollectInRanges(data, keys, inEncoding);
    });
}

// The file's data, each read told to `events`.
class ToldReads final : public RandomAccessSource {
public:
    ToldReads(RandomAccessSource& data, ReadEvents& events) : data_(data), events_(events) {}
    std::uint64_t Size() const override { return data_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) override {
        const std::size_t got = data_.ReadAt(offset, dst, capacity);
        events_.AfterRead();
        return got;
    }

private:
    RandomAccessSource& data_;
    ReadEvents& events_;
};

NameList WriteOneList(ScanResult&& read, const std::filesystem::path& listFile) {
    NameList list = std::move(read.Lists.front());
    WriteListFile(listFile, list);
    return list;
}

} // namespace

ScanResult ReadItemLists(const std::filesystem::path& path, std::span<const std::string_view> keys,
                         std::span<const std::filesystem::path> listFiles,
                         const ScanOptions& options) {
    return ReadNamed(path, DisplayName(path), listFiles, [&] {
        InputFile file(path);
        ScanResult read;
        if (options.Events != nullptr) {
            ToldReads told(file, *options.Events);
            read = ReadData(told, keys, options);
        } else {
            read = ReadData(file, keys, options);
        }
        // Ranges end in any order, and a long name may be read again after the end.
        file.CheckUnchanged();
        return read;
    });
}

ScanResult ReadItemLists(ByteSource& stream, std::span<const std::string_view> keys,
                         std::span<const std::filesystem::path> listFiles,
                         const ScanOptions& options) {
    return ReadNamed(StandardInput::FileName(), Tr("standard input"), listFiles, [&] {
        HeadSource headed(stream);
        return ReadWithHead(headed.Head(), options, [&](const ScanOptions& inEncoding) {
            return CollectFromStream(headed, keys, inEncoding);
        });
    });
}

NameList MakeItemList(const std::filesystem::path& path, const GradeOption& grade,
                      const std::filesystem::path& listFile, const ScanOptions& options) {
    const std::string_view key = grade.Key;
    return WriteOneList(ReadItemLists(path, std::span(&key, 1), std::span(&listFile, 1), options),
                        listFile);
}

NameList MakeItemList(ByteSource& stream, const GradeOption& grade,
                      const std::filesystem::path& listFile) {
    const std::string_view key = grade.Key;
    return WriteOneList(ReadItemLists(stream, std::span(&key, 1), std::span(&listFile, 1)),
                        listFile);
}

} // namespace sorvale
