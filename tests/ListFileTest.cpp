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
        if (saved_ < 0) {
            ::close(fd_); // it was not open before
            return;
        }
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    AppendedTo(const AppendedTo&) = delete;
    AppendedTo& operator=(const AppendedTo&) = delete;

private:
    int fd_;
    int saved_;
};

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

// A pipe's writing end on descriptor `fd` while a list is written to `name`: what came
// through the pipe, or the message of the failure.
std::string ThroughPipe(int fd, const char* name) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const int saved = ::dup(fd);
    ::dup2(pipe[1], fd);
    ::close(pipe[1]);
    const std::string failure = FailureOf([&] { WriteListFile(name, ListOf({"x", "y"})); });
    if (saved >= 0) {
        ::dup2(saved, fd);
        ::close(saved);
    } else {
        ::close(fd); // the pipe's only writing end: the read below ends
    }
    std::string got;
    char block[64];
    for (ssize_t n; (n = ::read(pipe[0], block, sizeof block)) > 0;)
        got.append(block, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    return failure == "no failure" ? got : failure;
}

// A stream of the program's own, however it is spelt, is written as it stands: appended to
// where the shell appends, written into where it is a pipe. Never the file behind it
// replaced.
TEST(OwnStreams, EverySpellingIsTheStreamItself) {
    ScratchFolder folder;
    ASSERT_EQ(::symlink("/dev/stdout", "to-stdout"), 0);
    const struct {
        const char* name;
        int fd;
    } streams[] = {
        {"/dev/stdout", 1},     {"//dev/stdout", 1},    {"/dev/./stdout", 1},
        {"/dev/fd/../fd/1", 1}, {"/proc/self/fd/1", 1}, {"/proc/thread-self/fd/1", 1},
        {"to-stdout", 1},       {"/dev/fd/9", 9},       {"/proc/self/fd/9", 9},
    };
    std::fflush(stdout);
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.name);
        WriteFile("log.txt", "kept\n");
        struct stat before {};
        ::stat("log.txt", &before);
        {
            const AppendedTo log("log.txt", stream.fd);
            WriteListFile(stream.name, ListOf({"a", "b"}));
        }
        EXPECT_EQ(ReadFile("log.txt"), "kept\nb\r\na\r\n");
        struct stat after {};
        ::stat("log.txt", &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by a new file";

        EXPECT_EQ(ThroughPipe(stream.fd, stream.name), "y\r\nx\r\n");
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
