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
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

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
        ReadItemLists(fs::path("itemdata.txt"), std::span(&key, 1)).lists.front().Text();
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

TEST(ListNames, AFifoThatNoProgramReadsSaysSo) {
    ScratchFolder folder;
    ASSERT_EQ(::mkfifo("List of items D-Grade.txt", 0600), 0);
    const std::string message =
        FailureOf([] { WriteListFile("List of items D-Grade.txt", ListOf({"x"})); });
    EXPECT_EQ(message, "Cannot create file \"List of items D-Grade.txt\". "
                       "No program is reading from it");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"List of items D-Grade.txt"});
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
        std::uint16_t tag, perm;
        std::uint32_t id;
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
    mode_t mode;
    uid_t owner;
    gid_t group;
    std::string acl;
    bool operator==(const Attributes&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Attributes& a) {
    return os << std::oct << a.mode << std::dec << " " << a.owner << ":" << a.group << " acl of "
              << a.acl.size() << " bytes";
}

// What the file at `path` (following links) has besides its content.
Attributes AttributesOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid, AccessAcl(path)};
}

// Each case makes "List of items D-Grade.txt" (and whatever it leads to); returns why it
// cannot be made here, or nothing. The list that replaces it must keep everything but the
// content.
struct KeptCase {
    const char* what;
    mode_t umask;
    std::function<std::string()> prepare;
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
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        if (const std::string why = c.prepare(); !why.empty()) {
            notRun += std::string(c.what) + " (" + why + "); ";
            continue;
        }
        const Attributes before = AttributesOf(kList);
        const mode_t umask = ::umask(c.umask);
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
        const char* what;
        mode_t mode;
        bool hardLink;
    } cases[] = {
        {"set-user-ID", 04755, false},
        {"set-group-ID", 02755, false},
        {"sticky", 01644, false},
        {"a hard link to a set-user-ID program", 04755, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const char* file = c.hardLink ? "program" : kList;
        WriteFile(file, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(file, c.mode), 0);
        if (c.hardLink)
            fs::create_hard_link("program", kList);
        WriteListFile(kList, ListOf({"a"}));
        EXPECT_EQ(ReadFile(kList), "a\r\n");
        EXPECT_EQ(AttributesOf(kList).mode, c.mode & 0777);
        if (c.hardLink) {
            EXPECT_EQ(ReadFile("program"), "#!/bin/sh\n");
            EXPECT_EQ(AttributesOf("program").mode, c.mode);
        }
    }
}

// Removed by someone else while the list was made: the list is written as a new one, with
// nothing of the old one's.
TEST(ReplacedList, AListRemovedMeanwhileIsWrittenAsANewOne) {
    // Once the old list was looked at, and once the new one is in its temporary file.
    for (void (**moment)() : {&hooks::afterLocating, &hooks::whileTemporary}) {
        SCOPED_TRACE(moment == &hooks::afterLocating ? "after the look" : "while written");
        ScratchFolder folder;
        WriteFile(kList, "old\r\n");
        ::chmod(kList, 0600);
        *moment = [] { fs::remove(kList); };
        const mode_t umask = ::umask(022);
        const std::string failure = FailureOf([] { WriteListFile(kList, ListOf({"a"})); });
        ::umask(umask);
        *moment = nullptr;
        EXPECT_EQ(failure, "no failure");
        EXPECT_EQ(ReadFile(kList), "a\r\n");
        EXPECT_EQ(AttributesOf(kList), (Attributes{0644, ::geteuid(), ::getegid(), ""}));
        EXPECT_EQ(folder.Names(), std::vector<std::string>{kList});
    }
}

TEST(ReplacedList, ANewListHasTheDefaultPermissionsWhateverTheUmask) {
    ScratchFolder folder;
    const mode_t umask = ::umask(0);
    WriteListFile(kList, ListOf({"a"}));
    ::umask(umask);
    EXPECT_EQ(AttributesOf(kList), (Attributes{0666, ::geteuid(), ::getegid(), ""}));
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
        const char* folder;
        const char* message;
    } cases[] = {
        {"shared", "Cannot create file \"shared/List of items D-Grade.txt\". It is a link that "
                   "another user made in a shared folder, and is not followed"},
        {"shared/dl", "Cannot create file \"shared/dl/List of items D-Grade.txt\". It is a link "
                      "that another user made in a shared folder, and is not followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const test::CliResult r = RunCommand({"-d", c.folder, "itemdata.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("sorvale-cli: ") + c.message + "\n");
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
        const char* what;
        mode_t mode;
        uid_t writer;
    } cases[] = {
        {"root, in a folder everyone may write to", 01777, 0},
        {"root, in a folder its group may write to", 01770, 0},
        {"another user, in a folder everyone may write to", 01777, kSomeUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("shared-") + std::to_string(&c - cases);
        fs::create_directory(name);
        ASSERT_EQ(::chown(name.c_str(), 0, kNogroup), 0);
        ASSERT_EQ(::chmod(name.c_str(), c.mode), 0);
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
        if (c.writer == 0)
            EXPECT_TRUE(write());
        else
            EXPECT_TRUE(AsUser(write, c.writer)) << "another message, or none";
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
    hooks::afterLocating = [] {
        fs::create_symlink(program, "open/swapped");
        fs::rename("open/swapped", "open/List of items D-Grade.txt");
    };
    const std::string failure =
        FailureOf([] { WriteListFile("open/List of items D-Grade.txt", ListOf({"x"})); });
    hooks::afterLocating = nullptr;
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
        const char* what;
        mode_t mode;
        uid_t owner;
        bool byNobody;
    } cases[] = {
        {"root's own link in a sticky folder", 01777, 0, false},
        {"nobody's link in a sticky folder of nobody's", 01777, kNobody, true},
        {"nobody's link in a folder that is not sticky", 0777, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("private/secret", "secret-root-data");
        const std::string name = std::string("shared-") + std::to_string(&c - cases);
        Plant(name.c_str(), c.mode, c.owner, c.byNobody);
        WriteListFile(fs::path(name) / kList, ListOf({"x"}));
        EXPECT_EQ(ReadFile("private/secret"), "x\r\n");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fs::path(name) / kList)));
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

TEST(SameFile, ARunThatWouldReplaceItsInputOrOneListByAnotherWritesNothing) {
    const std::string items = ReadFile(SORVALE_EXAMPLE_ITEMDATA);
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::function<void()> prepare;
        const char* message;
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
#endif
        {"standard input, from the output",
         {"-o", "items.txt", "-"},
         [] { RedirectedInput::From("items.txt"); },
         "Cannot create file \"items.txt\". It is the item data file \"standard input\" itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        WriteFile("items.txt", items);
        c.prepare();
        const auto names = folder.Names();
        std::vector<std::string> contents;
        for (const auto& name : names)
            contents.push_back(ReadFile(name));
        const test::CliResult r = test::RunCommand(c.args);
        RedirectedInput::Restore();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("sorvale-cli: ") + c.message + "\n");
        EXPECT_EQ(folder.Names(), names);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(ReadFile(names[i]), contents[i]) << names[i];
    }
}

} // namespace
} // namespace sorvale
