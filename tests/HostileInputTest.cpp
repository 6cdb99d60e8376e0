// Inputs that try to hang, exhaust or corrupt a run: each gets a clear error, and nothing
// that was there before is lost.
#include "Cli.h"
#include "CliRun.h"
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include <atomic>
#include <functional>
#include <thread>

#include <cstdlib>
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

// Acts once, after the first read of the item data file (on whichever thread makes it):
// the file is changed while it is being read.
class OnceAfterARead final : public ReadEvents {
public:
    explicit OnceAfterARead(std::function<void()> act) : act_(std::move(act)) {}
    void AfterRead() override {
        if (!done_.exchange(true))
            act_();
    }

private:
    std::function<void()> act_;
    std::atomic<bool> done_{false};
};

// MakeItemList with each read told to `events`.
void MakeListTelling(ReadEvents& events) {
    ScanOptions options;
    options.Events = &events;
    MakeItemList("itemdata.txt", DGrade(), "List of items D-Grade.txt", options);
}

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
    OnceAfterARead cut([] { fs::resize_file("itemdata.txt", 10000); });
    EXPECT_EQ(test::FailureOf([&] { MakeListTelling(cut); }),
              "itemdata.txt: The file was changed while it was read");
    ExpectOldListKept();
}

// Removed while it is read: where the system keeps a time of the last change of a file's
// names, the file may have been written meanwhile with its time of last write put back, and
// gives no list; where it keeps none (Windows), the file is read whole.
TEST_F(WhileReading, AFileRemovedMeanwhileGivesAListOnlyWhereItsChangeCannotBeTold) {
    OnceAfterARead remove([] { fs::remove("itemdata.txt"); });
    const auto make = [&] { MakeListTelling(remove); };
#ifdef _WIN32
    EXPECT_EQ(test::FailureOf(make), "no failure");
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), test::ModelList(items, "crystal_type=d"));
#else
    EXPECT_EQ(test::FailureOf(make), "itemdata.txt: The file was changed while it was read");
    ExpectOldListKept();
#endif
}

#ifndef _WIN32
bool Later(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Waits until a file written now gets a later time than `path` was last given (its file
// system's clock may tick coarsely): from then on a write to `path` shows in its times.
void WaitForTheClockToPass(const char* path) {
    struct stat last {};
    ASSERT_EQ(::stat(path, &last), 0);
    for (;;) {
        const int fd = ::open("clock.probe", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        struct stat now {};
        const bool written = ::write(fd, "x", 1) == 1 && ::fstat(fd, &now) == 0;
        ::close(fd);
        ::unlink("clock.probe");
        ASSERT_TRUE(written);
        if (Later(now.st_mtim, last.st_mtim) && Later(now.st_ctim, last.st_ctim))
            return;
        std::this_thread::yield();
    }
}

// Writes `bytes` over `path` at `at`, in place as `dd conv=notrunc` does (past its end, it
// grows); once the clock has passed its last write, so that its times can tell.
void RewriteInPlace(const char* path, off_t at, const std::string& bytes) {
    WaitForTheClockToPass(path);
    const int fd = ::open(path, O_WRONLY);
    [[maybe_unused]] const auto written = ::pwrite(fd, bytes.data(), bytes.size(), at);
    ::close(fd);
}

// Rewrites the start of `path` in place, then puts its times of last access and write back.
void RewriteKeepingTimes(const char* path) {
    struct stat before {};
    ::stat(path, &before);
    RewriteInPlace(path, 0, "[renamed]");
    const timespec times[] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, path, times, 0);
}

// A file written while it is read gives no list, whether it is read by one thread or in
// ranges, whatever the write changed: its size, its content alone, or its content with its
// time of last write put back (and a name given to it, which changes its count of names).
TEST_F(WhileReading, AFileRewrittenInPlaceEndsTheRunWithAnError) {
    const struct {
        const char* What;
        std::function<void()> Rewrite;
    } rewrites[] = {
        {"made longer", [] { RewriteInPlace("itemdata.txt", 600000, std::string(200000, 'x')); }},
        {"the same size", [] { RewriteInPlace("itemdata.txt", 0, "[renamed]"); }},
        {"its time of last write put back", [] { RewriteKeepingTimes("itemdata.txt"); }},
        {"its time of last write put back, and a second name given",
         [] {
             RewriteKeepingTimes("itemdata.txt");
             EXPECT_EQ(::link("itemdata.txt", "second-name.txt"), 0);
         }},
    };
    for (const auto& rewrite : rewrites) {
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(std::string(rewrite.What) + ", threads " + threads);
            WriteFile("itemdata.txt", items);
            OnceAfterARead events(rewrite.Rewrite);
            const auto r = test::RunCommand({"-j", threads, "itemdata.txt"}, &events);
            fs::remove("second-name.txt");
            EXPECT_EQ(r.Status, 1);
            EXPECT_EQ(r.Err, "sorvale-cli: itemdata.txt: The file was changed while it was read\n");
            ExpectOldListKept();
        }
    }
}

// MakeItemList checks the same.
TEST_F(WhileReading, MakeItemListGivesNoListOfAFileRewrittenMeanwhile) {
    OnceAfterARead rewrite([] { RewriteInPlace("itemdata.txt", 0, "[renamed]"); });
    EXPECT_EQ(test::FailureOf([&] { MakeListTelling(rewrite); }),
              "itemdata.txt: The file was changed while it was read");
    ExpectOldListKept();
}
#endif

TEST_F(WhileReading, AReadErrorEndsTheRunAndNoListIsWritten) {
    test::FailingSource source(3);
    EXPECT_EQ(test::FailureOf([&] { MakeItemList(source, DGrade(), "List of items D-Grade.txt"); }),
              "standard input: Input/output error");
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

// `head`, then `size` bytes of `fill`, then `tail`, read once from start to end, as
// standard input is.
class ReadOnce : public ByteSource {
public:
    ReadOnce(std::string head, std::uint64_t size, char fill, std::string tail)
        : head_(std::move(head)), fill_(size, fill), tail_(std::move(tail)) {}
    std::size_t Read(char* dst, std::size_t capacity) override {
        if (std::size_t n = Give(head_, headGiven_, dst, capacity); n > 0)
            return n;
        if (std::size_t n = fill_.Read(dst, capacity); n > 0)
            return n;
        return Give(tail_, tailGiven_, dst, capacity);
    }

private:
    static std::size_t Give(const std::string& text, std::size_t& given, char* dst,
                            std::size_t capacity) {
        const std::size_t n = std::min(capacity, text.size() - given);
        std::memcpy(dst, text.data() + given, n);
        given += n;
        return n;
    }
    std::string head_;
    Endless fill_;
    std::string tail_;
    std::size_t headGiven_ = 0;
    std::size_t tailGiven_ = 0;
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
    return end.Status == 0 && !end.Output.empty() ? std::stol(end.Output) : -1;
}

TEST(HugeLines, AGibibyteLineWithoutBreakOrBracketKeepsMemoryBounded) {
    const long grown = PeakGrowthKiB([] {
        Endless source(std::uint64_t{1} << 30, 'x');
        const std::string_view keys[] = {"crystal_type=d", "crystal_type=s"};
        const auto lists = CollectFromStream(source, keys).Lists;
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

// From data that cannot be read again, a long name in a line with no key yet is put aside
// in a temporary file: memory stays bounded all the same, and a name whose line joins a
// list comes back whole.
TEST(HugeLines, ALongNameReadOnceIsPutAsideNotHeld) {
    const long grown = PeakGrowthKiB([] {
        ReadOnce source("[", std::uint64_t{256} << 20, '\0', "\n[item] crystal_type=d\r\n");
        const std::string_view key = DGrade().Key;
        return CollectFromStream(source, std::span(&key, 1)).Lists.front().Text() == "item\r\n";
    });
    EXPECT_GE(grown, 0) << "the run failed or gave a wrong list";
    EXPECT_LT(grown, 64 * 1024) << "peak memory grew by " << grown << " KiB";

    ScratchFolder folder;
    ReadOnce source("[long", 3 << 20, 'n', "] crystal_type=d\r\n[x] crystal_type=d");
    EXPECT_EQ(MakeItemList(source, DGrade(), "List of items D-Grade.txt").Text(),
              "x\r\nlong" + std::string(3 << 20, 'n') + "\r\n");
}

// A file is read again, in wide text as in 8-bit text: a long name whose line joins a list
// comes back from the file itself, nothing is put aside, and a folder for temporary files
// that cannot be used fails nothing. With one thread and with several.
TEST(HugeLines, ALongNameOfAWideFileIsReadAgainNotPutAside) {
    ScratchFolder folder;
    const std::string name = "long" + std::string(3 << 20, 'n');
    std::u16string text = u"[x] crystal_type=d\r\n[";
    text.append(name.begin(), name.end());
    text += u"] crystal_type=d\r\n[y] crystal_type=c\r\n";
    const std::string data = test::NotepadUnicode(text);
    const struct {
        const char* What;
        TextEncoding Encoding;
        std::string File;
    } encodings[] = {
        {"UTF-16LE", TextEncoding::Utf16Le, data},
        {"UTF-32LE", TextEncoding::Utf32Le,
         [&] {
             std::string wide("\xff\xfe\0\0", 4);
             for (std::size_t i = 2; i < data.size(); i += 2)
                 wide += {data[i], data[i + 1], '\0', '\0'};
             return wide;
         }()},
    };
    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", (folder.path() / "missing").c_str(), 1);
    for (const auto& e : encodings) {
        for (const unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(std::string(e.What) + ", " + std::to_string(threads) + " threads");
            WriteFile("itemdata.txt", e.File);
            const std::string_view key = DGrade().Key;
            ScanOptions options;
            options.Threads = threads;
            options.MinRangeSize = 1 << 20;
            std::string list;
            const std::string failure = test::FailureOf([&] {
                list = ReadItemLists(fs::path("itemdata.txt"), std::span(&key, 1), {}, options)
                           .Lists.front()
                           .Text();
            });
            EXPECT_EQ(failure, "no failure");
            EXPECT_TRUE(list == test::WideModelList(e.File, key, e.Encoding))
                << "a list of " << list.size() << " bytes";
        }
    }
    if (saved != nullptr)
        ::setenv("TMPDIR", before.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// Where the temporary file cannot be made, the run ends with a message that says so.
TEST(HugeLines, ALongNameThatCannotBePutAsideEndsTheRunWithAMessage) {
    ScratchFolder folder;
    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", (folder.path() / "missing").c_str(), 1);
    ReadOnce source("[", 1 << 20, 'n', "]\n");
    const std::string failure =
        test::FailureOf([&] { MakeItemList(source, DGrade(), "List of items D-Grade.txt"); });
    if (saved != nullptr)
        ::setenv("TMPDIR", before.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(failure, "standard input: Cannot put a long name aside in a temporary file. " +
                           SystemReason(ENOENT));
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
}
#endif

#ifdef _WIN32
// A long name read once is put aside in the folder for temporary files, whose path (%TMP%)
// may be longer than MAX_PATH: the name comes back whole, and nothing is left there.
TEST(HugeLines, ALongNameIsPutAsideInATemporaryFolderPastMaxPath) {
    ScratchFolder folder;
    // Made and listed through Windows' own calls, in the \\?\ form that any length takes.
    std::wstring deep = fs::absolute("temporary").native();
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    while (deep.size() < 300) {
        deep += L"\\" + std::wstring(40, L't');
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    }
    const auto entries = [&deep] {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((L"\\\\?\\" + deep + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (std::wstring_view(found.cFileName) != L"." &&
                std::wstring_view(found.cFileName) != L"..")
                names.push_back(found.cFileName);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    };
    wchar_t before[32768];
    const DWORD had = ::GetEnvironmentVariableW(L"TMP", before, 32768);
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", deep.c_str()));
    std::string list;
    const std::string failure = test::FailureOf([&] {
        ReadOnce source("[long", 3 << 20, 'n', "] crystal_type=d\r\n[x] crystal_type=d");
        list = MakeItemList(source, DGrade(), "List of items D-Grade.txt").Text();
    });
    ::SetEnvironmentVariableW(L"TMP", had > 0 ? before : nullptr);
    EXPECT_EQ(failure, "no failure");
    EXPECT_TRUE(list == "x\r\nlong" + std::string(3 << 20, 'n') + "\r\n")
        << "a wrong list, of " << list.size() << " bytes";
    EXPECT_EQ(entries().size(), 0u) << "a temporary file is left";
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
    EXPECT_EQ(end.Status, 1) << "over 128: the run crashed";
    EXPECT_EQ(end.Output, "sorvale-cli: Not enough memory\n");
    EXPECT_FALSE(fs::exists("List of items D-Grade.txt"));
}
#endif

} // namespace
} // namespace sorvale
