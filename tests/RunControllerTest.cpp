// The run's controller, as both front ends use it, without a display: what each event means
// in each state, what the window shows then, and what the status line says after each
// outcome and during a run.
#include "RunController.h"
#include "HeldRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sorvale::desktop {
namespace {

using test::HeldRun;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;
namespace fs = std::filesystem;

constexpr const char* kList = "List of items D-Grade.txt";
const std::string kOldList = "old list, kept\r\n\xe9\r\n";

std::vector<GradeButton> Buttons() {
    std::vector<GradeButton> buttons;
    for (std::size_t i = 0; i < GradeTable.size(); ++i)
        buttons.push_back({GradeTable[i].Caption, i == kDefaultGrade, i != kNoGrade});
    return buttons;
}

// A window that only keeps what it is shown, and counts how often it is served.
class PaintedWindow final : public RunWindow {
public:
    void Show(const RunView& view) override { shown.push_back(view); }
    void Serve() override { ++served; }
    std::vector<RunView> shown;
    int served = 0;
};

const char* Name(RunState state) {
    constexpr const char* names[] = {"Ready", "Running", "Stopping", "Closing"};
    return names[static_cast<int>(state)];
}

const char* Name(WindowEvent event) {
    constexpr const char* names[] = {"MakeList", "Escape", "Close", "EndSession", "Quit",
                                     "Choose",   "Change", "Drop",  "About"};
    return names[static_cast<int>(event)];
}

struct Row {
    RunState State;
    WindowEvent Event;
    Response Reply;
    RunState Next;
    // Once the run has ended (rows in a run): what came of it and what the window then does.
    MakeListResult::Outcome Outcome = MakeListResult::Outcome::Written;
    bool Closes = false;
    std::optional<int> Quits = std::nullopt;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << Name(row.State) << " + " << Name(row.Event);
}

using R = Response;
using S = RunState;
using E = WindowEvent;
constexpr auto kWritten = MakeListResult::Outcome::Written;
constexpr auto kStopped = MakeListResult::Outcome::Cancelled;
constexpr int kQuitStatus = 7;

const Row kRows[] = {
    // No run: everything acts but Esc, which has nothing to stop.
    {S::Ready, E::MakeList, R::Go, S::Ready},
    {S::Ready, E::Escape, R::Ignore, S::Ready},
    {S::Ready, E::Close, R::Go, S::Ready},
    {S::Ready, E::EndSession, R::Go, S::Ready},
    {S::Ready, E::Quit, R::Go, S::Ready},
    {S::Ready, E::Choose, R::Go, S::Ready},
    {S::Ready, E::Change, R::Go, S::Ready},
    {S::Ready, E::Drop, R::Go, S::Ready},
    {S::Ready, E::About, R::Go, S::Ready},
    // A run: the button (Cancel) and Esc stop it; a close of any kind stops it and closes
    // after; nothing else acts, and the run goes on to write the list.
    {S::Running, E::MakeList, R::Stop, S::Stopping, kStopped},
    {S::Running, E::Escape, R::Stop, S::Stopping, kStopped},
    {S::Running, E::Close, R::Stop, S::Closing, kStopped, true},
    {S::Running, E::EndSession, R::Stop, S::Closing, kStopped, true},
    {S::Running, E::Quit, R::Stop, S::Closing, kStopped, true, kQuitStatus},
    {S::Running, E::Choose, R::Ignore, S::Running, kWritten},
    {S::Running, E::Change, R::Ignore, S::Running, kWritten},
    {S::Running, E::Drop, R::Ignore, S::Running, kWritten},
    {S::Running, E::About, R::Ignore, S::Running, kWritten},
    // Stopping: a second Cancel changes nothing; a close still closes after.
    {S::Stopping, E::MakeList, R::Stop, S::Stopping, kStopped},
    {S::Stopping, E::Escape, R::Stop, S::Stopping, kStopped},
    {S::Stopping, E::Close, R::Stop, S::Closing, kStopped, true},
    {S::Stopping, E::EndSession, R::Stop, S::Closing, kStopped, true},
    {S::Stopping, E::Quit, R::Stop, S::Closing, kStopped, true, kQuitStatus},
    {S::Stopping, E::Choose, R::Ignore, S::Stopping, kStopped},
    {S::Stopping, E::Change, R::Ignore, S::Stopping, kStopped},
    {S::Stopping, E::Drop, R::Ignore, S::Stopping, kStopped},
    {S::Stopping, E::About, R::Ignore, S::Stopping, kStopped},
    // Closing: nothing takes the close back; a quit on top of it ends the loop as asked.
    {S::Closing, E::MakeList, R::Stop, S::Closing, kStopped, true},
    {S::Closing, E::Escape, R::Stop, S::Closing, kStopped, true},
    {S::Closing, E::Close, R::Stop, S::Closing, kStopped, true},
    {S::Closing, E::EndSession, R::Stop, S::Closing, kStopped, true},
    {S::Closing, E::Quit, R::Stop, S::Closing, kStopped, true, kQuitStatus},
    {S::Closing, E::Choose, R::Ignore, S::Closing, kStopped, true},
    {S::Closing, E::Change, R::Ignore, S::Closing, kStopped, true},
    {S::Closing, E::Drop, R::Ignore, S::Closing, kStopped, true},
    {S::Closing, E::About, R::Ignore, S::Closing, kStopped, true},
};

// What the window shows in each state: busy, Cancel and nothing else, during a run.
void ExpectShownFor(RunState state, const RunView& view) {
    const bool ready = state == RunState::Ready;
    EXPECT_EQ(view.OthersEnabled, ready);
    EXPECT_EQ(view.AcceptsDrops, ready);
    EXPECT_EQ(view.SaysCancel, !ready);
    EXPECT_EQ(view.Busy, !ready);
    EXPECT_EQ(view.Read.has_value(), !ready);
    if (!ready) {
        EXPECT_FALSE(view.Tell) << "only what came of a run is told";
    }
    if (state == RunState::Stopping || state == RunState::Closing) {
        EXPECT_EQ(view.Status.Text(), words::kStopping);
    }
}

class RunControllerTable : public testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        WriteFile("items.txt", test::LongItemData());
        WriteFile(kList, kOldList);
        before = folder.Names();
    }
    ScratchFolder folder;
    std::vector<std::string> before;
    PaintedWindow window;
};

TEST_P(RunControllerTable, StateTimesEventGivesTheNextStateAndWhatIsShown) {
    const Row& row = GetParam();
    RunController run(window);
    if (row.State == RunState::Ready) {
        // A line left by the run before, which a change of grade or file clears.
        run.Run("items.txt", Buttons());
        ASSERT_FALSE(run.View().Status.Empty());
        const std::string line = run.View().Status.Text();
        window.shown.clear();
        EXPECT_EQ(run.On(row.Event, kQuitStatus), row.Reply);
        EXPECT_EQ(run.State(), row.Next);
        EXPECT_TRUE(run.MayClose());
        ExpectShownFor(RunState::Ready, run.View());
        if (row.Event == WindowEvent::Change) {
            EXPECT_TRUE(run.View().Status.Empty()) << "the line spoke of another list";
            ASSERT_EQ(window.shown.size(), 1u);
        } else {
            EXPECT_EQ(run.View().Status.Text(), line);
            EXPECT_TRUE(window.shown.empty()) << "nothing changed, nothing to paint";
        }
        return;
    }

    HeldRun held;
    bool mayClose = true;
    std::optional<Response> response;
    std::size_t paintedBefore = 0;
    held.OnReading = [&](int call) {
        if (call != 1)
            return;
        ExpectShownFor(RunState::Running, run.View());
        if (row.State == RunState::Stopping)
            run.On(WindowEvent::Escape);
        else if (row.State == RunState::Closing)
            run.On(WindowEvent::Close);
        EXPECT_EQ(run.State(), row.State);
        paintedBefore = window.shown.size();
        response = run.On(row.Event, kQuitStatus);
        mayClose = run.MayClose();
        EXPECT_EQ(run.State(), row.Next);
        ExpectShownFor(row.Next, run.View());
        if (row.Next == row.State) {
            EXPECT_EQ(window.shown.size(), paintedBefore) << "nothing changed, nothing to paint";
        } else {
            ASSERT_EQ(window.shown.size(), paintedBefore + 1);
            ExpectShownFor(row.Next, window.shown.back());
        }
    };
    run.Watch(&held);
    const MakeListResult made = run.Run("items.txt", Buttons()).value();
    EXPECT_EQ(response, row.Reply);
    EXPECT_FALSE(mayClose) << "the window closed during the run";

    // The run's end, as the window then shows it.
    EXPECT_EQ(made.Result, row.Outcome);
    EXPECT_EQ(run.State(), RunState::Ready);
    EXPECT_TRUE(run.MayClose());
    EXPECT_EQ(run.CloseAfterRun(), row.Closes);
    EXPECT_EQ(run.QuitAfterRun(), row.Quits);
    ASSERT_FALSE(window.shown.empty());
    const RunView& end = window.shown.back();
    EXPECT_TRUE(end.OthersEnabled && end.AcceptsDrops);
    EXPECT_FALSE(end.SaysCancel || end.Busy || end.Read);
    EXPECT_TRUE(end.Tell);
    if (row.Outcome == MakeListResult::Outcome::Written) {
        EXPECT_EQ(end.Status.Text(), "1 item in \"List of items D-Grade.txt\"");
        EXPECT_EQ(end.Status.Link, kList);
        EXPECT_EQ(ReadFile(kList), "last\r\n");
        EXPECT_GE(held.WritingCalls, 1) << "the window was not told of the write";
    } else {
        EXPECT_EQ(end.Status.Text(), "Stopped: the list was left as it was.");
        EXPECT_EQ(ReadFile(kList), kOldList);
        EXPECT_EQ(held.ReadingCalls, 1) << "the run went on after it was stopped";
        EXPECT_EQ(held.WritingCalls, 0);
    }
    EXPECT_EQ(folder.Names(), before) << "a temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(EveryStateAndEvent, RunControllerTable, testing::ValuesIn(kRows),
                         [](const auto& info) {
                             return std::string(Name(info.param.State)) + "_" +
                                    Name(info.param.Event);
                         });

// What the status line says after each outcome, the same on both front ends; told to screen
// readers each time.
TEST(RunControllerWords, SayWhatCameOfEachRun) {
    ScratchFolder folder;
    WriteFile("items.txt", "[one]\tcrystal_type=d\r\n[two]\tcrystal_type=d\r\n");
    struct Case {
        const char* What;
        const char* Chosen;
        std::vector<GradeButton> Buttons;
        bool Stop;
        MakeListResult::Outcome Outcome;
        std::string Line;
    };
    std::vector<GradeButton> none = Buttons();
    none[kDefaultGrade].Checked = false;
    const Case cases[] = {
        {"written", "items.txt", Buttons(), false, MakeListResult::Outcome::Written,
         "2 items in \"List of items D-Grade.txt\""},
        {"stopped", "items.txt", Buttons(), true, MakeListResult::Outcome::Cancelled,
         "Stopped: the list was left as it was."},
        {"failed", "missing.txt", Buttons(), false, MakeListResult::Outcome::Failed,
         "The list was not written."},
        {"no file chosen", "", Buttons(), false, MakeListResult::Outcome::NoFileChosen,
         "No file was chosen."},
        {"no grade", "items.txt", none, false, MakeListResult::Outcome::NoGrade, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        PaintedWindow window;
        RunController run(window);
        HeldRun held;
        // The run is stopped as it starts to write, the last moment this small file gives.
        held.OnWriting = [&](int) {
            if (c.Stop)
                run.On(WindowEvent::Escape);
        };
        run.Watch(&held);
        const MakeListResult made = run.Run(c.Chosen, c.Buttons).value();
        EXPECT_EQ(made.Result, c.Outcome);
        EXPECT_EQ(run.View().Status.Text(), c.Line);
        EXPECT_EQ(run.View().Tell, !c.Line.empty());
        ASSERT_FALSE(window.shown.empty());
        EXPECT_EQ(window.shown.back().Status.Text(), c.Line);
        // What the box says stays MakeListCommand's.
        if (c.Outcome == MakeListResult::Outcome::NoFileChosen) {
            EXPECT_EQ(made.Shown.Text, kSelectTheFile);
        }
        if (c.Outcome == MakeListResult::Outcome::Failed) {
            EXPECT_EQ(made.Shown.What, Notice::Kind::Error);
        }
        EXPECT_FALSE(fs::exists(kList) && c.Outcome != MakeListResult::Outcome::Written);
        fs::remove(kList);
    }
}

// During a run the line tells how much of the file is read, at most every tenth of a
// second however often the read calls, and in bytes where the size is not known; the
// window is served at every call all the same.
TEST(RunControllerProgress, IsShownAtMostTenTimesASecond) {
    EXPECT_EQ(words::Reading(0, 200), "Reading\u2026 0 %");
    EXPECT_EQ(words::Reading(84, 200), "Reading\u2026 42 %");
    EXPECT_EQ(words::Reading(200, 200), "Reading\u2026 100 %");
    EXPECT_EQ(words::Reading(12'500'000, 0), "Reading\u2026 12 MB");
    EXPECT_EQ(words::Reading(std::uint64_t{1} << 62, std::uint64_t{1} << 63), "Reading\u2026 50 %");

    ScratchFolder folder;
    WriteFile("items.txt", test::LongItemData(10));
    const std::uint64_t size = fs::file_size("items.txt");
    PaintedWindow window;
    // 30 ms pass between two calls.
    auto now = std::chrono::steady_clock::time_point();
    RunController run(window, [&now] { return now += std::chrono::milliseconds(30); });
    HeldRun held;
    run.Watch(&held);
    run.Run("items.txt", Buttons());
    ASSERT_EQ(held.ReadingCalls, 10);
    EXPECT_EQ(window.served, held.ReadingCalls + held.WritingCalls + 1)
        << "served at every call, and once after the run";
    std::vector<std::string> reading;
    for (const RunView& view : window.shown) {
        if (view.Status.Text().starts_with("Reading")) {
            reading.push_back(view.Status.Text());
            EXPECT_EQ(view.Size, size);
            ASSERT_TRUE(view.Read.has_value());
        }
    }
    // Calls 1, 5 and 9 are 120 ms apart: the others are too soon after.
    ASSERT_EQ(reading.size(), 3u);
    EXPECT_EQ(reading[0], words::Reading(kProgressStep, size));
    EXPECT_EQ(reading[2], words::Reading(9 * kProgressStep, size));
    // Then the write, and what came of the run.
    ASSERT_GE(window.shown.size(), 2u);
    EXPECT_EQ(window.shown[window.shown.size() - 2].Status.Text(), words::kWriting);
    EXPECT_EQ(window.shown.back().Status.Text(), "1 item in \"List of items D-Grade.txt\"");
}

// A stop while the list is written (the write calls back as it goes) leaves the old list
// byte for byte and no temporary file. Where the write does not call back during the write
// itself, only as it starts, there is no such moment to hold the run at.
TEST(RunControllerStop, DuringTheWriteKeepsTheOldList) {
    ScratchFolder folder;
    WriteFile("items.txt", test::LongListItemData());
    WriteFile(kList, kOldList);
    const auto before = folder.Names();
    PaintedWindow window;
    RunController run(window);
    HeldRun held;
    held.OnWriting = [&](int call) {
        if (call == 2) // the first call from within the write
            run.On(WindowEvent::Close);
    };
    run.Watch(&held);
    const MakeListResult made = run.Run("items.txt", Buttons()).value();
    EXPECT_EQ(made.Result, MakeListResult::Outcome::Cancelled);
    EXPECT_TRUE(run.CloseAfterRun());
    EXPECT_EQ(held.WritingCalls, 2) << "the write went on after the stop";
    EXPECT_EQ(ReadFile(kList), kOldList);
    EXPECT_EQ(folder.Names(), before);
}

// Run starts from Ready only: a Make List that reaches the window during a run (from
// another program, or an assistive technology) starts no second run.
TEST(RunControllerRun, StartsNoRunDuringARun) {
    ScratchFolder folder;
    WriteFile("items.txt", test::LongItemData());
    PaintedWindow window;
    RunController run(window);
    HeldRun held;
    bool inner = true;
    held.OnReading = [&](int) {
        inner = run.Run("items.txt", Buttons()).has_value();
        EXPECT_EQ(run.State(), RunState::Running);
    };
    run.Watch(&held);
    const auto made = run.Run("items.txt", Buttons());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Result, MakeListResult::Outcome::Written);
    EXPECT_FALSE(inner) << "a second run was made";
    EXPECT_EQ(held.ReadingCalls, 1);
}

} // namespace
} // namespace sorvale::desktop
