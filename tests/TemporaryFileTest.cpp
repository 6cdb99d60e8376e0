// The temporary file a new list is written to: nothing is left behind when the run is
// interrupted or stopped by a limit, whichever kind of temporary file the system gives.
#include "Cli.h"
#include "ItemList.h"
#include "OutputFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <malloc.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <thread>

namespace sorvale {
namespace {

using namespace test; // ScratchFolder, ReadFile, WriteFile, ListOf, FailureOf, fs

#ifndef _WIN32
// ---------------------------------------------------------------------------------------
// Interrupted runs

// Whether process `pid` has a file in `folder` open that has no name there (yet).
bool WritesUnnamedFileIn(pid_t pid, const fs::path& folder) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string to = fs::read_symlink(fd.path(), ec).string();
        if (to.rfind(folder.string() + "/#", 0) == 0)
            return true;
    }
    return false;
}

bool HasTemporaryFile(const ScratchFolder& folder) {
    for (const auto& name : folder.Names()) {
        if (name.rfind(".sorvale-", 0) == 0)
            return true;
    }
    return false;
}

// The pipe's end on which a child says it has stopped in its temporary file.
int stoppedWriting = -1;

// Starts a child that writes a list over "List of items D-Grade.txt" and stops once it is
// in the temporary file (made and locked, the list in it), saying so on a pipe; once it has
// said so, waits until `writing` sees it there, sends the child `signal`, and returns how
// it ended.
template <class Writing> int InterruptWhileWriting(int signal, Writing&& writing, bool unnamed) {
    int stopped[2];
    EXPECT_EQ(::pipe(stopped), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0}; // SIGQUIT would leave a core file in the folder
        ::setrlimit(RLIMIT_CORE, &noCore);
        ListFileSeams seams;
        seams.Unnamed = unnamed;
        stoppedWriting = stopped[1];
        seams.OnWritten = [] {
            [[maybe_unused]] const auto told = ::write(stoppedWriting, "s", 1);
            for (;;)
                ::pause();
        };
        seams.Write("List of items D-Grade.txt", ListOf({"new"}));
        ::_exit(0);
    }
    ::close(stopped[1]);
    char told = 0;
    const bool stoppedThere = ::read(stopped[0], &told, 1) == 1;
    ::close(stopped[0]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool seen = false;
    while (stoppedThere && !seen && std::chrono::steady_clock::now() < until) {
        seen = writing(child);
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, seen ? signal : SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(seen) << "the child was not seen writing";
    return status;
}

TEST(Interrupted, ASignalRemovesTheTemporaryFileAndEndsTheRunAsItAsks) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ScratchFolder folder;
        WriteFile("List of items D-Grade.txt", "old\r\n");
        const int status = InterruptWhileWriting(
            signal, [&](pid_t) { return HasTemporaryFile(folder); }, false);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"List of items D-Grade.txt"});
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "old\r\n");
    }
}

TEST(Interrupted, EvenAKilledRunLeavesNothingBehindWhereFilesCanBeUnnamed) {
    ScratchFolder folder;
    WriteFile("List of items D-Grade.txt", "old\r\n");
    const fs::path here = fs::canonical(folder.path());
    const int status = InterruptWhileWriting(
        SIGKILL, [&](pid_t pid) { return WritesUnnamedFileIn(pid, here); }, true);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"List of items D-Grade.txt"});
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "old\r\n");
}

// Where a temporary file must have a name, one that a killed run leaves is removed by the
// next run in that folder, once it has stood a while; a name that only looks like one, and
// a temporary file that another user's run left, are not this run's to remove.
TEST(Interrupted, TheNextRunRemovesWhatAKilledRunLeft) {
    ScratchFolder folder;
    WriteFile("List of items D-Grade.txt", "old\r\n");
    WriteFile("List of items C-Grade.txt", "");
    const int status = InterruptWhileWriting(
        SIGKILL, [&](pid_t) { return HasTemporaryFile(folder); }, false);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(HasTemporaryFile(folder)) << "a killed run could not remove it itself";
    WriteFile(".sorvale-0123456789abcdef.tmp.keep", "mine");
    WriteFile(".sorvale-notsixteenhexdigit.tmp", "mine");
    fs::create_directory(".sorvale-00000000000000aa.tmp");
    // Only root can give a file away; as another user, the row is left out.
    if (::geteuid() == 0) {
        WriteFile(".sorvale-00000000000000bb.tmp", "another user's");
        ASSERT_EQ(::chown(".sorvale-00000000000000bb.tmp", 4321, 4321), 0);
    }
    auto expected = folder.Names();
    std::erase_if(expected, [](const std::string& name) {
        return name.size() == 29 && name.rfind(".sorvale-", 0) == 0 &&
               name != ".sorvale-00000000000000aa.tmp" && name != ".sorvale-00000000000000bb.tmp";
    });
    ASSERT_EQ(expected.size(), folder.Names().size() - 1);

    ListFileSeams seams;
    seams.Unnamed = false;
    seams.Write("List of items C-Grade.txt", ListOf({"c"}));
    EXPECT_EQ(folder.Names().size(), expected.size() + 1)
        << "a file left a moment ago may be one a run is about to lock";
    seams.StaleSeconds = 0;
    for (const bool unnamed : {false, true}) {
        seams.Unnamed = unnamed;
        seams.Write("List of items C-Grade.txt", ListOf({"c"}));
    }
    EXPECT_EQ(folder.Names(), expected);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "old\r\n");
}

// A temporary file that a running program is still writing is its own: another run in the
// same folder leaves it.
TEST(Interrupted, ARunLeavesTheTemporaryFileOfAnotherThatIsStillWriting) {
    ScratchFolder folder;
    ListFileSeams seams;
    seams.StaleSeconds = 0;
    bool stillThere = false;
    const int status = InterruptWhileWriting(
        SIGKILL,
        [&](pid_t) {
            if (!HasTemporaryFile(folder))
                return false;
            seams.Write("List of items C-Grade.txt", ListOf({"c"}));
            stillThere = HasTemporaryFile(folder);
            return true;
        },
        false);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(stillThere);
}

// A file that takes the name of a stale temporary file between the look at it and its
// removal is left as it is.
TEST(Interrupted, AFileSwappedInForAStaleTemporaryFileIsLeft) {
    ScratchFolder folder;
    WriteFile(".sorvale-00000000000000cc.tmp", "left by a killed run");
    WriteFile("swapped", "someone's");
    ListFileSeams seams;
    seams.StaleSeconds = 0;
    seams.OnRemovingStale = [] {
        ASSERT_EQ(::rename("swapped", ".sorvale-00000000000000cc.tmp"), 0);
    };
    seams.Write("List of items D-Grade.txt", ListOf({"d"}));
    EXPECT_EQ(ReadFile(".sorvale-00000000000000cc.tmp"), "someone's");
}

// The sweep of stale temporary files looks at each name where it stands and opens only a
// regular file of the user's with no other name: a FIFO, a device, another user's file, a
// file of the user's with another name and a link that carry a temporary file's name are
// never opened (a device's open may do what it does), and all are left where they are.
TEST(Interrupted, TheSweepOpensNothingButTheUsersOwnPlainFiles) {
    ScratchFolder folder;
    WriteFile("elsewhere", "a file with two names");
    const struct {
        const char* Name;
        std::function<bool(const char*)> Plant; // false: cannot be planted here
    } planted[] = {
        {".sorvale-00000000000000d1.tmp", [](const char* n) { return ::mkfifo(n, 0600) == 0; }},
        {".sorvale-00000000000000d2.tmp",
         [](const char* n) {
             return ::geteuid() == 0 && ::mknod(n, S_IFCHR | 0600, makedev(1, 3)) == 0;
         }},
        {".sorvale-00000000000000d3.tmp",
         [](const char* n) {
             WriteFile(n, "another user's");
             return ::geteuid() == 0 && ::chown(n, 4321, 4321) == 0;
         }},
        {".sorvale-00000000000000d4.tmp",
         [](const char* n) { return ::link("elsewhere", n) == 0; }},
        {".sorvale-00000000000000d5.tmp",
         [](const char* n) { return ::symlink("elsewhere", n) == 0; }},
    };
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    std::vector<std::string> left;
    for (const auto& p : planted) {
        if (!p.Plant(p.Name)) {
            fs::remove(p.Name);
            continue;
        }
        left.push_back(p.Name);
        if (!fs::is_symlink(fs::symlink_status(p.Name))) {
            ASSERT_GE(::inotify_add_watch(watch, p.Name, IN_OPEN | IN_DONT_FOLLOW), 0) << p.Name;
        }
    }
    ::inotify_add_watch(watch, "elsewhere", IN_OPEN);
    ListFileSeams seams;
    seams.StaleSeconds = 0;
    seams.Write("List of items D-Grade.txt", ListOf({"d"}));
    char events[4096];
    EXPECT_LE(::read(watch, events, sizeof events), 0) << "one of them was opened";
    ::close(watch);
    for (const auto& name : left)
        EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << name;
    EXPECT_EQ(ReadFile("elsewhere"), "a file with two names");
}

// ---------------------------------------------------------------------------------------
// Resource limits, each in a child of its own

// A list written past the file-size limit fails as "File too large", instead of the run
// being ended by SIGXFSZ: the old list stays and no temporary file is left, whichever kind.
TEST(Limits, AFileSizeLimitIsAnErrorThatLosesNothing) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        ScratchFolder folder;
        WriteFile("List of items D-Grade.txt", "old\r\n");
        NameList big; // well past the limit
        for (int i = 0; i < 64; ++i)
            big.Add(std::string(4000, 'n'));
        const auto write = [&](std::string&) {
            ListFileSeams seams;
            seams.Unnamed = unnamed;
            test::LimitOrEnd(RLIMIT_FSIZE, 64 * 1024);
            const std::string failure =
                FailureOf([&] { seams.Write("List of items D-Grade.txt", big); });
            return failure.ends_with(SystemReason(EFBIG)) ? 0 : 1;
        };
        EXPECT_EQ(test::InChild(write).Status, 0) << "1: another message; 153: killed by SIGXFSZ";
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"List of items D-Grade.txt"});
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "old\r\n");
    }
}

// Item data of `lines` lines, one in ten of D-Grade: large enough to be cut into ranges.
std::string ManyLines(int lines) {
    std::string data;
    for (int i = 0; i < lines; ++i)
        data += "item_begin\t[item" + std::to_string(i) +
                "]\tcrystal_type=" + (i % 10 == 0 ? "d" : "x") +
                "\tsome more fields to make the line longer\n";
    return data;
}

#if !defined(__SANITIZE_ADDRESS__)
// The C library gives a thread that allocates a pool of its own, which takes 64 MiB of
// address space and is kept for later threads; whether it can be had under a limit, and so
// what room is left for lists, depends on what ran before. One pool for all threads leaves
// the limit to the lists alone. And large blocks always come from the system and go back
// to it when freed: by default, once one is freed, blocks up to its size come from the
// pool instead, whose holes can leave no room for the next large one.
void OneMemoryPool() {
#ifdef __GLIBC__
    ::mallopt(M_ARENA_MAX, 1);
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

std::size_t VirtualMemorySize() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoul(line.substr(7)) * 1024;
    }
    return 0;
}
#endif

// Where no thread can be started, the work is done by the threads there are, down to the
// calling one alone: the same lists, and no crash.
TEST(Limits, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
    ScratchFolder folder;
    ::chmod(folder.path().c_str(), 0777);       // for the unprivileged child below
    const std::string data = ManyLines(200000); // over 16 MiB: four ranges with -j 4
    WriteFile("itemdata.txt", data);
    const std::string expectedD = test::ModelList(data, "crystal_type=d");
    const std::vector<std::string> args = {"-q", "-j", "4", "-g", "d", "-g", "c", "itemdata.txt"};
    const auto cli = [&] {
        std::vector<const char*> argv = {"sorvale-cli"};
        for (const auto& arg : args)
            argv.push_back(arg.c_str());
        std::ostringstream out, err;
        return RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
    };
    struct Row {
        const char* What;
        int Resource;
        rlim_t Limit;
        std::function<void()> Prepare;
    };
    std::vector<Row> rows = {
        // A process limit holds for root only when root is not root any more.
        {"no more processes", RLIMIT_NPROC, 0, [] {
             if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                 ::_exit(98);
         }}};
#if !defined(__SANITIZE_ADDRESS__)
    // Room for the buffers and lists, not for a thread's stack (8 MiB).
    rows.push_back(
        {"a small address space", RLIMIT_AS, VirtualMemorySize() + 6 * 1024 * 1024, [] {}});
#endif
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        for (const char* name : {"List of items D-Grade.txt", "List of items C-Grade.txt"})
            fs::remove(name);
        const auto end = test::InChild([&](std::string&) {
            row.Prepare();
            test::LimitOrEnd(row.Resource, row.Limit);
            return cli();
        });
        EXPECT_EQ(end.Status, 0) << "134: aborted; 98, 99: the limit could not be set";
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), expectedD);
        EXPECT_EQ(ReadFile("List of items C-Grade.txt"), "");
    }
}

// "itemdata.txt" in the current folder: eight ranges of 48000 lines, each range with over
// 64 KiB of names for each grade, enough for each range's every list to take a large
// block; the keys of every grade, and their lists.
struct ListsOfEveryGrade {
    std::vector<std::string_view> Keys;
    std::vector<std::string> Expected;

    ListsOfEveryGrade() {
        std::string data;
        for (std::size_t i = 0; i < 8 * 48000; ++i)
            data += "[n" + std::to_string(1000000 + i) + "]\t" +
                    GradeTable[i % GradeTable.size()].Key + "\n";
        WriteFile("itemdata.txt", data);
        for (const auto& grade : GradeTable)
            Keys.push_back(grade.Key);
        for (const auto& list : ReadItemLists(fs::path("itemdata.txt"), Keys).Lists)
            Expected.push_back(list.Text());
    }
    // Whether a scan with `options` gives the same lists; throws what the scan throws.
    bool SameWith(const ScanOptions& options) const {
        const auto lists = ReadItemLists(fs::path("itemdata.txt"), Keys, {}, options).Lists;
        for (std::size_t k = 0; k < Keys.size(); ++k) {
            if (lists[k].Text() != Expected[k])
                return false;
        }
        return true;
    }
};

// Where memory runs out for the buffers and lists of as many ranges as threads, fewer
// threads do the work, down to one: the same lists as one thread gives, not a failure.
TEST(Limits, ThreadsThatFindNoMemoryLeaveTheWorkToFewer) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
    ScratchFolder folder;
    const ListsOfEveryGrade data;

    ScanOptions eight;
    eight.Threads = 8;
    eight.MinRangeSize = 64 * 1024;
    // Room for one range's lists (six large blocks) and what the threads of a failed try
    // leave behind (stacks kept for reuse), not for eight ranges' lists and their threads.
    const auto end = test::InChild([&](std::string& output) {
        OneMemoryPool();
        test::LimitOrEnd(RLIMIT_AS, VirtualMemorySize() + 160 * 1024 * 1024);
        try {
            return data.SameWith(eight) ? 0 : 2;
        } catch (...) {
            output = CurrentErrorMessage();
            return 1;
        }
    });
    const int status = end.Status;
    EXPECT_EQ(status, 0) << "1: a failure (" << end.Output << "); 2: other lists";
#endif
}

// A scan on eight threads runs wherever one on a single thread does, with a little more
// room: where memory runs out for eight ranges, the threads of that try leave little
// behind (their stacks are kept by the C library for reuse) for the tries with fewer.
TEST(Limits, EightThreadsRunWhereverOneDoes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
    ScratchFolder folder;
    const ListsOfEveryGrade data;

    // Whether the lists come out right on `threads` threads with `room` bytes of address
    // space to spare.
    const auto runsWithin = [&](std::size_t room, unsigned threads) {
        return test::InChild([&](std::string&) {
                   OneMemoryPool();
                   test::LimitOrEnd(RLIMIT_AS, VirtualMemorySize() + room);
                   ScanOptions options;
                   options.Threads = threads;
                   options.MinRangeSize = 64 * 1024;
                   try {
                       return data.SameWith(options) ? 0 : 2;
                   } catch (...) {
                       return 1;
                   }
               }).Status == 0;
    };
    constexpr std::size_t kMiB = 1024 * 1024;
    std::size_t low = 0;
    std::size_t high = 512 * kMiB;
    ASSERT_TRUE(runsWithin(high, 1));
    while (high - low > kMiB) { // the least room one thread needs, to a MiB
        const std::size_t middle = (low + high) / 2;
        (runsWithin(middle, 1) ? high : low) = middle;
    }
    EXPECT_TRUE(runsWithin(high + 8 * kMiB, 8)) << "one thread runs in " << high / kMiB << " MiB";
#endif
}

// The permissions of the temporary file the list is being written to, in this folder:
// whichever kind it is, named or not. 0 when there is none.
mode_t TemporaryFileMode() {
    std::error_code ec;
    const std::string here = fs::current_path().string();
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        if (fs::read_symlink(fd.path(), ec).string().rfind(here + "/", 0) != 0)
            continue;
        struct stat st {};
        const std::string name = fs::read_symlink(fd.path(), ec).filename().string();
        if ((name.rfind(".sorvale-", 0) == 0 || name.rfind("#", 0) == 0) &&
            ::stat(fd.path().c_str(), &st) == 0)
            return st.st_mode & 07777;
    }
    return 0;
}

// Nobody else may read the list while it is being written, whatever the list it replaces
// allows and whatever the umask: the temporary file takes the list's permissions only when
// it is complete, right before it takes the list's name.
TEST(Temporary, IsReadableByTheProcessAloneUntilItIsTheList) {
    static mode_t whileWritten;
    const struct {
        const char* What;
        mode_t Old; // 0: no old list
        mode_t List;
    } cases[] = {
        {"a new list", 0, 0644},
        {"a list everyone may read", 0644, 0644},
        {"a list everyone may write", 0666, 0666},
    };
    const mode_t umask = ::umask(022);
    for (const bool unnamed : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.What) + (unnamed ? ", unnamed" : ", named"));
            ScratchFolder folder;
            if (c.Old != 0) {
                WriteFile("List of items D-Grade.txt", "old\r\n");
                ::chmod("List of items D-Grade.txt", c.Old);
            }
            ListFileSeams seams;
            seams.Unnamed = unnamed;
            whileWritten = 0;
            seams.OnWritten = [] { whileWritten = TemporaryFileMode(); };
            seams.Write("List of items D-Grade.txt", ListOf({"private"}));
            EXPECT_EQ(whileWritten, 0600u);
            struct stat st {};
            ::stat("List of items D-Grade.txt", &st);
            EXPECT_EQ(st.st_mode & 07777, c.List);
            EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "private\r\n");
        }
    }
    ::umask(umask);
}

TEST(Interrupted, BothKindsOfTemporaryFileGiveTheSameList) {
    for (const bool unnamed : {true, false}) {
        ScratchFolder folder;
        ListFileSeams seams;
        seams.Unnamed = unnamed;
        WriteFile("List of items D-Grade.txt", "old\r\n");
        seams.Write("List of items D-Grade.txt", ListOf({"a", "b"}));
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "b\r\na\r\n");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"List of items D-Grade.txt"});
    }
}
#else
// A process that ends while it writes (killed, interrupted, or the session ended) leaves
// nothing behind: the temporary file is marked to be deleted with its last handle until it
// is the list. It is hidden meanwhile (and marked temporary, which Wine does not keep), so
// that it is neither shown nor synced. The console's handler of Ctrl-C and the like lets
// the program end as it would have.
TEST(Interrupted, ATemporaryFileClosedBeforeItIsTheListIsGone) {
    ScratchFolder folder;
    WriteFile("List of items D-Grade.txt", "old\r\n");
    OutputFile file;
    ASSERT_FALSE(file.Locate(folder.path() / "List of items D-Grade.txt"));
    ASSERT_FALSE(file.CreateTemporary());
    ASSERT_FALSE(file.Write("new\r\n"));
    std::wstring temporary;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        if (entry.path().filename() != "List of items D-Grade.txt")
            temporary = entry.path().native();
    }
    ASSERT_FALSE(temporary.empty()) << "no temporary file";
    EXPECT_TRUE(::GetFileAttributesW(temporary.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(RemoveTemporariesOnInterrupt(CTRL_C_EVENT)) << "the program must still end";
    EXPECT_FALSE(file.Close()); // as the system closes it for a process that ends
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"List of items D-Grade.txt"});
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "old\r\n");
}

// A list that replaces another is not hidden, temporary or marked for deletion any more,
// and takes what the old one was marked as.
TEST(Replaced, TheListIsAPlainFileThatKeepsTheOldOnesMarks) {
    ScratchFolder folder;
    WriteFile("List of items D-Grade.txt", "old\r\n");
    ::SetFileAttributesW(L"List of items D-Grade.txt", FILE_ATTRIBUTE_HIDDEN);
    WriteFile("List of items C-Grade.txt", "old\r\n");
    WriteListFile("List of items D-Grade.txt", ListOf({"d"}));
    WriteListFile("List of items C-Grade.txt", ListOf({"c"}));
    WriteListFile("List of items B-Grade.txt", ListOf({"b"}));
    const struct {
        const wchar_t* Name;
        DWORD Attributes;
    } lists[] = {
        {L"List of items D-Grade.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        {L"List of items C-Grade.txt", FILE_ATTRIBUTE_ARCHIVE},
        {L"List of items B-Grade.txt", FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const auto& list : lists) {
        EXPECT_EQ(::GetFileAttributesW(list.Name), list.Attributes) << Utf8FromWide(list.Name);
    }
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "d\r\n");
    EXPECT_EQ(folder.Names().size(), 3u);
}

// The new content takes the old list's place: the file keeps its creation time, as it keeps
// its ACL and owner. Wine's replace is a plain rename that keeps none of them: there, this
// is on the release checklist for Windows.
TEST(Replaced, TheOldListsCreationTimeStays) {
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
        GTEST_SKIP() << "Wine's ReplaceFileW keeps nothing of the file it replaces";
    ScratchFolder folder;
    WriteFile("List of items D-Grade.txt", "old\r\n");
    const auto created = [] {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ::GetFileAttributesExW(L"List of items D-Grade.txt", GetFileExInfoStandard, &data);
        return (std::uint64_t{data.ftCreationTime.dwHighDateTime} << 32) |
               data.ftCreationTime.dwLowDateTime;
    };
    const std::uint64_t before = created() - 864000000000ull; // ten days earlier
    {
        const HANDLE file = ::CreateFileW(L"List of items D-Grade.txt", FILE_WRITE_ATTRIBUTES, 0,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        const FILETIME time{static_cast<DWORD>(before), static_cast<DWORD>(before >> 32)};
        ASSERT_TRUE(::SetFileTime(file, &time, nullptr, nullptr));
        ::CloseHandle(file);
    }
    WriteListFile("List of items D-Grade.txt", ListOf({"d"}));
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "d\r\n");
    EXPECT_EQ(created(), before);
}

// What a replaced list keeps is taken from the file it replaces, looked at once: if another
// file takes its name meanwhile, that one is left as it is.
TEST(Replaced, AFileSwappedInAfterTheLookIsLeftAsItIs) {
    ScratchFolder folder;
    WriteFile("List of items D-Grade.txt", "old\r\n");
    ListFileSeams seams;
    seams.OnLocated = [] {
        WriteFile("swapped.txt", "swapped\r\n");
        ::MoveFileExW(L"swapped.txt", L"List of items D-Grade.txt", MOVEFILE_REPLACE_EXISTING);
    };
    const std::string failure =
        FailureOf([&] { seams.Write("List of items D-Grade.txt", ListOf({"x"})); });
    EXPECT_EQ(failure, "Cannot create file \"List of items D-Grade.txt\". Another file took its "
                       "name while the list was made; it is left as it is");
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "swapped\r\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"List of items D-Grade.txt"});
}
#endif

// ---------------------------------------------------------------------------------------
// Stopped while the list is written

// A list of `mib` MiB and more.
NameList ListOfMiB(int mib) {
    NameList list;
    const std::string name(1022, 'n'); // 1 KiB with its CR LF
    for (int i = 0; i < mib * 1024 + 1; ++i)
        list.Add(name);
    return list;
}

// The progress callback is called every few MiB while a list is written, and a throw from it
// (a window's Cancel) stops the write: the temporary file goes, the old list stays byte for
// byte, and what was thrown goes on. Whichever kind of temporary file, at the first call or
// a later one.
TEST(StoppedWhileWritten, TheOldListStaysByteForByte) {
    struct Stop {};
    const NameList big = ListOfMiB(9);
    const std::string old = "old list\r\n\xe9\r\n";
    int calls = 0;
    {
        ScratchFolder folder;
        ListWrite how;
        how.Progress = [&] { ++calls; };
        WriteListFile("List of items D-Grade.txt", big, how);
    }
    ASSERT_EQ(calls, 2) << "a call every 4 MiB of a list of 9 MiB";
    for (const bool unnamed : {true, false}) {
        for (const int stopAt : {1, 2}) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + ", stopped at call " +
                         std::to_string(stopAt));
            ScratchFolder folder;
            WriteFile("List of items D-Grade.txt", old);
            ListFileSeams seams;
            seams.Unnamed = unnamed;
            ListWrite how;
            how.Events = &seams;
            int call = 0;
            bool inTemporary = false;
            how.Progress = [&] {
#ifndef _WIN32
                inTemporary = TemporaryFileMode() != 0;
#else
                inTemporary = folder.Names().size() == 2;
#endif
                if (++call == stopAt)
                    throw Stop{};
            };
            EXPECT_THROW(WriteListFile("List of items D-Grade.txt", big, how), Stop);
            EXPECT_TRUE(inTemporary) << "called while the temporary file was written";
            EXPECT_EQ(ReadFile("List of items D-Grade.txt"), old);
            EXPECT_EQ(folder.Names(), std::vector<std::string>{"List of items D-Grade.txt"});
#ifndef _WIN32
            EXPECT_EQ(TemporaryFileMode(), 0u) << "the temporary file is still open";
#endif
        }
    }
}

// ---------------------------------------------------------------------------------------
// A failure once the new list is in place

// Flushing the folder's entry is the one step after the rename that can fail (on a failing
// disk, say). The new list is complete by then: the message says it was written, and what
// is still at risk, never that the file could not be made.
TEST(AfterTheRename, AFolderThatCannotBeFlushedKeepsTheNewListAndSaysSo) {
#ifdef _WIN32
    static const std::error_code failing(1117, std::system_category()); // ERROR_IO_DEVICE
#else
    static const std::error_code failing(EIO, std::system_category());
#endif
    static fs::path flushed;
    for (const bool unnamed : {true, false}) {
        ScratchFolder folder;
        fs::create_directory("sub");
        WriteFile("sub/List of items D-Grade.txt", "old\r\n");
        ListFileSeams seams;
        seams.Unnamed = unnamed;
        flushed.clear();
        seams.OnFolderFlushed = [](const fs::path& path, std::error_code) {
            flushed = path;
            return failing;
        };
        const std::string message = FailureOf([&] {
            seams.Write("sub/List of items D-Grade.txt", ListOf({"a", "b"}));
        });

        EXPECT_EQ(message, "The list \"sub/List of items D-Grade.txt\" was written, but its "
                           "folder could not be flushed to the disk: if the system stops "
                           "before it does so itself, the old list may come back. " +
                               SystemReason(failing.value()));
        EXPECT_TRUE(fs::equivalent(flushed, "sub")) << flushed;
        EXPECT_EQ(ReadFile("sub/List of items D-Grade.txt"), "b\r\na\r\n");
        std::vector<std::string> inSub; // no temporary file left beside it
        for (const auto& entry : fs::directory_iterator("sub"))
            inSub.push_back(entry.path().filename().string());
        EXPECT_EQ(inSub, std::vector<std::string>{"List of items D-Grade.txt"});
    }
}

} // namespace
} // namespace sorvale
