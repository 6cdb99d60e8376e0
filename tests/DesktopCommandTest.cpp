// What Make List does on both front ends: which grade, where the list goes, and what the
// user is told.
#include "DesktopCommand.h"
#include "DesignedWindows.h"
#include "HeldRun.h"
#include "Notices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace sorvale::desktop {
namespace {

using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;
namespace fs = std::filesystem;

// For Buttons: no button checked.
constexpr std::size_t kNoneChecked = GradeTable.size();

// The buttons as the main window shows them at start, with `checked` checked instead of
// D-Grade (none when it is kNoneChecked), and `caption` on it when given.
std::vector<GradeButton> Buttons(std::size_t checked = kDefaultGrade, std::string caption = {}) {
    std::vector<GradeButton> buttons;
    for (std::size_t i = 0; i < GradeTable.size(); ++i)
        buttons.push_back({GradeTable[i].Caption, i == checked, i != kNoGrade});
    if (checked < buttons.size() && !caption.empty())
        buttons[checked].Caption = caption;
    return buttons;
}

struct MakeListCase {
    const char* What;
    std::function<void()> Arrange; // in a scratch folder
    const char* Chosen;            // the chosen file, as the dialog gives it; "" for none
    std::vector<GradeButton> Buttons;
    MakeListResult::Outcome Outcome;
    const char* List;    // where the list must be, from the scratch folder
    std::size_t Items;   // in it
    std::string Failure; // the start of the message, when it fails
};

void PrintTo(const MakeListCase& c, std::ostream* os) {
    *os << c.What;
}

const std::string kData =
    "[one]\tcrystal_type=d\r\n[two]\tcrystal_type=s\r\n[three] crystal_type=d";

class MakeListRuns : public testing::TestWithParam<MakeListCase> {
protected:
    ScratchFolder folder;
};

TEST_P(MakeListRuns, WritesTheListBesideTheChosenFile) {
    const MakeListCase& c = GetParam();
    for (const char* sub : {"data", "two words"}) {
        fs::create_directory(sub);
        WriteFile(fs::path(sub) / "items.txt", kData);
    }
    c.Arrange();
    const auto before = folder.Names();
    // The current folder is not where the list goes: the command must not need it.
    const fs::path start = fs::current_path();
    const fs::path chosen = c.Chosen[0] == '\0' ? fs::path() : start / c.Chosen;
    fs::create_directory("elsewhere");
    fs::current_path("elsewhere");
    MakeListResult made;
    const std::string failure = test::FailureOf([&] { made = MakeListCommand(chosen, c.Buttons); });
    fs::current_path(start);
    fs::remove("elsewhere");
    EXPECT_EQ(failure, "no failure") << "failures come back as what to show";

    if (!c.Failure.empty()) {
        EXPECT_EQ(made.Result, MakeListResult::Outcome::Failed);
        EXPECT_EQ(made.Shown.What, Notice::Kind::Error);
        // A file that cannot be read is named by its full path.
        std::string expected = c.Failure;
        if (expected.rfind("FILE", 0) == 0)
            expected.replace(0, 4, DisplayName(start / c.Chosen));
        EXPECT_EQ(made.Shown.Text.substr(0, expected.size()), expected) << made.Shown.Text;
        EXPECT_TRUE(made.Status.Empty());
        EXPECT_EQ(folder.Names(), before);
        return;
    }
    EXPECT_EQ(made.Result, c.Outcome);
    // What the window then says in a box: only a missing file is told, in the program's
    // words.
    const bool noFile = c.Outcome == MakeListResult::Outcome::NoFileChosen;
    EXPECT_EQ(made.Shown.What, noFile ? Notice::Kind::Message : Notice::Kind::Nothing);
    EXPECT_EQ(made.Shown.Text, noFile ? "Select the file" : "");
    if (c.Outcome != MakeListResult::Outcome::Written) {
        EXPECT_TRUE(made.Status.Empty());
        EXPECT_EQ(folder.Names(), before) << "nothing is written";
        return;
    }
    EXPECT_EQ(made.ListFile, start / c.List);
    EXPECT_EQ(made.Items, c.Items);
    // The line under the controls links the list by its name.
    EXPECT_EQ(made.Status.Link, fs::path(c.List).filename().string());
    const std::string key =
        GradeTable[static_cast<std::size_t>(std::find_if(c.Buttons.begin(), c.Buttons.end(),
                                                         [](auto& b) { return b.Checked; }) -
                                            c.Buttons.begin())]
            .Key;
    EXPECT_EQ(ReadFile(start / c.List), test::ModelList(kData, key));
}

const auto nothing = [] {};

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeListRuns,
    testing::Values(
        MakeListCase{"d_grade", nothing, "data/items.txt", Buttons(), MakeListResult::Outcome::Written,
                     "data/List of items D-Grade.txt", 2, ""},
        MakeListCase{"s_grade", nothing, "data/items.txt", Buttons(5), MakeListResult::Outcome::Written,
                     "data/List of items S-Grade.txt", 1, ""},
        MakeListCase{"caption_as_shown", nothing, "data/items.txt", Buttons(3, "Blue"),
                     MakeListResult::Outcome::Written, "data/List of items Blue.txt", 0, ""},
        MakeListCase{"folder_with_a_space", nothing, "two words/items.txt", Buttons(),
                     MakeListResult::Outcome::Written, "two words/List of items D-Grade.txt", 2, ""},
        MakeListCase{"an_older_list_is_replaced",
                     [] { WriteFile("data/List of items D-Grade.txt", "old list\r\n"); },
                     "data/items.txt", Buttons(), MakeListResult::Outcome::Written,
                     "data/List of items D-Grade.txt", 2, ""},
        MakeListCase{"no_file_chosen", nothing, "", Buttons(), MakeListResult::Outcome::NoFileChosen, "",
                     0, ""},
        MakeListCase{"no_grade_checked", nothing, "data/items.txt", Buttons(kNoneChecked),
                     MakeListResult::Outcome::NoGrade, "", 0, ""},
        MakeListCase{"missing_file",
                     nothing,
                     "data/missing.txt",
                     Buttons(),
                     {},
                     "",
                     0,
                     "FILE: File not found"}),
    [](const auto& info) { return std::string(info.param.What); });

// A failure names the list by its full path, wherever the program was started; one of
// writing the list says what to do then. A file that cannot be read does not.
TEST(MakeListCommandMessages, NameTheListInFull) {
    ScratchFolder folder;
    fs::create_directory("data");
    WriteFile("data/items.txt", kData);
    fs::create_directory("data/List of items D-Grade.txt");
    fs::current_path("data");
    const MakeListResult made = MakeListCommand("items.txt", Buttons());
    const std::string& failure = made.Shown.Text;
    EXPECT_EQ(made.Result, MakeListResult::Outcome::Failed);
    EXPECT_EQ(failure.rfind("Cannot create file \"" +
                                DisplayName(folder.path() / "data" / "List of items D-Grade.txt") +
                                "\".",
                            0),
              0u)
        << failure;
    EXPECT_TRUE(failure.ends_with("\n\n" + std::string(kListNotWrittenAdvice))) << failure;
    EXPECT_EQ(MakeListCommand("missing.txt", Buttons()).Shown.Text.find(kListNotWrittenAdvice),
              std::string::npos);
}

// Once a list is written, the line under the controls says how many items it holds, and
// where.
TEST(MakeListCommandMessages, SayHowManyItemsAreInTheList) {
    ScratchFolder folder;
    WriteFile("items.txt", kData);
    const struct {
        std::size_t Grade;
        const char* Text;
    } cases[] = {
        {kDefaultGrade, "2 items in \"List of items D-Grade.txt\""},
        {5, "1 item in \"List of items S-Grade.txt\""},
        {3, "0 items in \"List of items B-Grade.txt\""},
    };
    for (const auto& c : cases) {
        const MakeListResult made = MakeListCommand("items.txt", Buttons(c.Grade));
        EXPECT_EQ(made.Status.Text(), c.Text);
        EXPECT_EQ(made.Status.Link, made.ListFile.filename().string())
            << "the link is the list's name, between the quotes";
        EXPECT_EQ(made.Status.After, "\"");
    }
}

// A stop asked for during the run (a Cancel pressed while the window repaints, or the
// window closed) ends it at once: nothing is written, the old list stays byte for byte,
// and no temporary file is left beside it.
TEST(MakeListCommandCancel, LeavesTheOldListAsItWas) {
    ScratchFolder folder;
    // Long enough for several progress calls.
    std::string data;
    while (data.size() < 4 * kProgressStep)
        data += "[item " + std::to_string(data.size()) + "]\tcrystal_type=d\r\n";
    WriteFile("items.txt", data);
    const std::string old = "old list\r\n";
    for (const int stopAt : {0, 1, 3}) {
        SCOPED_TRACE("stopped at progress call " + std::to_string(stopAt));
        WriteFile("List of items D-Grade.txt", old);
        const auto before = folder.Names();
        std::stop_source stop;
        if (stopAt == 0)
            stop.request_stop(); // before the run starts
        test::HeldRun held;
        held.OnReading = [&](int call) {
            if (call == stopAt)
                stop.request_stop();
        };
        const MakeListResult made = MakeListCommand("items.txt", Buttons(), &held, stop.get_token());
        const int calls = held.ReadingCalls;
        EXPECT_EQ(made.Result, MakeListResult::Outcome::Cancelled);
        EXPECT_EQ(made.Shown.What, Notice::Kind::Nothing);
        EXPECT_TRUE(made.Status.Empty());
        EXPECT_EQ(ReadFile("List of items D-Grade.txt"), old);
        EXPECT_EQ(folder.Names(), before);
        if (stopAt > 0) {
            EXPECT_EQ(calls, stopAt) << "the run went on after the stop";
        }
    }
}

#ifdef _WIN32
// A list held open by another program for a moment (a virus scanner, a sync client) is
// waited for, and the window is called to repaint itself meanwhile: here the call lets go
// of the list, as the other program would.
TEST(MakeListCommandWaits, ForAnotherProgramToLetGoOfTheOldListAndSaysSoMeanwhile) {
    ScratchFolder folder;
    WriteFile("items.txt", kData);
    WriteFile("List of items D-Grade.txt", "old\r\n");
    static HANDLE held;
    held = ::CreateFileW(L"List of items D-Grade.txt", GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    test::HeldRun progress;
    // The first call is as the write starts; the next ones while it waits.
    progress.OnWriting = [](int call) {
        if (call == 2)
            ::CloseHandle(held);
    };
    const MakeListResult made = MakeListCommand("items.txt", Buttons(), &progress);
    const int calls = progress.WritingCalls - 1;
    if (calls <= 0)
        ::CloseHandle(held);
    EXPECT_EQ(made.Shown.Text, "");
    EXPECT_EQ(made.Result, MakeListResult::Outcome::Written);
    EXPECT_GE(calls, 1) << "the window was not called while the list waited";
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), test::ModelList(kData, "crystal_type=d"));
}

// A Cancel while the list waits for another program ends the wait: the old list stays.
TEST(MakeListCommandWaits, EndsOnCancel) {
    ScratchFolder folder;
    WriteFile("items.txt", kData);
    WriteFile("List of items D-Grade.txt", "old\r\n");
    const auto before = folder.Names();
    const HANDLE held = ::CreateFileW(L"List of items D-Grade.txt", GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::stop_source stop;
    test::HeldRun progress;
    progress.OnWriting = [&](int call) {
        if (call == 2) // waiting
            stop.request_stop();
    };
    const MakeListResult made = MakeListCommand("items.txt", Buttons(), &progress, stop.get_token());
    const int calls = progress.WritingCalls - 1;
    ::CloseHandle(held);
    EXPECT_EQ(made.Result, MakeListResult::Outcome::Cancelled);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "old\r\n");
    auto names = folder.Names();
    // Wine's ReplaceFileW, failing on the held list, leaves a backup of its own
    // ("rfXXXX.tmp") that Windows' does not make; ours must be gone all the same.
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
        std::erase_if(names, [](const std::string& name) {
            return name.rfind("rf", 0) == 0 && name.ends_with(".tmp");
        });
    EXPECT_EQ(names, before);
}
#endif

// The arrow keys among the grades, the same on both front ends: in screen order, skipping
// the disabled "No-Grade", round from either end to the other; where no other grade is
// enabled, the check stays.
TEST(GradeAfter, MovesToTheNextEnabledGrade) {
    const auto buttons = Buttons();
    for (const auto& row : test::kArrowKeyRows) {
        const int step = row.Key == test::Arrow::Up || row.Key == test::Arrow::Left ? -1 : 1;
        SCOPED_TRACE(std::to_string(row.Before) + " by " + std::to_string(step));
        const auto to = GradeAfter(buttons, static_cast<std::size_t>(row.Before), step);
        EXPECT_EQ(to, static_cast<std::size_t>(row.After));
    }
    auto alone = buttons;
    for (std::size_t i = 0; i < alone.size(); ++i)
        alone[i].Enabled = i == 3;
    for (const int step : {1, -1})
        EXPECT_FALSE(GradeAfter(alone, 3, step).has_value()) << "the only enabled grade";
    EXPECT_FALSE(GradeAfter(buttons, 1, 2).has_value()) << "a step of one only";
}

TEST(SelectedGrade, IsTheFirstCheckedWithItsCaptionAsShown) {
    auto buttons = Buttons(4, "Gold");
    buttons[5].Checked = true; // two checked: the first in the table's order counts
    const auto grade = SelectedGrade(buttons);
    ASSERT_TRUE(grade.has_value());
    EXPECT_EQ(grade->Caption, "Gold");
    EXPECT_EQ(grade->Key, GradeTable[4].Key);
    EXPECT_FALSE(SelectedGrade(Buttons(kNoneChecked)).has_value());
}

// The program's command line: a file to preselect, or only a text to show.
TEST(ParseStartArguments, TakesOneFileOrSaysWhatIsWrong) {
    using Kind = StartRequest::Kind;
    const struct {
        std::vector<fs::path> Arguments;
        Kind What;
        std::string Text; // how the text starts
    } cases[] = {
        {{}, Kind::Start, ""},
        {{"items.txt"}, Kind::Start, ""},
        {{"--", "-items.txt"}, Kind::Start, ""},
        {{"--help"}, Kind::Help, "Usage: sorvale [ITEMDATA]\n"},
        {{"-h", "--bogus"}, Kind::Help, "Usage: sorvale [ITEMDATA]\n"},
        // Options that are not the program's may be the toolkit's, which only it knows.
        {{"--bogus", "-geometry", "10x10", "--help"}, Kind::Help, "Usage: sorvale [ITEMDATA]\n"},
        {{"-x", "-v"}, Kind::Version, "sorvale 1.2.3\n"},
        {{"--", "--help"}, Kind::Start, ""},
        {{"--bogus", "-x"},
         Kind::UsageError,
         "sorvale: unrecognized option '--bogus'\nTry 'sorvale --help' for more information.\n"},
#ifdef _WIN32
        // As Windows' own programs take it; elsewhere a path.
        {{"/?"}, Kind::Help, "Usage: sorvale [ITEMDATA]\n"},
        {{"items.txt", "/?"}, Kind::Help, "Usage: sorvale [ITEMDATA]\n"},
        {{"--", "/?"}, Kind::Start, ""},
#else
        {{"/?"}, Kind::Start, ""},
#endif
        {{"--version"}, Kind::Version, "sorvale 1.2.3\n"},
        {{"-v"}, Kind::Version, "sorvale 1.2.3\n"},
        {{"--bogus"},
         Kind::UsageError,
         "sorvale: unrecognized option '--bogus'\nTry 'sorvale --help' for more information.\n"},
        {{"-x", "items.txt"},
         Kind::UsageError,
         "sorvale: invalid option -- 'x'\nTry 'sorvale --help' for more information.\n"},
        {{"a.txt", "b.txt"}, Kind::UsageError, "sorvale: only one item data file can be given\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments.size()) + " arguments, first: " +
                     (c.Arguments.empty() ? "" : DisplayName(c.Arguments.front())));
        const StartRequest request = ParseStartArguments(c.Arguments, "sorvale", "1.2.3");
        EXPECT_EQ(request.What, c.What);
        EXPECT_EQ(request.Text.substr(0, c.Text.size()), c.Text);
        if (c.What == Kind::Start && !c.Arguments.empty()) {
            // Made absolute at once, so that nothing later depends on the current folder.
            EXPECT_EQ(request.File, fs::absolute(c.Arguments.back()));
        } else {
            EXPECT_TRUE(request.File.empty());
        }
    }
}

// A file saved as Notepad's "Unicode" (UTF-16LE, with its mark and CR LF) gives its list in
// UTF-16LE, mark first, and the window has nothing to warn of.
TEST(MakeListCommand, ReadsUtf16AndWritesTheListInIt) {
    ScratchFolder folder;
    const auto utf16le = [](std::u16string_view text) {
        std::string bytes;
        for (const char16_t unit : text)
            bytes += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        return bytes;
    };
    WriteFile("wide.txt", "\xff\xfe" + utf16le(u"[sword]\tcrystal_type=d\r\n"
                                               u"[axe]\tcrystal_type=c\r\n"
                                               u"[\u00e9p\u00e9e \U0001F5E1]\tcrystal_type=d\r\n"));
    const MakeListResult made = MakeListCommand("wide.txt", Buttons());
    EXPECT_EQ(made.Result, MakeListResult::Outcome::Written);
    EXPECT_EQ(made.Items, 2u);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"),
              "\xff\xfe" + utf16le(u"\u00e9p\u00e9e \U0001F5E1\r\nsword\r\n"));
    EXPECT_EQ(made.Shown.What, Notice::Kind::Nothing);
    EXPECT_EQ(made.Shown.Text, "");
}

// Wide text that cannot be read (UTF-32 without a byte order mark) gives an empty list,
// written all the same, and a warning that names the file and says why.
TEST(MakeListCommandMessages, WarnOfWideText) {
    ScratchFolder folder;
    std::string utf32;
    for (const char c : std::string("[sword]\tcrystal_type=d\r\n"))
        utf32 += std::string{c, '\0', '\0', '\0'};
    WriteFile("wide.txt", utf32);
    WriteFile("narrow.txt", "[sword]\tcrystal_type=c\r\n");
    const MakeListResult wide = MakeListCommand("wide.txt", Buttons());
    EXPECT_EQ(wide.Result, MakeListResult::Outcome::Written);
    EXPECT_EQ(ReadFile("List of items D-Grade.txt"), "");
    EXPECT_EQ(wide.Shown.What, Notice::Kind::Warning);
    EXPECT_EQ(wide.Shown.Text,
              DisplayName(folder.path() / "wide.txt") +
                  " looks like 32-bit (UTF-32) text without a byte order mark, in which no item "
                  "can be found. Save it with a byte order mark, as Unicode (UTF-16) or as 8-bit "
                  "(ANSI) text, and make the list again.");
    // An empty list from 8-bit text is no reason to warn.
    const MakeListResult narrow = MakeListCommand("narrow.txt", Buttons());
    EXPECT_EQ(narrow.Shown.What, Notice::Kind::Nothing);
    EXPECT_EQ(narrow.Shown.Text, "");
}

} // namespace
} // namespace sorvale::desktop
