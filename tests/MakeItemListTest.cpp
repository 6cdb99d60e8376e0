// Making a list file from an item data file: what replaces what, and that a failure loses
// nothing and names what failed.
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#else
#include "SystemInternals.h"

#include <windows.h>
#endif

namespace sorvale {
namespace {

using test::ModelList;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;

const GradeOption& DGrade() {
    return GradeTable[1];
}

class Files : public testing::Test {
protected:
    ScratchFolder folder;
    const std::string listName = "List of items D-Grade.txt";
    const std::string items =
        "[a]\tcrystal_type=d\r\n[b]\tcrystal_type=c\r\n[c]\tcrystal_type=d\r\n";

    void SetUp() override { WriteFile("itemdata.txt", items); }
};

TEST_F(Files, MakeItemListWritesTheListWhereItIsTold) {
    test::fs::create_directory("lists");
    const NameList list = MakeItemList("itemdata.txt", DGrade(), "lists/" + listName);
    EXPECT_EQ(list.Text(), "c\r\na\r\n");
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(ReadFile("lists/" + listName), "c\r\na\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"itemdata.txt", "lists"}));
}

TEST_F(Files, AnOlderListIsReplacedEvenByAnEmptyOne) {
    WriteFile(listName, "old list that is longer than the new one\r\n");
    MakeItemList("itemdata.txt", DGrade(), listName);
    EXPECT_EQ(ReadFile(listName), "c\r\na\r\n");
    WriteFile("itemdata.txt", "nothing here\r\n");
    MakeItemList("itemdata.txt", DGrade(), listName);
    EXPECT_TRUE(test::fs::exists(listName));
    EXPECT_EQ(ReadFile(listName), "");
    MakeItemList("itemdata.txt", GradeTable[3], "List of items B-Grade.txt");
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"List of items B-Grade.txt", listName, "itemdata.txt"}));
}

#ifndef _WIN32
// A list that replaces one keeps its permissions; a list with none before it gets the
// usual ones.
TEST_F(Files, AReplacedListKeepsItsPermissionsANewOneHasTheUsualOnes) {
    const mode_t old = ::umask(022);
    WriteFile(listName, "old");
    test::fs::permissions(listName, test::fs::perms::owner_read | test::fs::perms::owner_write);
    MakeItemList("itemdata.txt", DGrade(), listName);
    MakeItemList("itemdata.txt", GradeTable[2], "List of items C-Grade.txt");
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(listName.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat("List of items C-Grade.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(Files, ALinkToAListIsFollowedAndStaysALink) {
    test::fs::create_directory("lists");
    WriteFile("lists/real.txt", "old");
    test::fs::create_symlink("lists/real.txt", listName);
    MakeItemList("itemdata.txt", DGrade(), listName);
    EXPECT_TRUE(test::fs::is_symlink(listName));
    EXPECT_EQ(ReadFile("lists/real.txt"), "c\r\na\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{listName, "itemdata.txt", "lists"}));
}

// A list's name that leads to a FIFO is no list: it is refused and left as it is, and a
// program reading from it gets nothing.
TEST_F(Files, AFifoIsRefusedNotWrittenTo) {
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    test::fs::create_symlink("fifo", listName);
    const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(test::FailureOf([&] { MakeItemList("itemdata.txt", DGrade(), listName); }),
              "Cannot create file \"List of items D-Grade.txt\". It is a pipe (FIFO), not a file; it "
              "is left as it is");
    char bytes[64];
    const ssize_t got = ::read(reader, bytes, sizeof bytes);
    ::close(reader);
    EXPECT_LE(got, 0);
    EXPECT_TRUE(test::fs::is_fifo("fifo"));
    EXPECT_TRUE(test::fs::is_symlink(listName));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{listName, "fifo", "itemdata.txt"}));
}

#else
TEST_F(Files, AReadOnlyListIsNotReplacedAndTheMessageSaysWhy) {
    WriteFile(listName, "old list\r\n");
    test::fs::permissions(listName, test::fs::perms::owner_write, test::fs::perm_options::remove);
    const test::fs::path list = test::fs::current_path() / listName;
    EXPECT_EQ(test::FailureOf([&] { MakeItemList("itemdata.txt", DGrade(), list); }),
              "Cannot create file \"" + DisplayName(list) + "\". " + SystemReason(test::kReadOnly));
    EXPECT_EQ(ReadFile(listName), "old list\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{listName, "itemdata.txt"}));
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
    MakeItemList(place, DGrade(), place.parent_path() / listName);
    EXPECT_EQ(ReadFile(place.parent_path() / listName), "c\r\na\r\n");
    NameList list;
    list.Add(reinterpret_cast<const char*>(u8"名前"));
    WriteListFile(test::fs::path(u8"Ünïcödé.txt"), list);
    EXPECT_EQ(ReadFile(test::fs::path(u8"Ünïcödé.txt")), "\xe5\x90\x8d\xe5\x89\x8d\r\n");
}
#endif

// Every failure of the one way from item data to a list file, which the desktop program
// and sorvale-cli take too: the whole message (a failure to read names the input as it was
// given, the list's a failure to write), and that nothing changed.
struct FailureCase {
    const char* What;
    void (*Arrange)();   // run in the scratch folder, beside itemdata.txt and an old list
    const char* Input;   // the item data path
    std::string Message; // "INPUT" stands for the input as given
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.What;
}

class Failures : public Files, public testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        Files::SetUp();
        WriteFile(listName, "old list\r\n");
#ifndef _WIN32
        // A socket that a program listens on: it cannot even be opened.
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, "socket");
        ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(socket_, 1), 0);
    }
    void TearDown() override {
        ::close(socket_);
    }
    int socket_ = -1;
#else
    }
#endif
};

TEST_P(Failures, EndTheRunSayWhyAndLoseNothing) {
    const auto& c = GetParam();
    c.Arrange();
    const auto before = folder.Names();
    const auto contents = [&] {
        std::vector<std::string> all;
        for (const auto& name : before)
            all.push_back(test::fs::is_regular_file(name) ? ReadFile(name) : "");
        return all;
    };
    const auto contentsBefore = contents();
    std::string expected = c.Message;
    if (expected.rfind("INPUT", 0) == 0)
        expected.replace(0, 5, c.Input);
    EXPECT_EQ(test::FailureOf([&] { MakeItemList(c.Input, DGrade(), listName); }), expected);
    EXPECT_EQ(folder.Names(), before) << "a file was left behind or lost";
    EXPECT_EQ(contents(), contentsBefore);
}

const std::string kListIs = "Cannot create file \"List of items D-Grade.txt\". ";

const FailureCase kFailures[] = {
    {"missing_input", [] {}, "no-such-file.txt", "INPUT: File not found"},
    {"missing_input_folder", [] {}, "no-such-folder/itemdata.txt", "INPUT: File not found"},
    {"folder_as_input", [] { test::fs::create_directory("data"); }, "data",
     std::string("INPUT: ") + test::kInputIsAFolder},
    {"list_name_taken_by_a_folder",
     [] {
         test::fs::remove("List of items D-Grade.txt");
         test::fs::create_directory("List of items D-Grade.txt");
     },
     "itemdata.txt", kListIs + SystemReason(test::kNameIsAFolder)},
    {"list_is_the_input_by_another_name",
     [] {
         test::fs::remove("List of items D-Grade.txt");
#ifndef _WIN32
         test::fs::create_symlink("itemdata.txt", "List of items D-Grade.txt");
#else
         // A link there asks for privileges.
         test::fs::create_hard_link("itemdata.txt", "List of items D-Grade.txt");
#endif
     },
     "itemdata.txt", kListIs + "It is the item data file \"itemdata.txt\" itself"},
#ifndef _WIN32
    {"full_device_through_a_link",
     [] {
         test::fs::remove("List of items D-Grade.txt");
         test::fs::create_symlink("/dev/full", "List of items D-Grade.txt");
     },
     "itemdata.txt", kListIs + "It is a device, not a file; it is left as it is"},
    {"fifo_nobody_writes", [] { ASSERT_EQ(::mkfifo("pipe", 0600), 0); }, "pipe",
     "INPUT: It is a pipe (FIFO), not a file."},
    {"socket", [] {}, "socket", "INPUT: It is a socket, not a file."},
    {"endless_device", [] {}, "/dev/zero", "INPUT: It is a device, not a file."},
#else
    {"device", [] {}, "NUL", "INPUT: It is a device, not a file."},
    {"console", [] {}, "CON", "INPUT: It is a device, not a file."},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, Failures, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.What); });

TEST(WriteListFile, AMissingFolderIsNamedInTheMessage) {
    ScratchFolder folder;
    NameList list;
    list.Add("x");
    EXPECT_EQ(test::FailureOf([&] { WriteListFile("missing/List of items D-Grade.txt", list); }),
              "Cannot create file \"missing/List of items D-Grade.txt\". " +
                  SystemReason(test::kNoSuchFolder));
    EXPECT_TRUE(folder.Names().empty());
}

// Windows' old limit of 260 characters holds for neither the input nor the list.
TEST_F(Files, PathsOverTheOldWindowsLimitWork) {
    test::fs::path deep = test::fs::current_path();
    for (const char letter : {'a', 'b', 'c'})
        deep /= std::string(100, letter);
    ASSERT_GT(deep.native().size(), 300u);
    test::fs::create_directories(deep);
    const test::fs::path data = deep / "itemdata.txt";
    WriteFile(data, items);
    ASSERT_EQ(ReadFile(data), items);

    MakeItemList(data, DGrade(), deep / listName);
    EXPECT_EQ(ReadFile(deep / listName), "c\r\na\r\n");
    // Replaced, through a temporary file beside it.
    WriteListFile(deep / listName, NameList{});
    EXPECT_EQ(ReadFile(deep / listName), "");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{std::string(100, 'a'), "itemdata.txt"}));
    // The C++ library's listing takes no path this long on Windows: the test lists the
    // folder from within (the program never enters it).
    test::fs::current_path(deep);
    std::vector<std::string> there;
    for (const auto& entry : test::fs::directory_iterator("."))
        there.push_back(entry.path().filename().string());
    test::fs::current_path(folder.path());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{listName, "itemdata.txt"}));
}

#ifdef _WIN32
// Wine takes long plain paths, as Windows 10 does with its long-path setting on; older
// systems and the setting off need the \\?\ form, checked here.
TEST(SystemPath, LongPathsTakeTheirLongForm) {
    ScratchFolder folder;
    const std::wstring here = test::fs::current_path().wstring();
    const std::wstring longName(300, L'x');
    const struct {
        std::wstring Path, Expected;
    } cases[] = {
        {L"short.txt", L"short.txt"},
        {L"C:\\a\\short.txt", L"C:\\a\\short.txt"},
        {L"C:\\" + longName, L"\\\\?\\C:\\" + longName},
        {L"C:/d/" + longName, L"\\\\?\\C:\\d\\" + longName},
        {L"\\\\server\\share\\" + longName, L"\\\\?\\UNC\\server\\share\\" + longName},
        {L"\\\\?\\C:\\" + longName, L"\\\\?\\C:\\" + longName},
        {L"\\\\?\\UNC\\server\\share\\" + longName, L"\\\\?\\UNC\\server\\share\\" + longName},
        {L"\\\\.\\C:\\" + longName, L"\\\\.\\C:\\" + longName},
        // The same forms with forward slashes: made whole by Windows, not taken for the
        // network path that their leading \\ looks like.
        {L"//?/C:/" + longName, L"\\\\?\\C:\\" + longName},
        {L"//./C:/" + longName, L"\\\\.\\C:\\" + longName},
        {longName, L"\\\\?\\" + here + L"\\" + longName}, // relative: from the current folder
        {L"NUL", L"NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DisplayName(c.Path));
        EXPECT_EQ(SystemPath(c.Path), c.Expected);
    }

    // A current folder that Windows keeps in its \\?\ form (one entered by that name; Wine
    // keeps the plain form): a relative path comes out in that form already.
    const std::wstring current = L"\\\\?\\" + here;
    ASSERT_TRUE(::SetCurrentDirectoryW(current.c_str()));
    EXPECT_EQ(SystemPath(longName), current + L"\\" + longName);
    ::SetCurrentDirectoryW(here.c_str());
}
#endif

} // namespace
} // namespace sorvale
