// Writing a list file: the program's own streams as they stand, a new list put in place in
// one step, and clear errors for names that cannot be written.
#include "CliRun.h"
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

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

TEST(ListNames, AFifoThatNoProgramReadsSaysSo) {
    ScratchFolder folder;
    ASSERT_EQ(::mkfifo("List of items D-Grade.txt", 0600), 0);
    const std::string message =
        FailureOf([] { WriteListFile("List of items D-Grade.txt", ListOf({"x"})); });
    EXPECT_EQ(message, "Cannot create file \"List of items D-Grade.txt\". "
                       "No program is reading from it");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"List of items D-Grade.txt"});
}

// ---------------------------------------------------------------------------------------
// What a replaced list keeps of the file it replaces

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Runs `act` in a child that is the user nobody, as another user on the machine would;
// returns whether it could and `act` succeeded. Only root can become another user.
bool AsNobody(const std::function<bool()>& act) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool became =
            ::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0;
        ::_exit(became && act() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

TEST_F(SharedFolder, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
    fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "itemdata.txt");
    Plant("shared", 01777, 0, true);
    const test::CliResult r = RunCommand({"-d", "shared", "itemdata.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sorvale-cli: Cannot create file \"shared/List of items D-Grade.txt\". It "
                     "is a link that another user made in a shared folder, and is not followed\n");
    EXPECT_EQ(ReadFile("private/secret"), "secret-root-data");
    EXPECT_EQ(AttributesOf("private/secret"), (Attributes{0600, 0, 0, ""}));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("shared/List of items D-Grade.txt")));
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
        {"standard input, from the output",
         {"-o", "items.txt", "-"},
         [] {
             const int fd = ::open("items.txt", O_RDONLY);
             ::dup2(fd, 0);
             ::close(fd);
         },
         "Cannot create file \"items.txt\". It is the item data file \"standard input\" itself"},
#endif
    };
#ifndef _WIN32
    const int savedInput = ::dup(0);
#endif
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
#ifndef _WIN32
        ::dup2(savedInput, 0);
#endif
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("sorvale-cli: ") + c.message + "\n");
        EXPECT_EQ(folder.Names(), names);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(ReadFile(names[i]), contents[i]) << names[i];
    }
#ifndef _WIN32
    ::close(savedInput);
#endif
}

// MakeItemList refuses the same way.
TEST(SameFile, MakeItemListRefusesToReplaceItsInput) {
    ScratchFolder folder;
    const std::string items = "[a]\tcrystal_type=d\r\n";
    WriteFile("data.txt", items);
#ifndef _WIN32
    fs::create_symlink("data.txt", kList);
#else
    fs::create_hard_link("data.txt", kList); // a link there asks for privileges
#endif
    EXPECT_EQ(FailureOf([&] { MakeItemList("data.txt", GradeTable[1], kList); }),
              "Cannot create file \"List of items D-Grade.txt\". It is the item data file "
              "\"data.txt\" itself");
    EXPECT_EQ(ReadFile("data.txt"), items);
    EXPECT_EQ(ReadFile(kList), items);
}

} // namespace
} // namespace sorvale
