// The scan of one stream: the list rule on small cases and random data, every inner loop
// and block size, several keys in one pass, long lines and long lists.
#include "ItemList.h"
#include "ScanCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace sorvale {
namespace {

using namespace std::string_literals;
using test::ExtractionCase;
using test::ModelList;
using test::StringSource;

std::string ListOf(const std::string& data, std::string_view key, std::size_t blockSize,
                   ScanKernel kernel = ScanKernel::Fastest) {
    StringSource source(data);
    return CollectFromStream(source, std::span(&key, 1), {blockSize, kernel}).Lists.front().Text();
}

constexpr ScanKernel kKernels[] = {ScanKernel::Fastest, ScanKernel::Sse2, ScanKernel::Plain};

// Every case is run with block sizes from one byte up, so lines, keys and names that
// cross block boundaries are covered by the same table.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 5, 8, 13, 64, 4096, kDefaultBlockSize};

class Extraction : public testing::TestWithParam<ExtractionCase> {};

TEST_P(Extraction, ListsTheNamesNewestFirst) {
    const auto& c = GetParam();
    ASSERT_EQ(ModelList(c.Data, "crystal_type=d"), c.List) << "the case itself is wrong";
    for (const ScanKernel kernel : kKernels) {
        for (const std::size_t block : kBlockSizes)
            EXPECT_EQ(ListOf(c.Data, "crystal_type=d", block, kernel), c.List)
                << "block size " << block << ", kernel " << static_cast<int>(kernel);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Extraction, testing::ValuesIn(test::kExtractionCases),
                         test::CaseName);

// Random data from a small alphabet rich in the bytes that matter, against the model, with
// every inner loop. Keys share prefixes so that one pass over several keys is tested too.
TEST(Differential, RandomDataMatchesTheModelForAnyBlockSizeKernelAndKeys) {
    std::mt19937 random(20261215);
    const std::string alphabet = "kkkeeyyy[[]]\r\r\n\nab \x1a";
    const std::vector<std::vector<std::string_view>> keySets = {
        {"key", "ke", "kee", "yk", "y", "ky", "keykey"},
        {"key", "kee", "keykey"},
        {"ey"},
        {"yab", "k y"},
        {"k"}};
    for (int round = 0; round < 3000; ++round) {
        const auto& keys = keySets[round % keySets.size()];
        // Now and then a long line.
        const std::string data = test::RandomData(random, alphabet, 300, round % 10 == 0 ? 200 : 0);
        const std::size_t block = 1 + random() % 200;
        const ScanKernel kernel = kKernels[round % std::size(kKernels)];
        StringSource source(data, 1 + random() % 250, round % 2 == 0);
        const auto lists = CollectFromStream(source, keys, {block, kernel}).Lists;
        ASSERT_EQ(lists.size(), keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k)
            ASSERT_EQ(lists[k].Text(), ModelList(data, keys[k]))
                << "key \"" << keys[k] << "\", block " << block << ", kernel "
                << static_cast<int>(kernel) << ", data \"" << data << "\"";
    }
}

// The same for UTF-16: keys, brackets and line ends are units, found at unit boundaries
// only, whatever bytes the units around them hold.
TEST(Differential, RandomUtf16MatchesTheModel) {
    std::mt19937 random(20261216);
    const std::vector<std::vector<std::string_view>> keySets = {
        {"key", "ke", "kee", "yk", "y"}, {"ey"}, {"k"}};
    for (int round = 0; round < 2000; ++round) {
        const TextEncoding encoding =
            round % 2 == 0 ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
        const auto& keys = keySets[round % keySets.size()];
        const std::string data = test::RandomUtf16(random, encoding, round % 10 == 0 ? 600 : 150);
        ScanOptions options(1 + random() % 200, kKernels[round % std::size(kKernels)]);
        options.Encoding = encoding;
        StringSource source(data, 1 + random() % 250, false);
        const auto lists = CollectFromStream(source, keys, options).Lists;
        for (std::size_t k = 0; k < keys.size(); ++k)
            ASSERT_EQ(lists[k].Text(), test::WideModelList(data, keys[k], encoding))
                << "key \"" << keys[k] << "\", block " << options.BlockSize << ", round " << round;
    }
}

TEST(OnePass, AllGradesAtOnceEqualEachGradeAlone) {
    const std::string data =
        test::ReadFile(SORVALE_EXAMPLE_ITEMDATA) +
        "[both]\tcrystal_type=s\tcrystal_type=c\r\n[none]\tcrystal_type=none\r\n";
    std::vector<std::string_view> keys;
    for (const auto& grade : GradeTable)
        keys.push_back(grade.Key);
    StringSource source(data);
    const auto lists = CollectFromStream(source, keys, {64}).Lists;
    // The model takes one grade at a time.
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(lists[i].Text(), ModelList(data, keys[i])) << keys[i];
    EXPECT_EQ(lists[1].Count(), 8u);
}

TEST(LongLines, ALineLongerThanTheBlockIsReadWhole) {
    const std::string filler(1 << 20, 'x');
    const std::string data = "[short] crystal_type=d\r\n" + filler + "[" + filler + "]" + filler +
                             "crystal_type=d\r\n" + "crystal_type=d [" + filler + "\r\n" + filler +
                             "[no key\r\n[last] crystal_type=d";
    const std::string expected = "last\r\n" + filler + "\r\n" + filler + "\r\nshort\r\n";
    ASSERT_TRUE(ModelList(data, "crystal_type=d") == expected) << "the case itself is wrong";
    const std::string list = ListOf(data, "crystal_type=d", 4096);
    // Compared whole, reported briefly: the names are megabytes long.
    EXPECT_TRUE(list == expected) << "got " << list.size() << " bytes, starting "
                                  << list.substr(0, 40) << "; expected " << expected.size();
}

TEST(BigLists, ManyEntriesComeOutNewestFirstAcrossStorageBlocks) {
    std::string data;
    for (int i = 0; i < 60000; ++i)
        data += "[item" + std::to_string(i) + "] crystal_type=d\r\n";
    const std::string list = ListOf(data, "crystal_type=d", kDefaultBlockSize);
    EXPECT_TRUE(list == ModelList(data, "crystal_type=d")) << list.size() << " bytes";
}

// What the start of the data shows of wide text that cannot be read (UTF-32 without a byte
// order mark) is said when every list is empty, by one thread or in ranges, from a file or
// a stream, and nothing once any list has an entry, wherever in the data it stands. UTF-16
// is read, and so is not said to be wide text.
TEST(WideTextInTheScan, IsSaidOnlyWhenEveryListIsEmpty) {
    test::ScratchFolder folder;
    const auto widened = [](std::string_view text, std::size_t width) {
        std::string wide;
        for (const char c : text)
            wide += std::string(1, c) + std::string(width - 1, '\0');
        std::string data;
        while (data.size() < 64 * 1024)
            data += wide;
        return data;
    };
    const std::string utf16 = "\xff\xfe" + widened("[sword]\tcrystal_type=d\r\n", 2);
    const std::string utf32 = widened("[sword]\tcrystal_type=d\r\n", 4);
    const struct {
        const char* What;
        std::string Data;
        const char* Kind;
    } cases[] = {
        {"UTF-16, read", utf16, ""},
        {"UTF-32 without a mark", utf32, "32-bit (UTF-32)"},
        {"UTF-32 with an 8-bit item at the end", utf32 + "\n[axe] crystal_type=d\n", ""},
        {"UTF-32 with an 8-bit item of another grade", utf32 + "\n[axe] crystal_type=s\n",
         "32-bit (UTF-32)"},
        {"empty", "", ""},
    };
    const std::string_view keys[] = {"crystal_type=d", "crystal_type=c"};
    for (const auto& c : cases) {
        test::WriteFile("data.txt", c.Data);
        for (const unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(std::string(c.What) + ", threads " + std::to_string(threads));
            ScanOptions options;
            options.Threads = threads;
            options.MinRangeSize = 1;
            EXPECT_EQ(ReadItemLists(std::filesystem::path("data.txt"), keys, {}, options).WideText,
                      c.Kind);
            StringSource source(c.Data, 1000);
            EXPECT_EQ(ReadItemLists(source, keys).WideText, c.Kind);
        }
    }
}

// Progress is told on the scanning thread each time the step's bytes have been read, with
// how many of how many: of the file's size, of none for a stream; a scan on several threads
// tells it on none.
TEST(ProgressOfTheScan, IsToldEveryStep) {
    test::ScratchFolder folder;
    const std::string data(1000, 'x');
    ScanOptions options;
    options.ProgressStep = 100;
    int calls = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    options.Progress = [&](std::uint64_t read, std::uint64_t size) {
        ++calls;
        told.emplace_back(read, size);
    };
    StringSource source(data, 50);
    CollectFromStream(source, std::span<const std::string_view>{}, options);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(told.front(), std::make_pair(std::uint64_t{100}, std::uint64_t{0}));
    EXPECT_EQ(told.back(), std::make_pair(std::uint64_t{1000}, std::uint64_t{0}));

    test::WriteFile("data.txt", data);
    told.clear();
    options.Threads = 1;
    ReadItemLists(std::filesystem::path("data.txt"), std::span<const std::string_view>{}, {},
                  options);
    ASSERT_FALSE(told.empty());
    for (const auto& [read, size] : told)
        EXPECT_EQ(size, 1000u);
    EXPECT_EQ(told.back().first, 1000u);

    // A file read by one thread (as the desktop reads it) is told as often as the same
    // bytes read as a stream in the same blocks; in ranges on several threads, never.
    options.BlockSize = 100;
    calls = 0;
    StringSource whole(data);
    CollectFromStream(whole, std::span<const std::string_view>{}, options);
    const int asAStream = calls;
    EXPECT_GT(asAStream, 1);
    test::WriteFile("data.txt", data);
    options.MinRangeSize = 1;
    for (const auto& [threads, told] : {std::pair{1u, asAStream}, std::pair{4u, 0}}) {
        calls = 0;
        options.Threads = threads;
        ReadItemLists(std::filesystem::path("data.txt"), std::span<const std::string_view>{}, {},
                      options);
        EXPECT_EQ(calls, told) << threads << " threads";
    }
}

} // namespace
} // namespace sorvale
