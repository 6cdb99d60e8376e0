// Several threads: the data cut into ranges of whole lines, each scanned on its own, the
// pieces joined newest first.
#include "ParallelScan.h"
#include "ItemList.h"
#include "ScanCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace sorvale {
namespace {

using namespace std::string_literals;
using test::ExtractionCase;
using test::ModelList;

class ExtractionInRanges : public testing::TestWithParam<ExtractionCase> {};

std::string ListInRanges(const std::string& data, std::string_view key,
                         std::vector<std::uint64_t> cuts, std::size_t blockSize,
                         std::size_t chunk = SIZE_MAX) {
    test::StringSource source(data, chunk);
    return CollectInRanges(source, std::span(&key, 1), ScanOptions(blockSize), cuts)
        .Lists.front()
        .Text();
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractionInRanges, testing::ValuesIn(test::kExtractionCases),
                         test::CaseName);

TEST_P(ExtractionInRanges, CutAtAnyByteGivesTheSameList) {
    const auto& c = GetParam();
    const std::string_view key = "crystal_type=d";
    for (std::uint64_t cut = 0; cut <= c.Data.size() + 1; ++cut) {
        for (const std::size_t block : {std::size_t{1}, std::size_t{5}, kDefaultBlockSize})
            ASSERT_EQ(ListInRanges(c.Data, key, {cut}, block), c.List)
                << "cut at " << cut << ", block " << block;
        // A range of one byte there: it holds a line start or none.
        ASSERT_EQ(ListInRanges(c.Data, key, {cut, cut + 1}, 3, 2), c.List) << "one byte at " << cut;
    }
    // And a cut at every byte: most ranges hold no line start.
    std::vector<std::uint64_t> every;
    for (std::uint64_t at = 0; at < c.Data.size(); ++at)
        every.push_back(at);
    ASSERT_EQ(ListInRanges(c.Data, key, every, 3, 2), c.List);
}

TEST(Differential, RandomCutsMatchTheModel) {
    std::mt19937 random(7);
    const std::string alphabet = "kkkeeyyy[[]]\r\r\n\nab ";
    for (int round = 0; round < 1500; ++round) {
        // Now and then a line longer than the ranges.
        const std::string data = test::RandomData(random, alphabet, 400, round % 5 == 0 ? 300 : 0);
        std::vector<std::uint64_t> cuts(random() % 8);
        for (auto& cut : cuts)
            cut = random() % (data.size() + 2);
        std::sort(cuts.begin(), cuts.end());
        const std::size_t block = 1 + random() % 64;
        ASSERT_EQ(ListInRanges(data, "key", cuts, block, 1 + random() % 70), ModelList(data, "key"))
            << "block " << block << ", data \"" << data << "\"";
    }
}

// UTF-16 cut at any byte: the ranges start and end at the same unit-aligned line starts.
TEST(Differential, RandomUtf16CutsMatchTheModel) {
    std::mt19937 random(8);
    for (int round = 0; round < 1500; ++round) {
        const TextEncoding encoding =
            round % 2 == 0 ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
        const std::string data = test::RandomUtf16(random, encoding, 300);
        std::vector<std::uint64_t> cuts(random() % 8);
        for (auto& cut : cuts)
            cut = random() % (data.size() + 2);
        std::sort(cuts.begin(), cuts.end());
        ScanOptions options(1 + random() % 64);
        options.Encoding = encoding;
        const std::string_view key = "key";
        test::StringSource source(data, 1 + random() % 70);
        ASSERT_EQ(CollectInRanges(source, std::span(&key, 1), options, cuts)
                      .Lists.front()
                      .Text(),
                  test::WideModelList(data, key, encoding))
            << "block " << options.BlockSize << ", round " << round;
    }
}

// Data in memory that is not what it says. Its size as told may be wrong: files in /proc
// say 0, and some network file systems give a stale size. Reads that reach `badFrom` fail,
// as a disk's would.
class UnreliableData final : public RandomAccessSource {
public:
    UnreliableData(std::string_view data, std::uint64_t told, std::uint64_t badFrom = UINT64_MAX)
        : data_(data), told_(told), badFrom_(badFrom) {}
    std::uint64_t Size() const override { return told_; }
    std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) override {
        if (offset >= data_.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(capacity, data_.size() - offset);
        if (offset + n > badFrom_)
            throw ItemListError("Input/output error");
        std::memcpy(dst, data_.data() + offset, n);
        return n;
    }

private:
    std::string_view data_;
    std::uint64_t told_;
    std::uint64_t badFrom_;
};

// The scan reads to the real end whatever the threads and the size told.
TEST(Threads, DataLongerThanItsSizeSaidIsReadToItsEnd) {
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += "[item" + std::to_string(i) + "]\tcrystal_type=" + (i % 3 ? "d" : "c") + "\n";
    const std::string_view key = "crystal_type=d";
    for (const std::uint64_t told : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1000}}) {
        for (const unsigned threads : {1u, 2u, 4u}) {
            SCOPED_TRACE("size told " + std::to_string(told) + ", " + std::to_string(threads) +
                         " threads");
            UnreliableData source(data, told);
            ScanOptions options(512);
            options.Threads = threads;
            options.MinRangeSize = 1;
            EXPECT_EQ(CollectInRanges(source, std::span(&key, 1), options).Lists.front().Text(),
                      ModelList(data, key));
        }
    }
    // Shorter than it said: cut short while read, never a short list.
    UnreliableData shorter(data, data.size() + 100);
    ScanOptions options(512);
    options.Threads = 2;
    options.MinRangeSize = 1;
    EXPECT_EQ(test::FailureOf([&] { CollectInRanges(shorter, std::span(&key, 1), options); }),
              "The file was changed while it was read");
}

TEST(Threads, AFileScannedByManyThreadsGivesTheSameListsAsOne) {
    std::string data;
    for (int i = 0; i < 20000; ++i)
        data += "[item" + std::to_string(i) + "]\tcrystal_type=" + "dcbas"[i % 5] + "\r\n";
    test::ScratchFolder folder;
    test::WriteFile("itemdata.txt", data);
    std::vector<std::string_view> keys;
    for (const auto& grade : GradeTable)
        keys.push_back(grade.Key);
    ScanOptions options;
    options.Threads = 7;
    options.MinRangeSize = 1000;
    const auto lists =
        ReadItemLists(std::filesystem::path("itemdata.txt"), keys, {}, options).Lists;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        EXPECT_TRUE(lists[k].Text() == ModelList(data, keys[k])) << keys[k];
        EXPECT_EQ(lists[k].Count(), k == 0 ? 0u : 4000u);
    }
}

// A failure in any range ends the whole scan with its message, whichever thread met it:
// no thread is left running, and no partial list comes out.
TEST(Threads, AFailureInAnyRangeEndsTheScanWithItsMessage) {
    std::string data;
    for (int i = 0; i < 4000; ++i)
        data += "[item" + std::to_string(i) + "]\tcrystal_type=d\n";
    const std::string_view key = "crystal_type=d";
    ScanOptions options(256);
    options.Threads = 4;
    options.MinRangeSize = 1;
    // In the first range, the last, and in the middle of a line between two.
    for (const std::uint64_t bad : {std::uint64_t{10}, data.size() - 5, data.size() / 2 + 3}) {
        UnreliableData source(data, data.size(), bad);
        EXPECT_EQ(test::FailureOf([&] { CollectInRanges(source, std::span(&key, 1), options); }),
                  "Input/output error")
            << "failing from " << bad;
    }
}

} // namespace
} // namespace sorvale
