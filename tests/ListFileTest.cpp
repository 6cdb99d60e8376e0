// Writing a list file: the program's own streams as they stand, a new list put in place in
// one step, and clear errors for names that cannot be written.
#include "CliRun.h"
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sorvale {
namespace {

using test::FailureOf;
using test::ListOf;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Names that cannot be written

TEST(ListNames, ANameAsLongAsTheFileSystemAllowsWorks) {
    ScratchFolder folder;
    const std::string name(255, 'n');
    WriteFile(name, "old\r\n");
    WriteListFile(name, ListOf({"new"}));
    EXPECT_EQ(ReadFile(name), "new\r\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
}

TEST(ListNames, AFolderIsSaidToBeOne) {
    ScratchFolder folder;
    fs::create_directory("sub");
    for (const char* name : {".", "sub", "sub/.."}) {
        const std::string message = FailureOf([&] { WriteListFile(name, ListOf({"x"})); });
        EXPECT_EQ(message, std::string("Cannot create file \"") + name + "\". " +
                               SystemReason(test::kNameIsAFolder))
            << name;
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"sub"});
}

#ifndef _WIN32
TEST(ListNames, ALinkLoopIsAnErrorAndNothingIsWritten) {
    ScratchFolder folder;
    fs::create_symlink("b", "a");
    fs::create_symlink("a", "b");
    const std::string message = FailureOf([] { WriteListFile("a", ListOf({"x"})); });
    EXPECT_EQ(message, "Cannot create file \"a\". " + SystemReason(ELOOP));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("a")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("b")));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a", "b"}));
}

// ---------------------------------------------------------------------------------------
// The program's own streams

using test::RunCommand;

// A file opened for appending, on descriptor `fd`, as a shell's `>>` gives it.
class AppendedTo {
public:
    AppendedTo(const char* name, int fd) : fd_(fd), saved_(::dup(fd)) {
        const int file = ::open(name, O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(file, fd_);
        ::close(file);
    }
    ~AppendedTo() {
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    AppendedTo(const AppendedTo&) = delete;
    AppendedTo& operator=(const AppendedTo&) = delete;

private:
    int fd_;
    int saved_;
};

TEST(OwnStreams, AreAppendedToNotReplaced) {
    ScratchFolder folder;
    for (const char* pattern : {"/dev/fd/%d", "/proc/self/fd/%d"}) {
        WriteFile("log.txt", "before\n");
        struct stat before {};
        ::stat("log.txt", &before);
        {
            const AppendedTo log("log.txt", 9);
            char name[64];
            std::snprintf(name, sizeof name, pattern, 9);
            WriteListFile(name, ListOf({"a", "b"}));
        }
        EXPECT_EQ(ReadFile("log.txt"), "before\nb\r\na\r\n") << pattern;
        struct stat after {};
        ::stat("log.txt", &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.txt"});
}

TEST(OwnStreams, StandardOutputAsTheCliSeesIt) {
    ScratchFolder folder;
    fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "itemdata.txt");
    WriteFile("log.txt", "kept\n");
    test::CliResult r;
    {
        std::fflush(stdout);
        const AppendedTo log("log.txt", 1);
        r = RunCommand({"-q", "-g", "s", "-o", "/dev/stdout", "itemdata.txt"});
    }
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string_view key = GradeTable[5].Key;
    const std::string list =
        CollectItemLists(fs::path("itemdata.txt"), std::span(&key, 1)).front().Text();
    EXPECT_EQ(ReadFile("log.txt"), "kept\n" + list);
}

TEST(OwnStreams, AStreamThatIsAPipeIsWrittenInto) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    WriteListFile("/dev/fd/" + std::to_string(pipe[1]), ListOf({"x", "y"}));
    ::close(pipe[1]);
    char got[64] = {};
    const ssize_t n = ::read(pipe[0], got, sizeof got);
    ::close(pipe[0]);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "y\r\nx\r\n");
}

// Standard output, however it is spelt, is the stream as it stands: appended to where the
// shell appends, written into where it is a pipe. Never the file behind it replaced.
TEST(OwnStreams, EverySpellingOfStandardOutputIsTheStreamItself) {
    ScratchFolder folder;
    ASSERT_EQ(::symlink("/dev/stdout", "to-stdout"), 0);
    const char* const spellings[] = {"/dev/stdout",     "//dev/stdout",    "/dev/./stdout",
                                     "/dev/fd/../fd/1", "/proc/self/fd/1", "/proc/thread-self/fd/1",
                                     "to-stdout"};
    std::fflush(stdout);
    for (const char* spelling : spellings) {
        SCOPED_TRACE(spelling);
        WriteFile("log.txt", "kept\n");
        struct stat before {};
        ::stat("log.txt", &before);
        {
            const AppendedTo log("log.txt", 1);
            WriteListFile(spelling, ListOf({"a", "b"}));
        }
        EXPECT_EQ(ReadFile("log.txt"), "kept\nb\r\na\r\n");
        struct stat after {};
        ::stat("log.txt", &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by a new file";

        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const int saved = ::dup(1);
        ::dup2(pipe[1], 1);
        ::close(pipe[1]);
        std::string failure;
        try {
            WriteListFile(spelling, ListOf({"x", "y"}));
        } catch (const ItemListError& e) {
            failure = e.what();
        }
        ::dup2(saved, 1);
        ::close(saved);
        char got[64] = {};
        const ssize_t n = ::read(pipe[0], got, sizeof got);
        ::close(pipe[0]);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "y\r\nx\r\n");
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"log.txt", "to-stdout"}));
}

TEST(OwnStreams, AClosedOneIsAnError) {
    const std::string message = FailureOf([] { WriteListFile("/dev/fd/97", ListOf({"x"})); });
    EXPECT_EQ(message, "Cannot create file \"/dev/fd/97\". " + SystemReason(EBADF));
}

#endif

} // namespace
} // namespace sorvale
