// Writing a list file: the program's own streams as they stand, a new list put in place in
// one step, and clear errors for names that cannot be written.
#include "CliRun.h"
#include "ItemList.h"
#include "OutputFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstring>
#include <functional>

namespace sorvale {
namespace {

using test::FailureOf;
using test::ListOf;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;
namespace fs = std::filesystem;

const char* const kList = "List of items D-Grade.txt";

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

// Writes `list` to `name` as the user named it (sorvale-cli -o NAME).
void WriteNamed(const fs::path& name, const NameList& list) {
    ListWrite how;
    how.Named = true;
    WriteListFile(name, list, how);
}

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
    EXPECT_EQ(r.Status, 0) << r.Err;
    const std::string_view key = GradeTable[5].Key;
    const std::string list =
        ReadItemLists(fs::path("itemdata.txt"), std::span(&key, 1)).Lists.front().Text();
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
    const std::string failure = FailureOf([&] { WriteNamed(name, ListOf({"x", "y"})); });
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
        const char* Name;
        int Fd;
    } streams[] = {
        {"/dev/stdout", 1},     {"//dev/stdout", 1},    {"/dev/./stdout", 1},
        {"/dev/fd/../fd/1", 1}, {"/proc/self/fd/1", 1}, {"/proc/thread-self/fd/1", 1},
        {"to-stdout", 1},       {"/dev/fd/9", 9},       {"/proc/self/fd/9", 9},
    };
    std::fflush(stdout);
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.Name);
        WriteFile("log.txt", "kept\n");
        struct stat before {};
        ::stat("log.txt", &before);
        {
            const AppendedTo log("log.txt", stream.Fd);
            WriteNamed(stream.Name, ListOf({"a", "b"}));
        }
        EXPECT_EQ(ReadFile("log.txt"), "kept\nb\r\na\r\n");
        struct stat after {};
        ::stat("log.txt", &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by a new file";

        EXPECT_EQ(ThroughPipe(stream.Fd, stream.Name), "y\r\nx\r\n");
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"log.txt", "to-stdout"}));
}

TEST(OwnStreams, AClosedOneIsAnError) {
    const std::string message = FailureOf([] { WriteNamed("/dev/fd/97", ListOf({"x"})); });
    EXPECT_EQ(message, "Cannot create file \"/dev/fd/97\". " + SystemReason(EBADF));
}

// A FIFO named by the user is written as it stands, once a program reads from it; as a
// list's own name it is no file, and is refused. Either way it is left as it is.
TEST(ListNames, AFifoIsWrittenOnlyWhereTheUserNamedIt) {
    const struct {
        bool Named;
        const char* Message;
    } cases[] = {
        {true, "No program is reading from it"},
        {false, "It is a pipe (FIFO), not a file; it is left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Named ? "named" : "a list's own name");
        ScratchFolder folder;
        ASSERT_EQ(::mkfifo(kList, 0600), 0);
        ListWrite how;
        how.Named = c.Named;
        const std::string message = FailureOf([&] { WriteListFile(kList, ListOf({"x"}), how); });
        EXPECT_EQ(message,
                  std::string("Cannot create file \"List of items D-Grade.txt\". ") + c.Message);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{kList});
        EXPECT_TRUE(fs::is_fifo(kList));
    }
}

TEST(ListNames, ASocketIsSaidToBeOne) {
    ScratchFolder folder;
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, kList);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string message = FailureOf([] { WriteListFile(kList, ListOf({"x"})); });
    ::close(sock);
    EXPECT_EQ(message, "Cannot create file \"List of items D-Grade.txt\". It is a socket, not a "
                       "file.");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{kList});
}

// ---------------------------------------------------------------------------------------
// What a replaced list keeps of the file it replaces

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// An ordinary user with no name on the machine, in the group nogroup besides its own.
constexpr uid_t kSomeUser = 4321;

// Runs `act` in a child that is the user `uid` (nobody unless told), as another user on the
// machine would; returns whether it could and `act` succeeded. Only root can become
// another user.
bool AsUser(const std::function<bool()>& act, uid_t uid = kNobody) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {kNogroup};
        const gid_t gid = uid == kNobody ? kNogroup : uid;
        const bool became = ::setgroups(1, groups) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        ::_exit(became && act() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool AsNobody(const std::function<bool()>& act) {
    return AsUser(act);
}

// The access ACL of `path` as the system stores it; empty when it has none.
std::string AccessAcl(const fs::path& path) {
    std::string acl(1024, '\0');
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size());
    acl.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return acl;
}

// `setfacl -m u:nobody:r` on a 600 file, as the system stores the result: its owner rw,
// nobody r, its group nothing, the mask r, others nothing (the mode becomes 640). With
// `forNewFiles`, the same as the default ACL of a folder (`setfacl -d`), which files made
// in it take.
bool GiveNobodyReadAccess(const fs::path& path, bool forNewFiles = false) {
    struct Entry {
        std::uint16_t Tag, Perm;
        std::uint32_t Id;
    };
    constexpr std::uint32_t kNone = 0xffffffff;
    const std::uint32_t version = 2;
    const Entry entries[] = {
        {0x01, 6, kNone}, {0x02, 4, kNobody}, {0x04, 0, kNone}, {0x10, 4, kNone}, {0x20, 0, kNone}};
    std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
    const char* name = forNewFiles ? "system.posix_acl_default" : "system.posix_acl_access";
    return ::setxattr(path.c_str(), name, acl.data(), acl.size(), 0) == 0;
}

struct Attributes {
    mode_t Mode;
    uid_t Owner;
    gid_t Group;
    std::string Acl;
    bool operator==(const Attributes&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Attributes& a) {
    return os << std::oct << a.Mode << std::dec << " " << a.Owner << ":" << a.Group << " acl of "
              << a.Acl.size() << " bytes";
}

// What the file at `path` (following links) has besides its content.
Attributes AttributesOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid, AccessAcl(path)};
}

// The umask the process started with, which the file layer applies to new lists.
mode_t StartUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Each case makes "List of items D-Grade.txt" (and whatever it leads to); returns why it
// cannot be made here, or nothing. The list that replaces it must keep everything but the
// content.
struct KeptCase {
    const char* What;
    mode_t Umask;
    std::function<std::string()> Prepare;
};

TEST(ReplacedList, KeepsThePermissionsOwnerAndAclOfTheFileItReplaces) {
    const KeptCase cases[] = {
        {"a private list", 022,
         [] {
             WriteFile(kList, "old\r\n");
             ::chmod(kList, 0600);
             return std::string();
         }},
        {"a private list, with umask 000", 0,
         [] {
             WriteFile(kList, "old\r\n");
             ::chmod(kList, 0600);
             return std::string();
         }},
        {"a list of another user's, written by root", 022,
         [] {
             if (::geteuid() != 0)
                 return std::string("only root can give a file to another user");
             WriteFile(kList, "old\r\n");
             ::chmod(kList, 0640);
             if (::chown(kList, kNobody, kNogroup) != 0)
                 return "the list cannot be given to nobody: " + SystemReason(errno);
             return std::string();
         }},
        {"a private list that nobody may read by its ACL", 022,
         [] {
             WriteFile(kList, "old\r\n");
             ::chmod(kList, 0600);
             if (!GiveNobodyReadAccess(kList))
                 return "this file system keeps no ACLs: " + SystemReason(errno);
             return std::string();
         }},
        {"a private list in a folder that gives nobody access to new files", 022,
         [] {
             if (!GiveNobodyReadAccess(".", true))
                 return "this file system keeps no ACLs: " + SystemReason(errno);
             WriteFile(kList, "old\r\n");
             ::removexattr(kList, "system.posix_acl_access");
             ::chmod(kList, 0600);
             return std::string();
         }},
        {"a link to a private file elsewhere", 022,
         [] {
             fs::create_directory("elsewhere");
             WriteFile("elsewhere/secret.txt", "old\r\n");
             ::chmod("elsewhere/secret.txt", 0600);
             fs::create_symlink("elsewhere/secret.txt", kList);
             return std::string();
         }},
    };
    std::string notRun;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchFolder folder;
        if (const std::string why = c.Prepare(); !why.empty()) {
            notRun += std::string(c.What) + " (" + why + "); ";
            continue;
        }
        const Attributes before = AttributesOf(kList);
        const mode_t umask = ::umask(c.Umask);
        std::string failure = FailureOf([] { WriteListFile(kList, ListOf({"a", "b"})); });
        ::umask(umask);
        EXPECT_EQ(failure, "no failure");
        EXPECT_EQ(ReadFile(kList), "b\r\na\r\n");
        EXPECT_EQ(AttributesOf(kList), before);
    }
    if (!notRun.empty())
        GTEST_SKIP() << "not run: " << notRun;
}

// A list takes the permissions of the file it replaces, but never a set-ID or sticky bit:
// a list named as a program (a hard link to one, say) must not become a program that runs
// as its owner. The program itself is left as it was.
TEST(ReplacedList, NeverTakesASetIdOrStickyBit) {
    const struct {
        const char* What;
        mode_t Mode;
        bool HardLink;
    } cases[] = {
        {"set-user-ID", 04755, false},
        {"set-group-ID", 02755, false},
        {"sticky", 01644, false},
        {"a hard link to a set-user-ID program", 04755, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchFolder folder;
        const char* file = c.HardLink ? "program" : kList;
        WriteFile(file, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(file, c.Mode), 0);
        if (c.HardLink)
            fs::create_hard_link("program", kList);
        WriteListFile(kList, ListOf({"a"}));
        EXPECT_EQ(ReadFile(kList), "a\r\n");
        // A file with another name is not only a list: the new one is a new file.
        EXPECT_EQ(AttributesOf(kList).Mode, c.HardLink ? 0666 & ~StartUmask() : c.Mode & 0777);
        if (c.HardLink) {
            EXPECT_EQ(ReadFile("program"), "#!/bin/sh\n");
            EXPECT_EQ(AttributesOf("program").Mode, c.Mode);
        }
    }
}

// Removed by someone else while the list was made: the list is written as a new one, with
// nothing of the old one's.
TEST(ReplacedList, AListRemovedMeanwhileIsWrittenAsANewOne) {
    // Once the old list was looked at, and once the new one is in its temporary file.
    for (const bool afterTheLook : {true, false}) {
        SCOPED_TRACE(afterTheLook ? "after the look" : "while written");
        ScratchFolder folder;
        WriteFile(kList, "old\r\n");
        ::chmod(kList, 0600);
        test::ListFileSeams seams;
        (afterTheLook ? seams.OnLocated : seams.OnWritten) = [] { fs::remove(kList); };
        const std::string failure = FailureOf([&] { seams.Write(kList, ListOf({"a"})); });
        EXPECT_EQ(failure, "no failure");
        EXPECT_EQ(ReadFile(kList), "a\r\n");
        EXPECT_EQ(AttributesOf(kList),
                  (Attributes{0666 & ~StartUmask(), ::geteuid(), ::getegid(), ""}));
        EXPECT_EQ(folder.Names(), std::vector<std::string>{kList});
    }
}

// A folder's default ACL is what a new file made there gets, as the system makes it: masked
// by the permissions 0666 the list is made with, and the umask does not apply. The same as
// a file that open(O_CREAT, 0666) makes beside it, whatever the umask.
TEST(ReplacedList, ANewListInAFolderWithADefaultAclGetsWhatTheSystemGivesANewFile) {
    struct Entry {
        std::uint16_t Tag, Perm;
        std::uint32_t Id;
    };
    constexpr std::uint32_t kNone = 0xffffffff;
    const struct {
        const char* What;
        std::vector<Entry> Entries;
    } cases[] = {
        {"others nothing: d:u::rw,d:g::r,d:o::-",
         {{0x01, 6, kNone}, {0x04, 4, kNone}, {0x20, 0, kNone}}},
        {"nobody rw, a mask, everything executable",
         {{0x01, 7, kNone},
          {0x02, 6, kNobody},
          {0x04, 5, kNone},
          {0x10, 7, kNone},
          {0x20, 5, kNone}}},
        {"the owner nothing, others everything",
         {{0x01, 0, kNone}, {0x04, 0, kNone}, {0x20, 7, kNone}}},
    };
    std::string notRun;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchFolder folder;
        const std::uint32_t version = 2;
        std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
        acl.append(reinterpret_cast<const char*>(c.Entries.data()),
                   c.Entries.size() * sizeof(Entry));
        if (::setxattr(".", "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
            notRun = "this file system keeps no ACLs: " + SystemReason(errno);
            break;
        }
        for (const mode_t umask : {mode_t{022}, mode_t{077}}) {
            const mode_t before = ::umask(umask);
            const int fd = ::open("made", O_WRONLY | O_CREAT | O_EXCL, 0666);
            ::umask(before);
            ASSERT_GE(fd, 0);
            ::close(fd);
            WriteListFile(kList, ListOf({"a"}));
            EXPECT_EQ(AttributesOf(kList), AttributesOf("made")) << "umask " << std::oct << umask;
            fs::remove(kList);
            fs::remove("made");
        }
    }
    if (!notRun.empty())
        GTEST_SKIP() << notRun;
}

// Lists written on several threads at once (-g all -j 8) never set the umask: a file made
// by any thread while it was set would take the value set. Every umask call of the process
// is counted here (the test program's own umask, below), so that a call made while the
// lists are written fails this every time; and every list gets the same permissions.
std::atomic<int> umaskCalls{0};

TEST(ReplacedList, ListsWrittenInParallelNeverSetTheUmask) {
    ScratchFolder folder;
    fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "itemdata.txt");
    for (int round = 0; round < 20; ++round) {
        for (const auto& name : folder.Names()) {
            if (name != "itemdata.txt")
                fs::remove(name);
        }
        const int before = umaskCalls.load();
        const test::CliResult r = RunCommand({"-q", "-g", "all", "-j", "8", "itemdata.txt"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        ASSERT_EQ(umaskCalls.load(), before) << "the umask was set while lists were written";
        ASSERT_EQ(folder.Names().size(), 6u);
        for (const auto& name : folder.Names()) {
            if (name != "itemdata.txt") {
                ASSERT_EQ(AttributesOf(name).Mode, 0666 & ~StartUmask()) << name;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Links that another user planted

// Folders that others may write to, and a private file of root's that a link in one of
// them leads to. Another user's link in a sticky one must not lead a run there.
class SharedFolder : public testing::Test {
protected:
    ScratchFolder folder;
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can plant links as another user";
        ::chmod(folder.path().c_str(), 0755);
        fs::create_directory("private");
        ::chmod("private", 0700);
        WriteFile("private/secret", "secret-root-data");
        ::chmod("private/secret", 0600);
    }
    // Makes `name` a folder of `mode`, owned by `owner`, with a link to private/secret in
    // it named as the D-Grade list, made by nobody (in a child) or by root.
    void Plant(const char* name, mode_t mode, uid_t owner, bool byNobody) {
        fs::create_directory(name);
        ASSERT_EQ(::chown(name, owner, owner), 0);
        ASSERT_EQ(::chmod(name, mode), 0);
        const std::string secret = (fs::current_path() / "private/secret").string();
        const std::string link = std::string(name) + "/" + kList;
        if (byNobody)
            ASSERT_TRUE(AsNobody([&] { return ::symlink(secret.c_str(), link.c_str()) == 0; }));
        else
            ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    }
};

// Another user's link in a sticky folder stops the run wherever it stands in the list's
// path: as the list's name, or as a folder on the way to it.
TEST_F(SharedFolder, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
    fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "itemdata.txt");
    Plant("shared", 01777, 0, true);
    const std::string folderLink = (fs::current_path() / "private").string();
    ASSERT_TRUE(AsNobody([&] { return ::symlink(folderLink.c_str(), "shared/dl") == 0; }));
    const struct {
        const char* Folder;
        const char* Message;
    } cases[] = {
        {"shared", "Cannot create file \"shared/List of items D-Grade.txt\". It is a link that "
                   "another user made in a shared folder, and is not followed"},
        {"shared/dl", "Cannot create file \"shared/dl/List of items D-Grade.txt\". It is a link "
                      "that another user made in a shared folder, and is not followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        const test::CliResult r = RunCommand({"-d", c.Folder, "itemdata.txt"});
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, std::string("sorvale-cli: ") + c.Message + "\n");
        EXPECT_EQ(ReadFile("private/secret"), "secret-root-data");
        EXPECT_EQ(AttributesOf("private/secret"), (Attributes{0600, 0, 0, ""}));
        EXPECT_FALSE(fs::exists("private/List of items D-Grade.txt"));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status("shared/List of items D-Grade.txt")));
    }
}

// A file another user put in a sticky folder that others may write to is theirs: a list
// that replaced it would take their ownership and permissions, and be theirs to read and
// change. It is refused before anything is written, by root too, as the system refuses to
// open such a file for writing.
TEST_F(SharedFolder, AnotherUsersFileInAStickyFolderIsNotReplaced) {
    const struct {
        const char* What;
        mode_t Mode;
        uid_t Writer;
    } cases[] = {
        {"root, in a folder everyone may write to", 01777, 0},
        {"root, in a folder its group may write to", 01770, 0},
        {"another user, in a folder everyone may write to", 01777, kSomeUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string name = std::string("shared-") + std::to_string(&c - cases);
        fs::create_directory(name);
        ASSERT_EQ(::chown(name.c_str(), 0, kNogroup), 0);
        ASSERT_EQ(::chmod(name.c_str(), c.Mode), 0);
        const std::string list = name + "/" + kList;
        ASSERT_TRUE(AsNobody([&] {
            const int fd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::write(fd, "planted\n", 8) == 8 &&
                   ::close(fd) == 0;
        }));
        const auto write = [&] {
            return FailureOf([&] { WriteListFile(list, ListOf({"private name"})); }) ==
                   "Cannot create file \"" + list +
                       "\". It belongs to another user, in a shared folder where only its "
                       "owner may replace it";
        };
        if (c.Writer == 0)
            EXPECT_TRUE(write());
        else
            EXPECT_TRUE(AsUser(write, c.Writer)) << "another message, or none";
        EXPECT_EQ(ReadFile(list), "planted\n");
        EXPECT_EQ(AttributesOf(list), (Attributes{0666, kNobody, kNogroup, ""}));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(name))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{kList}) << "a temporary file was left";
    }
}

// What a list keeps is taken from the entry it replaces, looked at once. If another entry
// takes the name after that (a link to a set-user-ID program of root's, say), the run
// stops before the rename and leaves it as it is: the new list neither takes what that one
// has nor replaces it.
TEST_F(SharedFolder, AnEntrySwappedInAfterTheLookIsLeftAsItIs) {
    static fs::path program;
    program = fs::current_path() / "private/program";
    WriteFile(program, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(program.c_str(), 04755), 0);
    fs::create_directory("open");
    ASSERT_EQ(::chmod("open", 0777), 0);
    WriteFile("open/List of items D-Grade.txt", "old\r\n");
    test::ListFileSeams seams;
    seams.OnLocated = [] {
        fs::create_symlink(program, "open/swapped");
        fs::rename("open/swapped", "open/List of items D-Grade.txt");
    };
    const std::string failure =
        FailureOf([&] { seams.Write("open/List of items D-Grade.txt", ListOf({"x"})); });
    EXPECT_EQ(failure, "Cannot create file \"open/List of items D-Grade.txt\". Another file "
                       "took its name while the list was made; it is left as it is");
    EXPECT_EQ(fs::read_symlink("open/List of items D-Grade.txt"), program);
    EXPECT_EQ(ReadFile(program), "#!/bin/sh\n");
    EXPECT_EQ(AttributesOf(program), (Attributes{04755, 0, 0, ""}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("open"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{kList});
}

// Where the system would follow a link, so does the program.
TEST_F(SharedFolder, LinksTheSystemWouldFollowAreFollowed) {
    const struct {
        const char* What;
        mode_t Mode;
        uid_t Owner;
        bool ByNobody;
    } cases[] = {
        {"root's own link in a sticky folder", 01777, 0, false},
        {"nobody's link in a sticky folder of nobody's", 01777, kNobody, true},
        {"nobody's link in a folder that is not sticky", 0777, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFile("private/secret", "secret-root-data");
        const std::string name = std::string("shared-") + std::to_string(&c - cases);
        Plant(name.c_str(), c.Mode, c.Owner, c.ByNobody);
        WriteListFile(fs::path(name) / kList, ListOf({"x"}));
        EXPECT_EQ(ReadFile("private/secret"), "x\r\n");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fs::path(name) / kList)));
    }
}

// ---------------------------------------------------------------------------------------
// Entries another user put at a list's name

// The names in `name`, a folder, sorted.
std::vector<std::string> NamesIn(const fs::path& name) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(name))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A sticky folder everyone may write to, "shared", beside the private one.
class StickyShared : public SharedFolder {
protected:
    void SetUp() override {
        SharedFolder::SetUp();
        if (IsSkipped())
            return;
        fs::create_directory("shared");
        ASSERT_EQ(::chmod("shared", 01777), 0);
        fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "private/items.txt");
    }
};

// What is not a regular file at a list's own name (sorvale-cli -d, the desktop program) is
// never written into, whoever put it there: it is refused as what it is, left as it is,
// and nothing of the list goes anywhere. A FIFO that nobody reads, or that another user
// reads, and a device (where a hard link to one may be made, or root made it).
TEST_F(StickyShared, AFifoOrDeviceAtAListsOwnNameIsRefused) {
    const std::string list = std::string("shared/") + kList;
    const struct {
        const char* What;
        std::function<bool()> Plant; // as nobody, or as root
        bool ByNobody;
        const char* Reason;
    } cases[] = {
        {"a FIFO another user made", [&] { return ::mkfifo(list.c_str(), 0666) == 0; }, true,
         "It is a pipe (FIFO), not a file; it is left as it is"},
        {"a device root made",
         [&] { return ::mknod(list.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, false,
         "It is a device, not a file; it is left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove(list);
        ASSERT_TRUE(c.ByNobody ? AsNobody(c.Plant) : c.Plant());
        // Someone reads the FIFO, as another user's `cat` would.
        const int reader = ::open(list.c_str(), O_RDONLY | O_NONBLOCK);
        for (const bool desktop : {false, true}) {
            std::string message;
            if (desktop) {
                message =
                    FailureOf([&] { MakeItemList("private/items.txt", GradeTable[1], list); });
            } else {
                const test::CliResult r = RunCommand({"-d", "shared", "private/items.txt"});
                EXPECT_EQ(r.Status, 1);
                message = r.Err;
            }
            EXPECT_EQ(message, (desktop ? "" : "sorvale-cli: ") +
                                   std::string("Cannot create file \"") + list + "\". " + c.Reason +
                                   (desktop ? "" : "\n"))
                << (desktop ? "the desktop's way" : "sorvale-cli -d");
        }
        char bytes[16];
        EXPECT_LE(::read(reader, bytes, sizeof bytes), 0) << "the reader got the list";
        ::close(reader);
        EXPECT_EQ(NamesIn("shared"), std::vector<std::string>{kList});
    }
}

// A FIFO or device that the user names (-o) is written as it stands only where no other
// user can have put it: in a folder others may write to, another user's is refused.
TEST_F(StickyShared, ANamedFifoOfAnotherUserInASharedFolderIsRefused) {
    const std::string list = std::string("shared/") + kList;
    ASSERT_TRUE(AsNobody([&] { return ::mkfifo(list.c_str(), 0666) == 0; }));
    const int reader = ::open(list.c_str(), O_RDONLY | O_NONBLOCK);
    const test::CliResult r = RunCommand({"-o", list, "private/items.txt"});
    char bytes[16];
    EXPECT_LE(::read(reader, bytes, sizeof bytes), 0) << "the reader got the list";
    ::close(reader);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "sorvale-cli: Cannot create file \"" + list +
                         "\". It is a pipe (FIFO) in a folder that others may write to, and not yours; "
                         "it is left as it is\n");
}

// A FIFO named by the user and swapped, between the look and the open, for a hard link to a
// file of root's: the file is opened without being truncated, found not to be what was
// looked at before a byte is written, and left as it was.
TEST_F(SharedFolder, AFifoSwappedForAFileBeforeItIsOpenedLeavesTheFileAsItWas) {
    fs::create_directory("mine");
    ASSERT_EQ(::mkfifo("mine/out", 0600), 0);
    test::ListFileSeams seams;
    seams.OnOpening = [] {
        fs::remove("mine/out");
        fs::create_hard_link("private/secret", "mine/out");
    };
    const std::string failure = FailureOf([&] { seams.Write("mine/out", ListOf({"x"}), true); });
    EXPECT_EQ(failure, "Cannot create file \"mine/out\". Another file took its name while the "
                       "list was made; it is left as it is");
    EXPECT_EQ(ReadFile("private/secret"), "secret-root-data");
}

// A hard link that another user made to a file that everyone may write (root's): the list
// that replaces it does not take that file's permissions, which would let anyone rewrite
// it; it gets what a new file gets. The file itself is left as it was.
TEST_F(StickyShared, AHardLinkGivesTheListNothingOfTheFileItLeadsTo) {
    WriteFile("open-file", "root's, everyone's to write\n");
    ASSERT_EQ(::chmod("open-file", 0666), 0);
    const std::string here = (fs::current_path() / "open-file").string();
    const std::string list = std::string("shared/") + kList;
    ASSERT_TRUE(AsNobody([&] { return ::link(here.c_str(), list.c_str()) == 0; }))
        << "a hard link to a file everyone may write is allowed by protected_hardlinks";
    const test::CliResult r = RunCommand({"-q", "-d", "shared", "private/items.txt"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(AttributesOf(list), (Attributes{0666 & ~StartUmask(), 0, 0, ""}));
    EXPECT_EQ(ReadFile("open-file"), "root's, everyone's to write\n");
    EXPECT_EQ(AttributesOf("open-file"), (Attributes{0666, 0, 0, ""}));
}

// Another user's link to the file that the run's standard output appends to (a job's log)
// is refused as any planted link is: the link rule comes before the look for the run's own
// streams, and the log gets nothing.
TEST_F(StickyShared, AnotherUsersLinkToTheRunsOwnOutputIsNotFollowed) {
    WriteFile("private/job.log", "log\n");
    const std::string log = (fs::current_path() / "private/job.log").string();
    const std::string list = std::string("shared/") + kList;
    ASSERT_TRUE(AsNobody([&] { return ::symlink(log.c_str(), list.c_str()) == 0; }));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o", list, "private/items.txt"},
          std::vector<std::string>{"-d", "shared", "private/items.txt"}}) {
        SCOPED_TRACE(args.front());
        test::CliResult r;
        {
            std::fflush(stdout);
            const AppendedTo appended("private/job.log", 1);
            r = RunCommand(args);
        }
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "sorvale-cli: Cannot create file \"" + list +
                             "\". It is a link that another user made in a shared folder, and "
                             "is not followed\n");
        EXPECT_EQ(ReadFile("private/job.log"), "log\n");
    }
}

// A name that was free at the look and that another user takes before the rename (after
// the look, while the list is written, or right between the last look and the rename) is
// theirs: the run stops and leaves their file as it is, without replacing it.
TEST_F(StickyShared, ANameTakenAfterTheLookIsNotTakenFromItsOwner) {
    static const std::string list = std::string("shared/") + kList;
    const struct {
        const char* Moment;
        std::function<void()> test::ListFileSeams::*seam;
    } moments[] = {
        {"after the look", &test::ListFileSeams::OnLocated},
        {"while the list is written", &test::ListFileSeams::OnWritten},
        {"between the last look and the rename", &test::ListFileSeams::OnRenaming},
    };
    for (const auto& m : moments) {
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(m.Moment) + (unnamed ? ", unnamed" : ", named"));
            fs::remove(list);
            test::ListFileSeams seams;
            seams.Unnamed = unnamed;
            seams.*m.seam = [] {
                ASSERT_TRUE(AsNobody([] {
                    const int fd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                    return fd >= 0 && ::write(fd, "theirs\n", 7) == 7 && ::close(fd) == 0;
                }));
            };
            const std::string failure =
                FailureOf([&] { seams.Write(list, ListOf({"private name"})); });
            EXPECT_EQ(failure, "Cannot create file \"" + list +
                                   "\". Another file took its name while the list was made; it "
                                   "is left as it is");
            EXPECT_EQ(ReadFile(list), "theirs\n");
            EXPECT_EQ(AttributesOf(list), (Attributes{0644, kNobody, kNogroup, ""}));
            EXPECT_EQ(NamesIn("shared"), std::vector<std::string>{kList});
        }
    }
}

#endif

// ---------------------------------------------------------------------------------------
// Lists that would replace the item data, or each other

// Standard input read from a file for a while, as a shell's `<` gives it.
class RedirectedInput {
public:
    static void From(const char* name) {
#ifdef _WIN32
        saved_ = ::GetStdHandle(STD_INPUT_HANDLE);
        file_ = ::CreateFileW(fs::path(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        ::SetStdHandle(STD_INPUT_HANDLE, file_);
#else
        saved_ = ::dup(0);
        const int fd = ::open(name, O_RDONLY);
        ::dup2(fd, 0);
        ::close(fd);
#endif
    }
    // Back as it was, if it was changed.
    static void Restore() {
#ifdef _WIN32
        if (file_ == INVALID_HANDLE_VALUE)
            return;
        ::SetStdHandle(STD_INPUT_HANDLE, saved_);
        ::CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
#else
        if (saved_ < 0)
            return;
        ::dup2(saved_, 0);
        ::close(saved_);
        saved_ = -1;
#endif
    }

private:
#ifdef _WIN32
    static inline HANDLE saved_ = INVALID_HANDLE_VALUE;
    static inline HANDLE file_ = INVALID_HANDLE_VALUE;
#else
    static inline int saved_ = -1;
#endif
};

// Standard output appended to a file for a while, as a shell's `>>` gives it.
class RedirectedOutput {
public:
    static void To(const char* name) {
        std::fflush(stdout);
#ifdef _WIN32
        saved_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
        file_ =
            ::CreateFileW(fs::path(name).c_str(), FILE_APPEND_DATA,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ::SetStdHandle(STD_OUTPUT_HANDLE, file_);
#else
        saved_ = ::dup(1);
        const int fd = ::open(name, O_WRONLY | O_APPEND);
        ::dup2(fd, 1);
        ::close(fd);
#endif
    }
    // Back as it was, if it was changed.
    static void Restore() {
#ifdef _WIN32
        if (file_ == INVALID_HANDLE_VALUE)
            return;
        ::SetStdHandle(STD_OUTPUT_HANDLE, saved_);
        ::CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
#else
        if (saved_ < 0)
            return;
        ::dup2(saved_, 1);
        ::close(saved_);
        saved_ = -1;
#endif
    }

private:
#ifdef _WIN32
    static inline HANDLE saved_ = INVALID_HANDLE_VALUE;
    static inline HANDLE file_ = INVALID_HANDLE_VALUE;
#else
    static inline int saved_ = -1;
#endif
};

TEST(SameFile, ARunThatWouldReplaceItsInputOrOneListByAnotherWritesNothing) {
    const std::string items = ReadFile(SORVALE_EXAMPLE_ITEMDATA);
    const struct {
        const char* What;
        std::vector<std::string> Args;
        std::function<void()> Prepare;
        const char* Message;
    } cases[] = {
        {"the input as the output",
         {"-o", "items.txt", "items.txt"},
         [] {},
         "Cannot create file \"items.txt\". It is the item data file \"items.txt\" itself"},
        {"the input named as a list",
         {"-g", "all", kList},
         [&] { WriteFile(kList, items); },
         "Cannot create file \"List of items D-Grade.txt\". It is the item data file "
         "\"List of items D-Grade.txt\" itself"},
        {"one list a hard link to another",
         {"-g", "d", "-g", "c", "items.txt"},
         [] {
             WriteFile(kList, "old\r\n");
             fs::create_hard_link(kList, "List of items C-Grade.txt");
         },
         "Cannot create file \"List of items C-Grade.txt\". It is the same file as the list "
         "\"List of items D-Grade.txt\""},
#ifndef _WIN32
        {"the output a link to the input",
         {"-o", "link.txt", "items.txt"},
         [] { fs::create_symlink("items.txt", "link.txt"); },
         "Cannot create file \"link.txt\". It is the item data file \"items.txt\" itself"},
        {"the input a link to the output",
         {"-o", "items.txt", "link.txt"},
         [] { fs::create_symlink("items.txt", "link.txt"); },
         "Cannot create file \"items.txt\". It is the item data file \"link.txt\" itself"},
        {"one list a link to another",
         {"-g", "d", "-g", "c", "items.txt"},
         [] {
             WriteFile(kList, "old\r\n");
             fs::create_symlink(kList, "List of items C-Grade.txt");
         },
         "Cannot create file \"List of items C-Grade.txt\". It is the same file as the list "
         "\"List of items D-Grade.txt\""},
        {"one list a dangling link to another's name",
         {"-g", "d", "-g", "c", "items.txt"},
         [] { fs::create_symlink("List of items C-Grade.txt", kList); },
         "Cannot create file \"List of items C-Grade.txt\". It is the same file as the list "
         "\"List of items D-Grade.txt\""},
#endif
        {"standard output, appended to the input",
         {"-o", "-", "items.txt"},
         [] { RedirectedOutput::To("items.txt"); },
         "Cannot write to standard output. It is the item data file \"items.txt\" itself"},
#ifndef _WIN32
        // Windows: where Wine gives the streams' handles, their identity is not found yet.
        {"standard output, appended to standard input's file",
         {"-o", "-", "-"},
         [] {
             RedirectedInput::From("items.txt");
             RedirectedOutput::To("items.txt");
         },
         "Cannot write to standard output. It is the item data file \"standard input\" itself"},
#endif
        {"standard input, from the output",
         {"-o", "items.txt", "-"},
         [] { RedirectedInput::From("items.txt"); },
         "Cannot create file \"items.txt\". It is the item data file \"standard input\" itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchFolder folder;
        WriteFile("items.txt", items);
        c.Prepare();
        const auto names = folder.Names();
        std::vector<std::string> contents;
        for (const auto& name : names)
            contents.push_back(ReadFile(name));
        const test::CliResult r = test::RunCommand(c.Args);
        RedirectedOutput::Restore();
        RedirectedInput::Restore();
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, std::string("sorvale-cli: ") + c.Message + "\n");
        EXPECT_EQ(folder.Names(), names);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(ReadFile(names[i]), contents[i]) << names[i];
    }
}

} // namespace
} // namespace sorvale

#ifndef _WIN32
// The umask, as the C library gives it, counted for ListsWrittenInParallelNeverSetTheUmask:
// the program's calls come here, before the C library's.
extern "C" mode_t umask(mode_t mask) {
    ++sorvale::umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}
#endif
