// Inputs that try to hang, exhaust or corrupt a run: each gets a clear error, and nothing
// that was there before is lost.
#include "Cli.h"
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <fstream>
#include <sstream>

namespace sorvale {
namespace {

using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;
namespace fs = std::filesystem;

const GradeOption& DGrade() {
    return GradeTable[1];
}

// Inputs that never end or are no file: refused at once, by the engine and by the CLI.
struct RefusedCase {
    const char* name;
    const char* path;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class Refused : public testing::TestWithParam<RefusedCase> {
protected:
    ScratchFolder folder;
    void SetUp() override {
#ifndef _WIN32
        ASSERT_EQ(::mkfifo("fifo", 0600), 0); // nobody ever writes to it
#else
        WriteFile("fifo", ""); // no FIFOs there; keeps the folder's listing alike
#endif
        fs::create_directory("folder");
        WriteFile("List of items D-Grade.txt", "old list\r\n");
    }
};

TEST_P(Refused, InTheEngineAndTheCli) {
    const auto& c = GetParam();
    EXPECT_EQ(test::FailureOf([&] { MakeItemList(c.path, DGrade(), "List of items D-Grade.txt"); }),
              c.message);

    const char* argv[] = {"sorvale-cli", c.path};
    std::ostringstream out, err;
    EXPECT_EQ(RunCli(2, argv, out, err), 1);
    EXPECT_EQ(err.str(), std::string("sorvale-cli: ") + c.path + ": " + c.message + "\n");
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "old list\r\n");
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"List of items D-Grade.txt", "fifo", "folder"}));
}

const RefusedCase kRefused[] = {
#ifndef _WIN32
    {"endless_device", "/dev/zero", "Not a regular file"},
    {"fifo_nobody_writes", "fifo", "Not a regular file"},
#else
    {"device", "NUL", "It is a device, not a file."},
    {"console", "CON", "It is a device, not a file."},
#endif
    {"folder", "folder", test::kInputIsAFolder},
};

INSTANTIATE_TEST_SUITE_P(Cases, Refused, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Wraps the real input file and does something to it after the first read.
class Meddler : public ByteSource {
public:
    Meddler(const char* path, std::function<void()> act) : file_(path), act_(std::move(act)) {}
    std::size_t Read(char* dst, std::size_t capacity) override {
        const std::size_t n = file_.Read(dst, std::min<std::size_t>(capacity, 4096));
        if (act_) {
            act_();
            act_ = nullptr;
        }
        return n;
    }

private:
    InputFile file_;
    std::function<void()> act_;
};

class WhileReading : public testing::Test {
protected:
    ScratchFolder folder;
    std::string items;
    void SetUp() override {
        for (int i = 0; i < 20000; ++i)
            items += "[item" + std::to_string(i) + "]\tcrystal_type=d\r\n";
        WriteFile("itemdata.txt", items);
        WriteFile("List of items D-Grade.txt", "old list\r\n");
    }
    void ExpectOldListKept() {
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "old list\r\n");
        EXPECT_EQ(folder.Names().size(), fs::exists("itemdata.txt") ? 2u : 1u)
            << "a temporary file stayed";
    }
};

TEST_F(WhileReading, AFileCutShortEndsTheRunWithAnError) {
    Meddler source("itemdata.txt", [] { fs::resize_file("itemdata.txt", 10000); });
    EXPECT_EQ(test::FailureOf([&] { MakeItemList(source, DGrade(), "List of items D-Grade.txt"); }),
              "The file was changed while it was read");
    ExpectOldListKept();
}

TEST_F(WhileReading, AFileRemovedMeanwhileIsStillReadWhole) {
    Meddler source("itemdata.txt", [] { fs::remove("itemdata.txt"); });
    EXPECT_EQ(MakeItemList(source, DGrade(), "List of items D-Grade.txt").Count(), 20000u);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), test::ModelList(items, "crystal_type=d"));
}

TEST_F(WhileReading, AReadErrorEndsTheRunAndNoListIsWritten) {
    test::FailingSource source(3);
    EXPECT_EQ(test::FailureOf([&] { MakeItemList(source, DGrade(), "List of items D-Grade.txt"); }),
              "Input/output error");
    ExpectOldListKept();
}

// Gives `size` bytes of `fill`, without holding them.
class Endless : public ByteSource {
public:
    Endless(std::uint64_t size, char fill) : left_(size), fill_(fill) {}
    std::size_t Read(char* dst, std::size_t capacity) override {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left_));
        std::memset(dst, fill_, n);
        left_ -= n;
        return n;
    }

private:
    std::uint64_t left_;
    char fill_;
};

#ifndef _WIN32
long PeakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// How much `run` grows the peak memory, measured in a child process (whose peak starts
// at what it has when forked); `run` returns false when its result is wrong.
template <class Run> long PeakGrowthKiB(Run&& run) {
    const auto end = test::InChild([&](std::string& output) {
        const long before = PeakKiB();
        const bool right = run();
        output = std::to_string(right ? PeakKiB() - before : -2);
        return 0;
    });
    return end.status == 0 && !end.output.empty() ? std::stol(end.output) : -1;
}

TEST(HugeLines, AGibibyteLineWithoutBreakOrBracketKeepsMemoryBounded) {
    const long grown = PeakGrowthKiB([] {
        Endless source(std::uint64_t{1} << 30, 'x');
        const std::string_view keys[] = {"crystal_type=d", "crystal_type=s"};
        const auto lists = CollectFromStream(source, keys);
        return lists[0].Empty() && lists[1].Empty();
    });
    EXPECT_GE(grown, 0) << "the run failed or gave a wrong list";
    EXPECT_LT(grown, 64 * 1024) << "peak memory grew by " << grown << " KiB";
}

TEST(HugeLines, AGibibyteNameOfALineThatJoinsNoListKeepsMemoryBounded) {
    // "[" and a gibibyte of NUL without a "]" or a key (a sparse file), then an item.
    ScratchFolder folder;
    {
        std::ofstream out("itemdata.txt", std::ios::binary);
        out << "[";
        out.seekp(std::streamoff{1} << 30, std::ios::cur);
        out << "\n[item] crystal_type=d\r\n";
    }
    const long grown = PeakGrowthKiB([] {
        return MakeItemList("itemdata.txt", DGrade(), "List of items D-Grade.txt").Text() ==
               "item\r\n";
    });
    EXPECT_GE(grown, 0) << "the run failed or gave a wrong list";
    EXPECT_LT(grown, 64 * 1024) << "peak memory grew by " << grown << " KiB";
}

#endif

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A name too long for the memory there is ends with a message, not a crash. (Not under
// AddressSanitizer, which needs more address space than the limit leaves.)
TEST(HugeLines, ANameTooLongForMemoryEndsWithAMessage) {
    ScratchFolder folder;
    {
        // A name of 512 MiB of NUL: a sparse file, which takes no room on the disk.
        std::ofstream out("itemdata.txt", std::ios::binary);
        out << "crystal_type=d [";
        out.seekp(std::streamoff{512} << 20, std::ios::cur);
        out << "]\r\n";
    }
    const auto end = test::InChild([](std::string& err) {
        test::LimitOrEnd(RLIMIT_AS, 256 << 20);
        const char* argv[] = {"sorvale-cli", "itemdata.txt"};
        std::ostringstream out, message;
        const int status = RunCli(2, argv, out, message);
        err = message.str();
        return status;
    });
    EXPECT_EQ(end.status, 1) << "over 128: the run crashed";
    EXPECT_EQ(end.output, "sorvale-cli: Not enough memory\n");
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
}
#endif

} // namespace
} // namespace sorvale
