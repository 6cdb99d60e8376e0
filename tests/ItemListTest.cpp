/*
 * Feeds small, random and very large item data to the list engine and compares the lists with
 * those of ModelList, a separate model of the same rules. Hand-written cases run first through a
 * stream reader with several block sizes and inner loops, then again through a range reader cut at
 * chosen bytes, so that both readers answer to one table. The later tests work on real files in a
 * scratch folder that is the current folder: they check what is written, what is replaced, and
 * that a failure leaves the old list and no stray file. Tests share fixtures and constants but no
 * results, so they can run in any order.
 */
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <random>

namespace sorvale {
namespace {

using namespace std::string_literals;
using test::ModelList;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;

// The file names and expected lists below rest on index 1 being the grade with the key
// crystal_type=d. HoldsTheSixGradesInOrder checks that position, so a reordered table shows up
// there first.
const GradeOption& DGrade() {
    return GradeTable[1];
}

// A read the engine must never make fails the test, and the test goes on.
void FailOnMisuse(const char* what) {
    ADD_FAILURE() << what;
}

// Item data in memory as the tests feed it to the engine.
class StringSource : public test::MemorySource {
public:
    explicit StringSource(std::string_view data, std::size_t chunk = SIZE_MAX,
                          bool rereadable = true)
        : MemorySource(data, chunk, rereadable, FailOnMisuse) {}
};

// Runs a single key: the span covers just the parameter `key`, which lives until the call is over,
// so one list comes back and front() is that list. The text is returned by value and does not
// depend on the lists, which end with the return statement.
std::string ListOf(const std::string& data, std::string_view key, std::size_t blockSize,
                   ScanKernel kernel = ScanKernel::Fastest) {
    StringSource source(data);
    return CollectFromStream(source, std::span(&key, 1), {blockSize, kernel}).front().Text();
}

// All of these must give the same text. The table cases try them one after another, and the random
// test takes them in turn by its round number.
constexpr ScanKernel kKernels[] = {ScanKernel::Fastest, ScanKernel::Sse2, ScanKernel::Plain};

// Every case is run with block sizes from one byte up, so lines, keys and names that
// cross block boundaries are covered by the same table.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 5, 8, 13, 64, 4096, kDefaultBlockSize};

// `list` is the whole expected text: the names from last to first, with CR LF after each one, even
// where the data has LF alone. `what` also becomes the test's name, so two cases may not have
// words that differ just in punctuation.
struct ExtractionCase {
    const char* what;
    std::string data;
    std::string list;
};

// GoogleTest finds this through the namespace of the type, so it has to stay beside
// ExtractionCase. Without it, a failed case would be shown as the raw bytes of the struct.
void PrintTo(const ExtractionCase& c, std::ostream* os) {
    *os << c.what;
}

// Two tests use this fixture, one with blocks and kernels and one with cuts, so a case added to
// the table below is run by both.
class Extraction : public testing::TestWithParam<ExtractionCase> {};

TEST_P(Extraction, ListsTheNamesNewestFirst) {
    const auto& c = GetParam();
    // ASSERT ends the case here when the expected text disagrees with the model, since 27 engine
    // runs (3 kernels, 9 block sizes) against a wrong text would tell nothing. The runs themselves
    // use EXPECT, so the failing combinations are all reported.
    ASSERT_EQ(ModelList(c.data, "crystal_type=d"), c.list) << "the case itself is wrong";
    for (const ScanKernel kernel : kKernels) {
        for (const std::size_t block : kBlockSizes)
            EXPECT_EQ(ListOf(c.data, "crystal_type=d", block, kernel), c.list)
                << "block size " << block << ", kernel " << static_cast<int>(kernel);
    }
}

// A name starts after the first "[" of its line and ends at the next "]" or at the line's end:
// "[a[b]c]" gives "a[b", and "crystal_type=d [open" gives "open". The s suffix on data with NUL
// bytes keeps the string from ending at the first of them. The literal is split after \xe9 where
// an "e" follows, because a hex escape would take that letter as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Extraction,
    testing::Values(
        ExtractionCase{"three matches come out last first",
                       "a\t[first]\tcrystal_type=d\r\nb\t[second]\tcrystal_type=d\r\n"
                       "c\t[third]\tcrystal_type=d\r\n",
                       "third\r\nsecond\r\nfirst\r\n"},
        ExtractionCase{"no match gives an empty list", "x\t[sword]\tcrystal_type=c\r\n", ""},
        ExtractionCase{"empty file", "", ""},
        ExtractionCase{"empty brackets give an empty entry",
                       "[a] crystal_type=d\r\n[] crystal_type=d\r\n[b] crystal_type=d\r\n",
                       "b\r\n\r\na\r\n"},
        ExtractionCase{"spaces are kept", "[  long  sword ] crystal_type=d\r\n",
                       "  long  sword \r\n"},
        ExtractionCase{"the first bracketed part only", "[one]\t[two]\tcrystal_type=d\r\n",
                       "one\r\n"},
        ExtractionCase{"a second [ before the ] stays in the name", "[a[b]c] crystal_type=d\n",
                       "a[b\r\n"},
        ExtractionCase{"key after or before the name",
                       "crystal_type=d [after]\n[before] crystal_type=d\n", "before\r\nafter\r\n"},
        ExtractionCase{"the key's letter case counts",
                       "[up] CRYSTAL_TYPE=D\n[mixed] Crystal_type=d\n", ""},
        ExtractionCase{"key without [ or [ without key is skipped",
                       "crystal_type=d no bracket\r\n[no key] crystal_type=c\r\n", ""},
        ExtractionCase{"the key is a plain substring", "[x] crystal_type=dragon\r\n", "x\r\n"},
        ExtractionCase{"duplicates are all listed", "[x] crystal_type=d\n[x] crystal_type=d\n",
                       "x\r\nx\r\n"},
        ExtractionCase{"the last line counts without terminator",
                       "[a] crystal_type=d\r\n[b] crystal_type=d", "b\r\na\r\n"},
        ExtractionCase{"LF-only lines",
                       "[a] crystal_type=d\n[b] crystal_type=c\n[c] crystal_type=d\n",
                       "c\r\na\r\n"},
        ExtractionCase{"key and bracket on different lines do not match",
                       "crystal_type=d\r\n[name]\r\n", ""},
        ExtractionCase{"a [ without ] runs to the end of its line, not past it",
                       "crystal_type=d [open\r\n[next] x\r\n", "open\r\n"},
        ExtractionCase{"an open name at the end of the data", "crystal_type=d [open", "open\r\n"},
        ExtractionCase{"an open [ just before CR LF gives an empty name", "crystal_type=d [\r\n",
                       "\r\n"},
        ExtractionCase{"a lone CR is an ordinary byte", "[a\rb] crystal_type=d\r\r\n[c\r",
                       "a\rb\r\n"},
        ExtractionCase{"a CR at the very end is part of the last line", "crystal_type=d [x\r",
                       "x\r\r\n"},
        ExtractionCase{"Ctrl-Z is an ordinary byte",
                       "[a\x1a] crystal_type=d\r\n\x1a\r\n[b] crystal_type=d\r\n",
                       "b\r\na\x1a\r\n"},
        ExtractionCase{"NUL and 8-bit bytes are kept",
                       "[\xe9p\xe9"
                       "e\0x] crystal_type=d\r\n"s,
                       "\xe9p\xe9"
                       "e\0x\r\n"s},
        ExtractionCase{"16-bit text holds no 8-bit key",
                       "\xff\xfe[\0a\0]\0 \0c\0r\0y\0s\0t\0a\0l\0_\0t\0y\0p\0e\0=\0d\0\r\0\n\0"s,
                       ""},
        ExtractionCase{"the key twice on a line lists it once",
                       "[x] crystal_type=d crystal_type=d\r\n", "x\r\n"}),
    [](const testing::TestParamInfo<ExtractionCase>& info) {
        // GoogleTest takes letters, digits and underscores in such a name, so other bytes become
        // "_": "empty file" turns into "empty_file". The cast is needed because isalnum is
        // undefined for a negative char.
        std::string name;
        for (const char c : std::string_view(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Other tests pick grades by index (0, 1, 2, 3 and 5), so a change of order here changes what they
// check.
TEST(GradeTable, HoldsTheSixGradesInOrder) {
    const std::pair<const char*, const char*> expected[] = {
        {"No-Grade", "crystal_type=none"}, {"D-Grade", "crystal_type=d"},
        {"C-Grade", "crystal_type=c"},     {"B-Grade", "crystal_type=b"},
        {"A-Grade", "crystal_type=a"},     {"S-Grade", "crystal_type=s"}};
    // Has to come before the loop, which would read past the end of `expected` if the table had
    // grown.
    ASSERT_EQ(GradeTable.size(), std::size(expected));
    for (std::size_t i = 0; i < GradeTable.size(); ++i) {
        EXPECT_EQ(GradeTable[i].Caption, expected[i].first);
        EXPECT_EQ(GradeTable[i].Key, expected[i].second);
    }
    EXPECT_EQ(ListFileName(GradeTable[5]), "List of items S-Grade.txt");
}

// Fewer than `size` bytes from `alphabet`. With `longRun`, a long line is made somewhere in
// them: fewer than `longRun` bytes, a "[", and a name of fewer than 100.
std::string RandomData(std::mt19937& random, std::string_view alphabet, std::size_t size,
                       std::size_t longRun) {
    // `size` must not be 0, as it is the divisor; the length runs from 0 to size - 1. The insert
    // position below is taken modulo the length plus one, which allows the very end and also works
    // when the data came out empty.
    std::string data(random() % size, '\0');
    for (auto& c : data)
        c = alphabet[random() % alphabet.size()];
    // A `longRun` of 0 means no long line, and must skip this step because it would be a division
    // by zero. The inserted text has no line break, so it lengthens whatever line it lands in.
    if (longRun > 0)
        data.insert(random() % (data.size() + 1),
                    std::string(random() % longRun, 'e') + "[" + std::string(random() % 100, 'y'));
    return data;
}

// Random data from a small alphabet rich in the bytes that matter, against the model, with
// every inner loop. Keys share prefixes so that one pass over several keys is tested too.
TEST(Differential, RandomDataMatchesTheModelForAnyBlockSizeKernelAndKeys) {
    // The fixed seed makes the generator give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(20261215);
    // Repeated letters are weights: of 20 places, "k" and "y" have 3 each and LF has 2. Lines are
    // therefore about ten bytes long on average, short enough for many of them and long enough for
    // keys and brackets to meet on one.
    const std::string alphabet = "kkkeeyyy[[]]\r\r\n\nab \x1a";
    // The first set is the hard one: "ke" begins "key" and "kee", "y" ends "key", and "keykey"
    // holds "key" twice. Finding one key must not hide another that overlaps it. The sets of one
    // key cover the scan that has nothing to tell apart.
    const std::vector<std::vector<std::string_view>> keySets = {
        {"key", "ke", "kee", "yk", "y", "ky", "keykey"},
        {"key", "kee", "keykey"},
        {"ey"},
        {"yab", "k y"},
        {"k"}};
    // With 5 key sets, 3 kernels and 2 kinds of source chosen by the round number, the 30
    // combinations repeat every 30 rounds, so each one meets 100 different pieces of data.
    for (int round = 0; round < 3000; ++round) {
        const auto& keys = keySets[round % keySets.size()];
        // Now and then a long line.
        const std::string data = RandomData(random, alphabet, 300, round % 10 == 0 ? 200 : 0);
        // One is added because a block of no bytes could never hold data; the result lies between
        // 1 and 200, often smaller than a line.
        const std::size_t block = 1 + random() % 200;
        const ScanKernel kernel = kKernels[round % std::size(kKernels)];
        StringSource source(data, 1 + random() % 250, round % 2 == 0);
        const auto lists = CollectFromStream(source, keys, {block, kernel});
        ASSERT_EQ(lists.size(), keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k)
            ASSERT_EQ(lists[k].Text(), ModelList(data, keys[k]))
                << "key \"" << keys[k] << "\", block " << block << ", kernel "
                << static_cast<int>(kernel) << ", data \"" << data << "\"";
    }
}

// A line may belong to several lists: "[both]" holds the keys of S and C and has to appear in
// both. The lists made together are compared with those made one key at a time and with the model,
// so an error common to both engine runs is still seen.
TEST(OnePass, AllGradesAtOnceEqualEachGradeAlone) {
    const std::string data =
        test::ReadFile(SORVALE_EXAMPLE_ITEMDATA) +
        "[both]\tcrystal_type=s\tcrystal_type=c\r\n[none]\tcrystal_type=none\r\n";
    std::vector<std::string_view> keys;
    for (const auto& grade : GradeTable)
        keys.push_back(grade.Key);
    StringSource source(data);
    const auto lists = CollectFromStream(source, keys, {64});
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(lists[i].Text(), ListOf(data, keys[i], kDefaultBlockSize)) << keys[i];
        EXPECT_EQ(lists[i].Text(), ModelList(data, keys[i])) << keys[i];
    }
    // The two added lines come last in the data, so their names come first in their lists. This
    // needs the example file to end with a line break; otherwise "[both]" would join its last
    // line.
    EXPECT_TRUE(lists[5].Text().starts_with("both\r\n"));
    EXPECT_TRUE(lists[2].Text().starts_with("both\r\n"));
    EXPECT_TRUE(lists[0].Text().starts_with("none\r\n"));
    // Neither added line has the D key, so the eight names all come from the example file.
    EXPECT_EQ(lists[1].Count(), 8u);
}

// The filler is 1 MiB, which is 256 blocks of 4096 bytes. It stands in turn before a name, as the
// name, between name and key, as an open name after the key, and in a line that has no key and
// must leave nothing behind.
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

// The names and their line ends come to 648,890 bytes. The list is given in the reverse of the
// order in which it was gathered, so a mistake where one piece of storage meets the next would
// swap or lose names.
TEST(BigLists, ManyEntriesComeOutNewestFirstAcrossStorageBlocks) {
    std::string data;
    for (int i = 0; i < 60000; ++i)
        data += "[item" + std::to_string(i) + "] crystal_type=d\r\n";
    const std::string list = ListOf(data, "crystal_type=d", kDefaultBlockSize);
    EXPECT_TRUE(list == ModelList(data, "crystal_type=d")) << list.size() << " bytes";
    EXPECT_TRUE(list.starts_with("item59999\r\nitem59998\r\n"));
}

// ---------------------------------------------------------------------------------------
// Several threads: the data cut into ranges of whole lines

std::string ListInRanges(const std::string& data, std::string_view key,
                         std::vector<std::uint64_t> cuts, std::size_t blockSize,
                         std::size_t chunk = SIZE_MAX) {
    // The cuts are byte offsets, handed over in ascending order by the callers here. Giving them
    // directly, instead of a number of threads, lets a test put a range's edge inside a key, a
    // name or a line end.
    test::MemoryData source(data, chunk, FailOnMisuse);
    return hooks::CollectInRangesCutAt(source, std::span(&key, 1), ScanOptions(blockSize), cuts)
        .front()
        .Text();
}

// A line must be listed once, whichever ranges its bytes fall in. For "[a] crystal_type=d" with CR
// LF, CR is byte 18 and LF byte 19, so the cut at 19 parts them. The loop goes one past the size
// to try a cut at the end and one beyond it.
TEST_P(Extraction, CutIntoRangesAtAnyByteGivesTheSameList) {
    const auto& c = GetParam();
    const std::string_view key = "crystal_type=d";
    for (std::uint64_t cut = 0; cut <= c.data.size() + 1; ++cut) {
        for (const std::size_t block : {std::size_t{1}, std::size_t{5}, kDefaultBlockSize})
            ASSERT_EQ(ListInRanges(c.data, key, {cut}, block), c.list)
                << "cut at " << cut << ", block " << block;
        // And a cut at every byte from there on: most ranges hold no line start.
        std::vector<std::uint64_t> every;
        // When `cut` has reached the end, this adds nothing and the data is read as one range.
        for (std::uint64_t at = cut; at < c.data.size(); ++at)
            every.push_back(at);
        ASSERT_EQ(ListInRanges(c.data, key, every, 3, 2), c.list) << "cuts from " << cut;
    }
}

TEST(Differential, RandomCutsMatchTheModel) {
    std::mt19937 random(7);
    const std::string alphabet = "kkkeeyyy[[]]\r\r\n\nab ";
    for (int round = 0; round < 1500; ++round) {
        // Now and then a line longer than the ranges.
        const std::string data = RandomData(random, alphabet, 400, round % 5 == 0 ? 300 : 0);
        // From 0 to 7 cuts: none leaves a single range, and two equal ones make an empty range.
        // Offsets go up to one past the data's size.
        std::vector<std::uint64_t> cuts(random() % 8);
        for (auto& cut : cuts)
            cut = random() % (data.size() + 2);
        std::sort(cuts.begin(), cuts.end());
        const std::size_t block = 1 + random() % 64;
        ASSERT_EQ(ListInRanges(data, "key", cuts, block, 1 + random() % 70), ModelList(data, "key"))
            << "block " << block << ", data \"" << data << "\"";
    }
}

// Data whose size, as told, is not what it holds: files in /proc say 0, and some network
// file systems give a stale size. The scan reads to the real end whatever the threads.
class MisSizedData final : public RandomAccessSource {
public:
    MisSizedData(std::string_view data, std::uint64_t told) : data_(data), told_(told) {}
    std::uint64_t Size() const override { return told_; }
    std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) override {
        // This check must come first: the sizes are unsigned, so for an offset past the end the
        // subtraction below would wrap to a huge number and the copy would read outside the data.
        // Returning 0 is how the end is told.
        if (offset >= data_.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(capacity, data_.size() - offset);
        std::memcpy(dst, data_.data() + offset, n);
        return n;
    }

private:
    std::string_view data_;
    std::uint64_t told_;
};

// Two of three items have the D key, 2000 in all. The sizes told are far below the real one, so
// most names lie past the point where the last range would seem to end.
TEST(Threads, DataLongerThanItsSizeSaidIsReadToItsEnd) {
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += "[item" + std::to_string(i) + "]\tcrystal_type=" + (i % 3 ? "d" : "c") + "\n";
    const std::string_view key = "crystal_type=d";
    for (const std::uint64_t told : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1000}}) {
        for (const unsigned threads : {1u, 2u, 4u}) {
            SCOPED_TRACE("size told " + std::to_string(told) + ", " + std::to_string(threads) +
                         " threads");
            MisSizedData source(data, told);
            ScanOptions options(512);
            options.threads = threads;
            // Lets even a few bytes be shared out; with a larger minimum, data this small could
            // stay with one thread.
            options.minRangeSize = 1;
            EXPECT_EQ(CollectInRanges(source, std::span(&key, 1), options).front().Text(),
                      ModelList(data, key));
        }
    }
    // Shorter than it said: cut short while read, never a short list.
    MisSizedData shorter(data, data.size() + 100);
    ScanOptions options(512);
    options.threads = 2;
    options.minRangeSize = 1;
    // Here the message has no file name before it, as the source is plain memory and has none to
    // give.
    EXPECT_EQ(test::FailureOf([&] { CollectInRanges(shorter, std::span(&key, 1), options); }),
              "The file was changed while it was read");
}

// The letters go round in fives, so 20,000 items give 4000 names to each of five grades and none
// to No-Grade, which is index 0. The data is over 500,000 bytes, so seven ranges are all well
// above the minimum of 1000.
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
    options.threads = 7;
    options.minRangeSize = 1000;
    const auto lists = CollectItemLists(std::filesystem::path("itemdata.txt"), keys, options);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        EXPECT_TRUE(lists[k].Text() == ModelList(data, keys[k])) << keys[k];
        EXPECT_EQ(lists[k].Count(), k == 0 ? 0u : 4000u);
    }
}

// The scratch folder is a member, so it is already in place when SetUp writes the item data by a
// relative name. In `items`, the names a and c have the D key and b has the C key, hence the "c,
// a" lists expected throughout.
class Files : public testing::Test {
protected:
    ScratchFolder folder;
    NameList buffer;
    const std::string listName = "List of items D-Grade.txt";
    const std::string items =
        "[a]\tcrystal_type=d\r\n[b]\tcrystal_type=c\r\n[c]\tcrystal_type=d\r\n";

    void SetUp() override { WriteFile("itemdata.txt", items); }
};

TEST_F(Files, MakeItemListWritesTheListInTheCurrentFolder) {
    NameList list;
    MakeItemList("itemdata.txt", DGrade(), list);
    EXPECT_EQ(list.Text(), "c\r\na\r\n");
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(ReadFile(listName), "c\r\na\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{listName, "itemdata.txt"}));
}

// With no match the list must still be written, as an empty file: leaving the old one would pass
// off its names as the new result. Another grade then gets a file of its own, and the D list
// stays.
TEST_F(Files, AnOlderListIsReplacedEvenByAnEmptyOne) {
    WriteFile(listName, "old list that is longer than the new one\r\n");
    MakeItemList("itemdata.txt", DGrade(), buffer);
    EXPECT_EQ(ReadFile(listName), "c\r\na\r\n");
    WriteFile("itemdata.txt", "nothing here\r\n");
    MakeItemList("itemdata.txt", DGrade(), buffer);
    EXPECT_TRUE(test::fs::exists(listName));
    EXPECT_EQ(ReadFile(listName), "");
    MakeItemList("itemdata.txt", GradeTable[3], buffer);
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"List of items B-Grade.txt", listName, "itemdata.txt"}));
}

#ifndef _WIN32
// The old list is made private to its owner (0600), yet the new one must get what any new file
// gets: 0666 less the mask 022 is 0644. This shows that neither the old file's mode nor a
// temporary file's narrower one is carried over.
TEST_F(Files, TheNewListHasTheUsualPermissions) {
    const mode_t old = ::umask(022);
    WriteFile(listName, "old");
    test::fs::permissions(listName, test::fs::perms::owner_read | test::fs::perms::owner_write);
    MakeItemList("itemdata.txt", DGrade(), buffer);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(listName.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Renaming a new file over the link would replace the link and leave real.txt with its old text,
// so the list has to be put in place where the link leads.
TEST_F(Files, ALinkToAListIsFollowedAndStaysALink) {
    test::fs::create_directory("lists");
    WriteFile("lists/real.txt", "old");
    test::fs::create_symlink("lists/real.txt", listName);
    MakeItemList("itemdata.txt", DGrade(), buffer);
    EXPECT_TRUE(test::fs::is_symlink(listName));
    EXPECT_EQ(ReadFile("lists/real.txt"), "c\r\na\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{listName, "itemdata.txt", "lists"}));
}

// A device cannot be swapped for a new file without ceasing to be a device, so the list is written
// straight into it.
TEST_F(Files, ADeviceIsWrittenToNotReplaced) {
    test::fs::create_symlink("/dev/null", listName);
    EXPECT_NO_THROW(MakeItemList("itemdata.txt", DGrade(), buffer));
    EXPECT_TRUE(test::fs::is_character_file("/dev/null"));
    EXPECT_TRUE(test::fs::is_symlink(listName));
}

#else
TEST_F(Files, AReadOnlyListIsNotReplacedAndTheMessageSaysWhy) {
    WriteFile(listName, "old list\r\n");
    test::fs::permissions(listName, test::fs::perms::owner_write, test::fs::perm_options::remove);
    EXPECT_EQ(test::FailureOf([&] { MakeItemList("itemdata.txt", DGrade(), buffer); }),
              "Cannot create file \"" + DisplayName(test::fs::current_path() / listName) + "\". " +
                  SystemReason(test::kAccessDenied));
    EXPECT_EQ(ReadFile(listName), "old list\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{listName, "itemdata.txt"}));
    // Windows does not delete a read-only file, so the permission is put back once the checks are
    // done.
    test::fs::permissions(listName, test::fs::perms::owner_write, test::fs::perm_options::add);
}

TEST_F(Files, NulIsWrittenToNotReplaced) {
    NameList list;
    list.Add("x");
    EXPECT_NO_THROW(WriteListFile("NUL", list));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"itemdata.txt"});
}

TEST_F(Files, NamesInAnyScriptWork) {
    const test::fs::path place = test::fs::path(u8"Списки ÄÖÜ") / u8"предметы €.txt";
    test::fs::create_directory(place.parent_path());
    WriteFile(place, items);
    test::fs::current_path(place.parent_path());
    MakeItemList(place.filename(), DGrade(), buffer);
    EXPECT_EQ(ReadFile(listName), "c\r\na\r\n");
    NameList list;
    // A u8 literal is made of char8_t in C++20, hence the cast. The names are bytes to the engine,
    // and the check below spells out the six UTF-8 bytes of these two characters.
    list.Add(reinterpret_cast<const char*>(u8"名前"));
    WriteListFile(test::fs::path(u8"Ünïcödé.txt"), list);
    EXPECT_EQ(ReadFile(test::fs::path(u8"Ünïcödé.txt")), "\xe5\x90\x8d\xe5\x89\x8d\r\n");
}
#endif

// Each failure: the message the user reads, and that nothing else changed.
struct FailureCase {
    const char* what;
    void (*arrange)();   // run in the scratch folder beside itemdata.txt
    const char* input;   // the item data path
    std::string message; // part of the message
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

// Files supplies the folder and the item data, and the second base supplies GetParam; both are
// needed because Files itself is also used without parameters.
class Failures : public Files, public testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, EndTheRunAndLoseNothing) {
    const auto& c = GetParam();
    WriteFile(listName, "old list\r\n");
    c.arrange();
    // Taken after `arrange`, which may add or replace files, so that the comparison at the end
    // shows just what the failed run did.
    const auto before = folder.Names();
    buffer.Add("previous");
    const std::string failure = test::FailureOf([&] { MakeItemList(c.input, DGrade(), buffer); });
    EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
    // The list buffer keeps the old list when the input fails, and has the new one when
    // only the writing failed.
    const bool writing = c.message.find("List of items") != std::string::npos;
    // Reading is finished before writing starts, so the buffer tells which half failed. A case
    // counts as a writing failure when its message holds "List of items"; a new case of that kind
    // must include those words or it will be checked against the wrong text.
    EXPECT_EQ(buffer.Text(), writing ? "c\r\na\r\n" : "previous\r\n");
    if (writing) {
        EXPECT_NE(failure.find("\"" + DisplayName(test::fs::current_path() / listName) + "\""),
                  std::string::npos)
            << "the list is named by its full path: " << failure;
    }
    EXPECT_EQ(folder.Names(), before) << "a file was left behind or lost";
    // In two of the cases the list's name belongs to a folder or to a link to a device, where
    // there is no old text to compare.
    if (test::fs::is_regular_file(listName)) {
        EXPECT_EQ(ReadFile(listName), "old list\r\n");
    }
#ifndef _WIN32
    EXPECT_TRUE(test::fs::is_character_file("/dev/full"));
#endif
}

// The lambdas capture nothing, as they must to become plain function pointers, so they spell out
// the list's name instead of using the fixture's listName. `what` is used unchanged as the test's
// name and so may hold just letters, digits and underscores.
const FailureCase kFailures[] = {
    {"missing_input", [] {}, "no-such-file.txt", "File not found"},
    {"missing_input_folder", [] {}, "no-such-folder/itemdata.txt", "File not found"},
    {"folder_as_input", [] { test::fs::create_directory("data"); }, "data", "Is a directory"},
    {"list_name_taken_by_a_folder",
     [] {
         test::fs::remove("List of items D-Grade.txt");
         test::fs::create_directory("List of items D-Grade.txt");
     },
     "itemdata.txt", "List of items D-Grade.txt\". " + SystemReason(test::kNameIsAFolder)}
#ifndef _WIN32
    ,
    {"full_device_through_a_link",
     [] {
         test::fs::remove("List of items D-Grade.txt");
         test::fs::create_symlink("/dev/full", "List of items D-Grade.txt");
     },
     "itemdata.txt", "List of items D-Grade.txt\". No space left on device"},
    {"fifo_as_input", [] { ASSERT_EQ(::mkfifo("pipe", 0600), 0); }, "pipe", "Not a regular file"}
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, Failures, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.what); });

// WriteListFile does not make the folder, and its message gives the path as it was passed in. The
// lists that MakeItemList writes are named by their full path instead, as the Failures test
// checks.
TEST(WriteListFile, AMissingFolderIsNamedInTheMessage) {
    ScratchFolder folder;
    NameList list;
    list.Add("x");
    EXPECT_EQ(test::FailureOf([&] { WriteListFile("missing/List of items D-Grade.txt", list); }),
              "Cannot create file \"missing/List of items D-Grade.txt\". " +
                  SystemReason(test::kNoSuchFolder));
    EXPECT_TRUE(folder.Names().empty());
}

// Where the desktop program puts a list: the chosen file's folder is made current.
TEST_F(Files, EnteringTheFoldersOfFilesInTurnPutsEachListBesideItsFile) {
    // The paths are built from this absolute start because the current folder moves on each turn;
    // a relative "two" would be looked for inside "one".
    const test::fs::path start = test::fs::current_path();
    for (const char* name : {"one", "two"}) {
        test::fs::create_directory(name);
        WriteFile(test::fs::path(name) / "itemdata.txt",
                  "[" + std::string(name) + "]\tcrystal_type=d\n");
    }
    for (const char* name : {"one", "two"}) {
        const test::fs::path data = start / name / "itemdata.txt";
        EnterFolderOf(data);
        EXPECT_EQ(test::fs::current_path(), start / name);
        MakeItemList(data, DGrade(), buffer);
        EXPECT_EQ(ReadFile(start / name / listName), std::string(name) + "\r\n");
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"itemdata.txt", "one", "two"}));
    EnterFolderOf("itemdata.txt"); // a bare name: stays where it is
    EXPECT_EQ(test::fs::current_path(), start / "two");
}

// Windows' old limit of 260 characters holds for none of the input, the list and the
// current folder.
TEST_F(Files, PathsOverTheOldWindowsLimitWork) {
    // Three names of 100 letters pass the limit as a whole, while each stays within the 255
    // characters that file systems commonly allow for one name.
    test::fs::path deep = test::fs::current_path();
    for (const char letter : {'a', 'b', 'c'})
        deep /= std::string(100, letter);
    ASSERT_GT(deep.native().size(), 300u);
    test::fs::create_directories(deep);
    const test::fs::path data = deep / "itemdata.txt";
    WriteFile(data, items);
    ASSERT_EQ(ReadFile(data), items);

    EnterFolderOf(data);
    EXPECT_EQ(CurrentFolder(), deep); // the C++ library's own call garbles it on Windows
    MakeItemList(data, DGrade(), buffer);
    EXPECT_EQ(ReadFile(deep / listName), "c\r\na\r\n");
    // Replaced, through a temporary file beside it.
    WriteListFile(deep / listName, NameList{});
    EXPECT_EQ(ReadFile(deep / listName), "");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{std::string(100, 'a'), "itemdata.txt"}));
    // folder.Names() shows just the top of the scratch folder, so the deep folder is listed by
    // hand to see that no temporary file stayed beside the list.
    std::vector<std::string> there;
    for (const auto& entry : test::fs::directory_iterator(deep))
        there.push_back(entry.path().filename().string());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{listName, "itemdata.txt"}));
}

#ifdef _WIN32
// Wine takes long plain paths, as Windows 10 does with its long-path setting on; older
// systems and the setting off need the \\?\ form, checked here.
TEST(SystemPath, LongPathsTakeTheirLongForm) {
    ScratchFolder folder;
    const std::wstring here = CurrentFolder().wstring();
    const std::wstring longName(300, L'x');
    const struct {
        std::wstring path, expected;
    } cases[] = {
        {L"short.txt", L"short.txt"},
        {L"C:\\a\\short.txt", L"C:\\a\\short.txt"},
        {L"C:\\" + longName, L"\\\\?\\C:\\" + longName},
        {L"C:/d/" + longName, L"\\\\?\\C:\\d\\" + longName},
        {L"\\\\server\\share\\" + longName, L"\\\\?\\UNC\\server\\share\\" + longName},
        {L"\\\\?\\C:\\" + longName, L"\\\\?\\C:\\" + longName},
        {longName, L"\\\\?\\" + here + L"\\" + longName}, // relative: from the current folder
        {L"NUL", L"NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DisplayName(c.path));
        EXPECT_EQ(SystemPath(c.path), c.expected);
    }
}
#endif

// EnterFolderOf takes the path of a file and enters its parent, so "itemdata.txt" is added to each
// folder under test. In the second case that parent is itself a file, for which the system gives a
// different reason.
TEST_F(Files, AFolderThatCannotBeEnteredIsNamedAndNothingMoves) {
    const test::fs::path start = test::fs::current_path();
    const struct {
        test::fs::path folder;
        int error;
    } cases[] = {
        {start / "removed", test::kNoFolderToEnter},
        {start / "itemdata.txt", test::kNotAFolder}, // a file where the folder should be
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        EXPECT_EQ(test::FailureOf([&] { EnterFolderOf(c.folder / "itemdata.txt"); }),
                  "Cannot make \"" + DisplayName(c.folder) + "\" the current folder. " +
                      SystemReason(c.error));
        EXPECT_EQ(test::fs::current_path(), start);
    }
}

// A read error has to come out as an exception, since lists made from the part read so far would
// look complete. At this level the reason stands alone, with no input named before it.
TEST(ReadErrors, EndTheRunWithTheSystemsReason) {
    test::FailingSource source;
    const std::string_view key = "crystal_type=d";
    EXPECT_EQ(test::FailureOf([&] { CollectFromStream(source, std::span(&key, 1)); }),
              "Input/output error");
}

} // namespace
} // namespace sorvale
