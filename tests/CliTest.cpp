#include "Cli.h"
#include "CliRun.h"
#include "ItemList.h"
#include "TestSupport.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sorvale {
namespace {

using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;
namespace fs = std::filesystem;

using test::RunCommand;

class Cli : public testing::Test {
protected:
    // As a member it is constructed before SetUp runs, which is why the relative name there lands
    // in the scratch folder.
    ScratchFolder folder;
    // copy_file throws when the target exists, so the folder must not already hold an
    // itemdata.txt. Counts such as "8 items" below depend on this example: changing its items
    // means changing them too.
    void SetUp() override { fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "itemdata.txt"); }

    // The list of table grade `index` as the desktop program would write it.
    static std::string Expected(std::size_t index) {
        const std::string_view key = GradeTable[index].Key;
        return ReadItemLists(fs::path("itemdata.txt"), std::span(&key, 1)).Lists.front().Text();
    }
};

TEST_F(Cli, DefaultsToDGradeInTheCurrentFolder) {
    const auto r = RunCommand({"itemdata.txt"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "List of items D-Grade.txt: 8 items\n");
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), Expected(1));
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"List of items D-Grade.txt", "itemdata.txt"}));
}

TEST_F(Cli, AnAbsolutePathWithForwardSlashesIsAPathNotAnOption) {
    // Windows takes "/folder/file" as a path from the current drive's root; it is never a
    // "/option".
    const auto r = RunCommand({"-q", "/no-such-folder/itemdata.txt"});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Err, "sorvale-cli: /no-such-folder/itemdata.txt: File not found\n");
}

TEST_F(Cli, DoubleDashEndsTheOptionsAfterAGradeToo) {
    fs::copy_file("itemdata.txt", "-data.txt");
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"-q", "-g", "c", "--", "-data.txt"},
                                               {"-q", "--grade=c", "--", "-data.txt"},
                                               {"-q", "-gc", "--", "-data.txt"},
                                               {"-q", "-g", "c", "-g", "s", "--", "-data.txt"}}) {
        fs::remove("List of items C-Grade.txt");
        const auto r = RunCommand(args);
        EXPECT_EQ(r.Status, 0) << args[1] << ": " << r.Err;
        EXPECT_EQ(ReadFile("List of items C-Grade.txt"), Expected(2)) << args[1];
    }
}

// -g all writes the list of every grade but No-Grade, each with the bytes of the list of that
// grade alone; every list is tried whatever became of the others, and each is reported in
// order.
TEST_F(Cli, AllTriesEveryListAndReportsEachInOrder) {
    fs::create_directory("List of items C-Grade.txt");
    fs::create_directory("List of items A-Grade.txt");
    const auto r = RunCommand({"-g", "all", "itemdata.txt"});
    EXPECT_EQ(r.Status, 1);
    for (const std::size_t grade : {1, 3, 5})
        EXPECT_EQ(ReadFile(ListFileName(GradeTable[grade])), Expected(grade));
    EXPECT_FALSE(fs::exists("List of items No-Grade.txt"));
    const std::string reason = SystemReason(test::kNameIsAFolder);
    EXPECT_EQ(r.Err, "List of items D-Grade.txt: 8 items\n"
                     "sorvale-cli: Cannot create file \"List of items C-Grade.txt\". " +
                         reason +
                         "\n"
                         "List of items B-Grade.txt: 5 items\n"
                         "sorvale-cli: Cannot create file \"List of items A-Grade.txt\". " +
                         reason +
                         "\n"
                         "List of items S-Grade.txt: 5 items\n");
}

TEST_F(Cli, AnyNumberOfThreadsWritesTheSameBytes) {
    // Large enough (9 MiB) to be cut into ranges. A count with a leading zero is decimal.
    std::string data;
    for (int i = 0; data.size() < 9u << 20; ++i)
        data += "[n" + std::to_string(i) + "]\tcrystal_type=" + "dcbas"[i % 7 % 5] + "\r\n";
    WriteFile("big.txt", data);
    for (const char* threads : {"1", "16", "08"}) {
        fs::create_directory(threads);
        const auto r = RunCommand({"-q", "-j", threads, "-g", "all", "-d", threads, "big.txt"});
        ASSERT_EQ(r.Status, 0) << r.Err;
    }
    for (std::size_t i = 1; i < GradeTable.size(); ++i) {
        const std::string one = ReadFile(fs::path("1") / ListFileName(GradeTable[i]));
        EXPECT_TRUE(one.starts_with("n")) << GradeTable[i].Caption;
        for (const char* threads : {"16", "08"}) {
            EXPECT_TRUE(ReadFile(fs::path(threads) / ListFileName(GradeTable[i])) == one)
                << GradeTable[i].Caption << ", " << threads << " threads";
        }
    }
}

TEST_F(Cli, GradeNamesInAnyCaseAndRepeatsOnce) {
    const auto r = RunCommand(
        {"-g", "s", "--grade", "S-GRADE", "-g", "none", "-g", "c-grade", "itemdata.txt"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "List of items S-Grade.txt: 5 items\nList of items No-Grade.txt: 3 items\n"
                     "List of items C-Grade.txt: 7 items\n");
    EXPECT_EQ(ReadFile("List of items No-Grade.txt"), Expected(0));
}

TEST_F(Cli, DirectoryAndOutputChooseWhereTheListGoes) {
    fs::create_directory("lists");
    auto r = RunCommand({"-q", "-g", "b", "-d", "lists", "itemdata.txt"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(ReadFile("lists/List of items B-Grade.txt"), Expected(3));

    r = RunCommand({"-g", "a", "-o", "a.txt", "itemdata.txt"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "a.txt: 5 items\n");
    EXPECT_EQ(ReadFile("a.txt"), Expected(4));

    r = RunCommand({"-q", "-o", "-", "itemdata.txt"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, Expected(1));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.txt", "itemdata.txt", "lists"}));
}

struct UsageCase {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    std::string Err; // part of standard error
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.Name;
}

// Cli already derives from testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CliStatus : public Cli, public testing::WithParamInterface<UsageCase> {};

TEST_P(CliStatus, ExitsWithTheRightStatusAndWritesNothing) {
    const auto& c = GetParam();
    const auto r = RunCommand(c.Args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
    // Every message is the program's; a usage error says where to read more.
    EXPECT_TRUE(r.Err.starts_with("sorvale-cli: ")) << r.Err;
    EXPECT_EQ(r.Err.ends_with("\nTry 'sorvale-cli --help' for more information.\n"), c.Status == 2)
        << r.Err;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"itemdata.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliStatus,
    testing::Values(
        UsageCase{
            "empty_output", {"-o", "", "itemdata.txt"}, 2, "sorvale-cli: --output needs a name"},
        UsageCase{"empty_directory",
                  {"-d", "", "itemdata.txt"},
                  2,
                  "sorvale-cli: --directory needs a name"},
        UsageCase{"missing_output_folder",
                  {"-d", "nowhere", "itemdata.txt"},
                  1,
                  "sorvale-cli: Cannot create file \"" +
                      DisplayName(fs::path("nowhere") / "List of items D-Grade.txt") + "\". " +
                      SystemReason(test::kNoSuchFolder)},
        UsageCase{"no_input", {}, 2, "ITEMDATA is required"},
        UsageCase{"unknown_grade", {"-g", "x", "itemdata.txt"}, 2, "unknown grade \"x\""},
        UsageCase{"output_with_two_grades",
                  {"-g", "d", "-g", "c", "-o", "x.txt", "itemdata.txt"},
                  2,
                  "--output takes exactly one grade"},
        UsageCase{"output_with_all",
                  {"-g", "all", "-o", "x.txt", "itemdata.txt"},
                  2,
                  "--output takes exactly one grade"},
        UsageCase{
            "directory_and_output", {"-d", ".", "-o", "x.txt", "itemdata.txt"}, 2, "excludes"},
        // Options that name none, as getopt reports them, whatever else is missing.
        UsageCase{"unknown_option",
                  {"--fast", "itemdata.txt"},
                  2,
                  "sorvale-cli: unrecognized option '--fast'\nTry"},
        UsageCase{"unknown_long_option_alone",
                  {"--bogus"},
                  2,
                  "sorvale-cli: unrecognized option '--bogus'\nTry"},
        UsageCase{"unknown_long_option_with_value",
                  {"--bogus=3", "itemdata.txt"},
                  2,
                  "sorvale-cli: unrecognized option '--bogus=3'\nTry"},
        UsageCase{
            "unknown_short_option_alone", {"-x"}, 2, "sorvale-cli: invalid option -- 'x'\nTry"},
        UsageCase{"unknown_short_option_among_flags",
                  {"-qx", "itemdata.txt"},
                  2,
                  "sorvale-cli: invalid option -- 'x'\nTry"},
        UsageCase{"unknown_option_after_a_grade",
                  {"-q", "-g", "d", "--quiett", "itemdata.txt"},
                  2,
                  "sorvale-cli: unrecognized option '--quiett'\nTry"},
        UsageCase{"unknown_option_before_a_bad_value",
                  {"-x", "-j", "0", "itemdata.txt"},
                  2,
                  "sorvale-cli: invalid option -- 'x'\nTry"},
        UsageCase{"option_like_operand_after_double_dash",
                  {"-q", "--", "-x"},
                  1,
                  "sorvale-cli: -x: File not found\n"},
        UsageCase{"no_threads",
                  {"-j", "0", "itemdata.txt"},
                  2,
                  "sorvale-cli: --threads: expected a whole number from 1 to 256, in decimal "
                  "digits, not \"0\"\nTry"},
        UsageCase{"threads_in_hexadecimal",
                  {"-j", "0x10", "itemdata.txt"},
                  2,
                  "sorvale-cli: --threads: expected a whole number from 1 to 256, in decimal "
                  "digits, not \"0x10\"\nTry"},
        UsageCase{"too_many_threads", {"-j", "257", "itemdata.txt"}, 2, "not \"257\"\nTry"},
        UsageCase{"two_words_after_one_grade",
                  {"-g", "d", "c", "itemdata.txt"},
                  2,
                  "not expected: itemdata.txt (\"c\" was taken as ITEMDATA: -g takes one grade "
                  "each time, as in -g D -g C)\nTry"},
        UsageCase{"two_words_after_one_grade_in_a_cluster",
                  {"-qgd", "c", "itemdata.txt"},
                  2,
                  "not expected: itemdata.txt (\"c\" was taken as ITEMDATA"},
        // The hint only where a grade is followed directly by the word taken as ITEMDATA.
        UsageCase{"extra_word_after_the_item_data",
                  {"-g", "d", "itemdata.txt", "stray"},
                  2,
                  "sorvale-cli: The following argument was not expected: stray\nTry"},
        UsageCase{"extra_word_with_a_grade_elsewhere",
                  {"c", "x", "--grade=d"},
                  2,
                  "sorvale-cli: The following argument was not expected: x\nTry"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Cli, AFailedWriteToStandardOutputIsAnError) {
    // No buffer is ever set, so the first character written goes to overflow, whose eof makes the
    // stream go bad, much as a full disk would.
    struct Full : std::streambuf {
        int overflow(int) override { return traits_type::eof(); }
    } full;
    std::ostream out(&full);
    std::ostringstream err;
    // RunCli is called directly because RunCommand collects the output in strings, which cannot
    // fail this way. The count passed with the array must match its length.
    const char* argv[] = {"sorvale-cli", "-o", "-", "itemdata.txt"};
    EXPECT_EQ(RunCli(4, argv, out, err), 1);
    EXPECT_EQ(err.str(), "sorvale-cli: Cannot write to standard output\n");
    // Help and the version too: neither may claim success when it was not written.
    for (const char* flag : {"--help", "--version"}) {
        std::ostringstream message;
        const char* alone[] = {"sorvale-cli", flag};
        // A new stream for each flag: the error state of one that has failed stays set, and would
        // make the next write fail whatever the buffer did.
        std::ostream fullOut(&full);
        EXPECT_EQ(RunCli(2, alone, fullOut, message), 1) << flag;
        EXPECT_EQ(message.str(), "sorvale-cli: Cannot write to standard output\n");
    }
}

TEST_F(Cli, HelpAndVersionSucceed) {
    auto r = RunCommand({"--help"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("-g, --grade GRADE"), std::string::npos);
#ifdef _WIN32
    // "/?" is help too, as on Windows' own programs, wherever it comes before "--".
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"/?"}, {"-g", "D", "/?", "itemdata.txt"}}) {
        const auto asked = RunCommand(words);
        EXPECT_EQ(asked.Status, 0) << words.size();
        EXPECT_EQ(asked.Out, r.Out) << words.size();
    }
    EXPECT_EQ(RunCommand({"--", "/?"}).Status, 1);
#endif
    r = RunCommand({"--version"});
    EXPECT_EQ(r.Status, 0);
    // The version is the project's; the copyright and the licence are those of LICENSE,
    // whose first word names the licence.
    EXPECT_TRUE(r.Out.starts_with("sorvale-cli " SORVALE_VERSION "\n")) << r.Out;
    std::istringstream licence(
        ReadFile(fs::path(SORVALE_EXAMPLE_ITEMDATA).parent_path().parent_path() / "LICENSE"));
    std::string kind, line;
    licence >> kind;
    const std::string_view copyright = "Copyright (c) ";
    while (std::getline(licence, line) && !line.starts_with(copyright)) {
    }
    ASSERT_TRUE(line.starts_with(copyright)) << "no copyright line in LICENSE";
    EXPECT_NE(r.Out.find("Copyright (C) " + line.substr(copyright.size()) + ".\n"),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("License: " + kind + " "), std::string::npos) << r.Out;
}

#ifdef _WIN32
// Arguments reach RunCli as UTF-8 (main converts Windows' wide ones).
TEST_F(Cli, NamesInAnyScriptWork) {
    fs::create_directory(fs::path(u8"Списки"));
    fs::copy_file("itemdata.txt", fs::path(u8"Списки") / u8"предметы.txt");
    const auto r = RunCommand({"-g", "s", "-d", reinterpret_cast<const char*>(u8"Списки"),
                               reinterpret_cast<const char*>(u8"Списки/предметы.txt")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFile(fs::path(u8"Списки") / "List of items S-Grade.txt"), Expected(5));
    EXPECT_NE(r.Err.find(reinterpret_cast<const char*>(u8"Списки")), std::string::npos) << r.Err;
}

TEST_F(Cli, NulAsOutput) {
    const auto r = RunCommand({"-q", "-o", "NUL", "itemdata.txt"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"itemdata.txt"});
}
#endif

// UTF-16 is read and its list written in UTF-16; wide text that cannot be read, UTF-32
// without a byte order mark, gives a warning when no item was found in it.
TEST_F(Cli, ReadsUtf16AndWarnsOfWideTextItCannotRead) {
    using namespace std::string_literals;
    WriteFile("input.txt", "\xff\xfe[\0a\0]\0 \0c\0r\0y\0s\0t\0a\0l\0_\0t\0y\0p\0e\0=\0d\0"s);
    auto r = RunCommand({"input.txt"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "List of items D-Grade.txt: 1 item\n");
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "\xff\xfe"
                                                     "a\0\r\0\n\0"s);

    std::string utf32;
    for (const char c : "[a] crystal_type=d\r\n"s)
        utf32 += std::string(1, c) + "\0\0\0"s;
    WriteFile("input.txt", utf32);
    r = RunCommand({"input.txt"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "List of items D-Grade.txt: 0 items\n"
                     "sorvale-cli: warning: input.txt looks like 32-bit (UTF-32) text without a "
                     "byte order mark, in which no item can be found; save it with a byte order "
                     "mark, as UTF-16 or as 8-bit (ANSI) text\n");
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "");
    // Only when every list is empty: the wide text may hold 8-bit lines too.
    WriteFile("input.txt", utf32 + "\n[b] crystal_type=d\n");
    r = RunCommand({"input.txt"});
    EXPECT_EQ(r.Err, "List of items D-Grade.txt: 1 item\n");
}

#ifndef _WIN32
// A list that cannot be written fails alone: a FIFO at a list's own name is refused, and one
// named with -o whose reader quits after a few bytes (as `head -c 10` does) fails with EPIPE
// instead of SIGPIPE ending the run. Every other list is written, each failure is said, and
// the status is 1. Each run in a child, where a signal that ends it can be seen.
TEST_F(Cli, AListThatCannotBeWrittenFailsAlone) {
    std::string data;
    for (int i = 0; i < 40000; ++i) // a D-Grade list of over a MiB, more than a pipe holds
        data += "[item " + std::to_string(i) + " with a name long enough]\tcrystal_type=d\r\n";
    data += "[c]\tcrystal_type=c\r\n[b]\tcrystal_type=b\r\n";
    WriteFile("items.txt", data);
    fs::create_directory("out");
    const struct {
        const char* What;
        std::vector<std::string> Args;
        const char* Fifo;
        std::string Err;
        std::vector<const char*> Written;
    } cases[] = {
        {"a FIFO at a list's own name",
         {"-q", "-g", "all", "-d", "out", "items.txt"},
         "out/List of items D-Grade.txt",
         "sorvale-cli: Cannot create file \"out/List of items D-Grade.txt\". It is a pipe (FIFO), not a "
         "file; it is left as it is\n",
         {"C", "B", "A", "S"}},
        {"a FIFO named by -o whose reader quits",
         {"-q", "-o", "out/fifo", "items.txt"},
         "out/fifo",
         "sorvale-cli: Cannot write file \"out/fifo\". " + SystemReason(EPIPE) + "\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const auto& entry : fs::directory_iterator("out"))
            fs::remove(entry.path());
        ASSERT_EQ(::mkfifo(c.Fifo, 0600), 0);
        const auto end = test::InChild([&](std::string& output) {
            // The reader: waits for the first bytes, takes ten, and quits.
            const int reader = ::open(c.Fifo, O_RDONLY | O_NONBLOCK);
            std::thread head([reader] {
                pollfd wait{reader, POLLIN, 0};
                ::poll(&wait, 1, -1);
                char ten[10];
                static_cast<void>(::read(reader, ten, sizeof ten));
                ::close(reader);
            });
            const test::CliResult r = RunCommand(c.Args);
            // A reader still waiting, for a list that never came, is let go.
            if (const int writer = ::open(c.Fifo, O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close(writer);
            head.join();
            output = r.Err;
            return r.Status;
        });
        EXPECT_EQ(end.Status, 1) << "141: ended by SIGPIPE";
        EXPECT_EQ(end.Output, c.Err);
        EXPECT_TRUE(fs::is_fifo(c.Fifo));
        for (const char* grade : c.Written)
            EXPECT_TRUE(
                fs::is_regular_file(std::string("out/List of items ") + grade + "-Grade.txt"))
                << grade;
    }
}
#endif

} // namespace
} // namespace sorvale
