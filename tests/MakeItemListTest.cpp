// Making a list file from an item data file: where it goes, what replaces what, and that a
// failure loses nothing.
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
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
    NameList buffer;
    const std::string listName = "List of items D-Grade.txt";
    const std::string items =
        "[a]\tcrystal_type=d\r\n[b]\tcrystal_type=c\r\n[c]\tcrystal_type=d\r\n";

    void SetUp() override { WriteFile("itemdata.txt", items); }
};

TEST_F(Files, MakeItemListWritesTheListInTheCurrentFolder) {
    NameList list;
    MakeItemList("itemdata.txt", DGrade(), list);
    EXPECT_EQ(list.Text(), "c\r\na\r\n");
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(ReadFile(listName), "c\r\na\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{listName, "itemdata.txt"}));
}

TEST_F(Files, AnOlderListIsReplacedEvenByAnEmptyOne) {
    WriteFile(listName, "old list that is longer than the new one\r\n");
    MakeItemList("itemdata.txt", DGrade(), buffer);
    EXPECT_EQ(ReadFile(listName), "c\r\na\r\n");
    WriteFile("itemdata.txt", "nothing here\r\n");
    MakeItemList("itemdata.txt", DGrade(), buffer);
    EXPECT_TRUE(test::fs::exists(listName));
    EXPECT_EQ(ReadFile(listName), "");
    MakeItemList("itemdata.txt", GradeTable[3], buffer);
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
    MakeItemList("itemdata.txt", DGrade(), buffer);
    MakeItemList("itemdata.txt", GradeTable[2], buffer);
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
    MakeItemList("itemdata.txt", DGrade(), buffer);
    EXPECT_TRUE(test::fs::is_symlink(listName));
    EXPECT_EQ(ReadFile("lists/real.txt"), "c\r\na\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{listName, "itemdata.txt", "lists"}));
}

TEST_F(Files, ADeviceIsWrittenToNotReplaced) {
    test::fs::create_symlink("/dev/null", listName);
    EXPECT_NO_THROW(MakeItemList("itemdata.txt", DGrade(), buffer));
    EXPECT_TRUE(test::fs::is_character_file("/dev/null"));
    EXPECT_TRUE(test::fs::is_symlink(listName));
}

#else
TEST_F(Files, AReadOnlyListIsNotReplacedAndTheMessageSaysWhy) {
    WriteFile(listName, "old list\r\n");
    test::fs::permissions(listName, test::fs::perms::owner_write, test::fs::perm_options::remove);
    EXPECT_EQ(test::FailureOf([&] { MakeItemList("itemdata.txt", DGrade(), buffer); }),
              "Cannot create file \"" + DisplayName(test::fs::current_path() / listName) + "\". " +
                  SystemReason(test::kAccessDenied));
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
    test::fs::current_path(place.parent_path());
    MakeItemList(place.filename(), DGrade(), buffer);
    EXPECT_EQ(ReadFile(listName), "c\r\na\r\n");
    NameList list;
    list.Add(reinterpret_cast<const char*>(u8"名前"));
    WriteListFile(test::fs::path(u8"Ünïcödé.txt"), list);
    EXPECT_EQ(ReadFile(test::fs::path(u8"Ünïcödé.txt")), "\xe5\x90\x8d\xe5\x89\x8d\r\n");
}
#endif

// Each failure: the message the user reads, and that nothing else changed.
struct FailureCase {
    const char* what;
    void (*arrange)();   // run in the scratch folder beside itemdata.txt
    const char* input;   // the item data path
    std::string message; // part of the message
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

class Failures : public Files, public testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, EndTheRunAndLoseNothing) {
    const auto& c = GetParam();
    WriteFile(listName, "old list\r\n");
    c.arrange();
    const auto before = folder.Names();
    buffer.Add("previous");
    const std::string failure = test::FailureOf([&] { MakeItemList(c.input, DGrade(), buffer); });
    EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
    // The list buffer keeps the old list when the input fails, and has the new one when
    // only the writing failed.
    const bool writing = c.message.find("List of items") != std::string::npos;
    EXPECT_EQ(buffer.Text(), writing ? "c\r\na\r\n" : "previous\r\n");
    if (writing) {
        EXPECT_NE(failure.find("\"" + DisplayName(test::fs::current_path() / listName) + "\""),
                  std::string::npos)
            << "the list is named by its full path: " << failure;
    }
    EXPECT_EQ(folder.Names(), before) << "a file was left behind or lost";
    if (test::fs::is_regular_file(listName)) {
        EXPECT_EQ(ReadFile(listName), "old list\r\n");
    }
#ifndef _WIN32
    EXPECT_TRUE(test::fs::is_character_file("/dev/full"));
#endif
}

const FailureCase kFailures[] = {
    {"missing_input", [] {}, "no-such-file.txt", "File not found"},
    {"missing_input_folder", [] {}, "no-such-folder/itemdata.txt", "File not found"},
    {"folder_as_input", [] { test::fs::create_directory("data"); }, "data", "Is a directory"},
    {"list_name_taken_by_a_folder",
     [] {
         test::fs::remove("List of items D-Grade.txt");
         test::fs::create_directory("List of items D-Grade.txt");
     },
     "itemdata.txt", "List of items D-Grade.txt\". " + SystemReason(test::kNameIsAFolder)}
#ifndef _WIN32
    ,
    {"full_device_through_a_link",
     [] {
         test::fs::remove("List of items D-Grade.txt");
         test::fs::create_symlink("/dev/full", "List of items D-Grade.txt");
     },
     "itemdata.txt", "List of items D-Grade.txt\". No space left on device"},
    {"fifo_as_input", [] { ASSERT_EQ(::mkfifo("pipe", 0600), 0); }, "pipe", "Not a regular file"}
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, Failures, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(WriteListFile, AMissingFolderIsNamedInTheMessage) {
    ScratchFolder folder;
    NameList list;
    list.Add("x");
    EXPECT_EQ(test::FailureOf([&] { WriteListFile("missing/List of items D-Grade.txt", list); }),
              "Cannot create file \"missing/List of items D-Grade.txt\". " +
                  SystemReason(test::kNoSuchFolder));
    EXPECT_TRUE(folder.Names().empty());
}

// Where the desktop program puts a list: the chosen file's folder is made current.
TEST_F(Files, EnteringTheFoldersOfFilesInTurnPutsEachListBesideItsFile) {
    const test::fs::path start = test::fs::current_path();
    for (const char* name : {"one", "two"}) {
        test::fs::create_directory(name);
        WriteFile(test::fs::path(name) / "itemdata.txt",
                  "[" + std::string(name) + "]\tcrystal_type=d\n");
    }
    for (const char* name : {"one", "two"}) {
        const test::fs::path data = start / name / "itemdata.txt";
        EnterFolderOf(data);
        EXPECT_EQ(test::fs::current_path(), start / name);
        MakeItemList(data, DGrade(), buffer);
        EXPECT_EQ(ReadFile(start / name / listName), std::string(name) + "\r\n");
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"itemdata.txt", "one", "two"}));
    EnterFolderOf("itemdata.txt"); // a bare name: stays where it is
    EXPECT_EQ(test::fs::current_path(), start / "two");
}

// Windows' old limit of 260 characters holds for none of the input, the list and the
// current folder.
TEST_F(Files, PathsOverTheOldWindowsLimitWork) {
    test::fs::path deep = test::fs::current_path();
    for (const char letter : {'a', 'b', 'c'})
        deep /= std::string(100, letter);
    ASSERT_GT(deep.native().size(), 300u);
    test::fs::create_directories(deep);
    const test::fs::path data = deep / "itemdata.txt";
    WriteFile(data, items);
    ASSERT_EQ(ReadFile(data), items);

    EnterFolderOf(data);
    EXPECT_EQ(CurrentFolder(), deep); // the C++ library's own call garbles it on Windows
    MakeItemList(data, DGrade(), buffer);
    EXPECT_EQ(ReadFile(deep / listName), "c\r\na\r\n");
    // Replaced, through a temporary file beside it.
    WriteListFile(deep / listName, NameList{});
    EXPECT_EQ(ReadFile(deep / listName), "");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{std::string(100, 'a'), "itemdata.txt"}));
    std::vector<std::string> there;
    for (const auto& entry : test::fs::directory_iterator(deep))
        there.push_back(entry.path().filename().string());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{listName, "itemdata.txt"}));
}

#ifdef _WIN32
// Wine takes long plain paths, as Windows 10 does with its long-path setting on; older
// systems and the setting off need the \\?\ form, checked here.
TEST(SystemPath, LongPathsTakeTheirLongForm) {
    ScratchFolder folder;
    const std::wstring here = CurrentFolder().wstring();
    const std::wstring longName(300, L'x');
    const struct {
        std::wstring path, expected;
    } cases[] = {
        {L"short.txt", L"short.txt"},
        {L"C:\\a\\short.txt", L"C:\\a\\short.txt"},
        {L"C:\\" + longName, L"\\\\?\\C:\\" + longName},
        {L"C:/d/" + longName, L"\\\\?\\C:\\d\\" + longName},
        {L"\\\\server\\share\\" + longName, L"\\\\?\\UNC\\server\\share\\" + longName},
        {L"\\\\?\\C:\\" + longName, L"\\\\?\\C:\\" + longName},
        {longName, L"\\\\?\\" + here + L"\\" + longName}, // relative: from the current folder
        {L"NUL", L"NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DisplayName(c.path));
        EXPECT_EQ(SystemPath(c.path), c.expected);
    }
}
#endif

TEST_F(Files, AFolderThatCannotBeEnteredIsNamedAndNothingMoves) {
    const test::fs::path start = test::fs::current_path();
    const struct {
        test::fs::path folder;
        int error;
    } cases[] = {
        {start / "removed", test::kNoFolderToEnter},
        {start / "itemdata.txt", test::kNotAFolder}, // a file where the folder should be
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        EXPECT_EQ(test::FailureOf([&] { EnterFolderOf(c.folder / "itemdata.txt"); }),
                  "Cannot make \"" + DisplayName(c.folder) + "\" the current folder. " +
                      SystemReason(c.error));
        EXPECT_EQ(test::fs::current_path(), start);
    }
}

} // namespace
} // namespace sorvale
