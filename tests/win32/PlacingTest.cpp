// How a list written on Windows takes its name: by ReplaceFileW over the old list, by a
// move that takes only a free name for a new one, and what is done where Windows goes
// half way. The calls are Windows' own unless a case stands in for one, or does what
// another program could do at the moment just before one.
#include "../TestSupport.h"
#include "ItemList.h"
#include "OutputFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace sorvale {
namespace {

using test::ReadFile;
using test::WriteFile;

const std::string kList = "List of items D-Grade.txt";

// Windows' calls, each but where a case gives its own; records which were made.
class Calls : public PlacingCalls {
public:
    // Instead of ReplaceFileW, where set.
    std::function<unsigned long(const std::wstring& replaced)> replace;
    // Just before each move, where set: as another program could do then.
    std::function<void()> beforeMove;
    mutable std::vector<std::string> made;

    unsigned long Replace(const std::wstring& replaced,
                          const std::wstring& replacement) const override {
        made.push_back("replace");
        return replace ? replace(replaced) : PlacingCalls::Replace(replaced, replacement);
    }
    unsigned long Move(const std::wstring& from, const std::wstring& to,
                       bool overwrite) const override {
        made.push_back(overwrite ? "move over" : "move");
        if (beforeMove)
            beforeMove();
        return PlacingCalls::Move(from, to, overwrite);
    }
};

// Another program's file at the list's name.
void Plant() {
    WriteFile(kList, "theirs\r\n");
}

struct Case {
    const char* Name;
    bool OldList; // "old\r\n" at the list's name when the run looks
    std::function<unsigned long(const std::wstring& replaced)> Replace;
    std::function<void()> BeforeMove;
    std::vector<std::string> Made; // the calls, in order
    std::string Error;             // what Commit says; empty for nothing
    std::string AtName;            // what the list's name holds afterwards
    // Every file in the folder afterwards but the list's, with its content; the new list
    // kept under its temporary name is "temporary".
    std::vector<std::pair<std::string, std::string>> Others;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.Name;
}

const std::string kReplacedMeanwhile = make_error_code(OutputError::kReplacedMeanwhile).message();

// ReplaceFileW that took the old list away and could not give the new one its name: it
// removed the old one (1176) or put it under another name (1177).
unsigned long RemovedOld(const std::wstring& replaced) {
    ::DeleteFileW(replaced.c_str());
    return ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}
unsigned long PutOldAside(const std::wstring& replaced) {
    ::MoveFileW(replaced.c_str(), L"aside.txt");
    return ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
}
// The old list went before the replace.
unsigned long OldGone(const std::wstring& replaced) {
    ::DeleteFileW(replaced.c_str());
    return ERROR_FILE_NOT_FOUND;
}
// A volume that cannot replace a file (FAT, some shares).
unsigned long CannotReplace(const std::wstring&) {
    return ERROR_NOT_SUPPORTED;
}

// clang-format off
const Case kCases[] = {
    {"old_list_replaced", true, {}, {}, {"replace"}, "", "new\r\n", {}},
    {"new_list_takes_a_free_name", false, {}, {}, {"move"}, "", "new\r\n", {}},
    // Windows half way: the new list is the only one left, and takes the name.
    {"replace_removed_the_old_list", true, RemovedOld, {}, {"replace", "move"}, "", "new\r\n", {}},
    {"replace_put_the_old_list_aside", true, PutOldAside, {}, {"replace", "move"}, "", "new\r\n",
     {{"aside.txt", "old\r\n"}}},
    // ... and where even that name is taken, the new list stays under its temporary name.
    {"replace_removed_the_old_list_then_the_name_was_taken", true, RemovedOld, Plant,
     {"replace", "move"}, SystemReason(ERROR_UNABLE_TO_MOVE_REPLACEMENT), "theirs\r\n",
     {{"temporary", "new\r\n"}}},
    {"replace_put_the_old_list_aside_then_the_name_was_taken", true, PutOldAside, Plant,
     {"replace", "move"}, SystemReason(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), "theirs\r\n",
     {{"aside.txt", "old\r\n"}, {"temporary", "new\r\n"}}},
    // A name that another file took since the look is left to it.
    {"name_taken_after_the_look", false, {}, Plant, {"move"}, kReplacedMeanwhile, "theirs\r\n", {}},
    {"old_list_gone_then_its_name_taken", true, OldGone, Plant, {"replace", "move"},
     kReplacedMeanwhile, "theirs\r\n", {}},
    {"old_list_gone_before_the_replace", true, OldGone, {}, {"replace", "move"}, "", "new\r\n", {}},
    // Where the volume cannot replace, the list is moved over the old one.
    {"volume_that_cannot_replace", true, CannotReplace, {}, {"replace", "move over"}, "", "new\r\n",
     {}},
};
// clang-format on

class Placing : public testing::TestWithParam<Case> {
protected:
    test::ScratchFolder folder;
};

TEST_P(Placing, TheListTakesItsNameAndNothingIsLost) {
    const Case& c = GetParam();
    if (c.OldList)
        WriteFile(kList, "old\r\n");
    Calls calls;
    calls.replace = c.Replace;
    calls.beforeMove = c.BeforeMove;
    std::error_code error;
    {
        OutputFile file(calls);
        ASSERT_FALSE(file.Locate(folder.path() / kList));
        ASSERT_FALSE(file.CreateTemporary());
        ASSERT_FALSE(file.Write("new\r\n"));
        ASSERT_FALSE(file.Sync());
        error = file.Commit();
    }
    EXPECT_EQ(calls.made, c.Made);
    EXPECT_EQ(error ? (error.category() == std::system_category() ? SystemReason(error.value())
                                                                  : error.message())
                    : "",
              c.Error);
    EXPECT_EQ(ReadFile(kList), c.AtName);
    std::vector<std::pair<std::string, std::string>> others;
    for (const std::string& name : folder.Names()) {
        if (name != kList)
            others.emplace_back(name.starts_with(".sorvale-") ? "temporary" : name, ReadFile(name));
    }
    std::sort(others.begin(), others.end());
    EXPECT_EQ(others, c.Others);
}

INSTANTIATE_TEST_SUITE_P(Cases, Placing, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The run says so in its words, and the file that took the name is left as it is.
TEST(Placing, ARunWhoseNewListsNameIsTakenSaysSo) {
    test::ScratchFolder folder;
    test::ListFileSeams seams;
    seams.OnLocated = Plant;
    std::string failure = "no failure";
    try {
        NameList list;
        list.Add("new");
        seams.Write(kList, list);
    } catch (const ItemListError& e) {
        failure = e.what();
    }
    EXPECT_EQ(failure, "Cannot create file \"" + kList + "\". " + kReplacedMeanwhile);
    EXPECT_EQ(ReadFile(kList), "theirs\r\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{kList});
}

} // namespace
} // namespace sorvale
