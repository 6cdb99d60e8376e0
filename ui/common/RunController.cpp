#include "RunController.h"

#include "Numbers.h"

#include <utility>

namespace sorvale::desktop {

namespace words {

std::string Reading(std::uint64_t read, std::uint64_t size) {
    if (size > 0) {
        const auto percent = static_cast<std::uint64_t>(
            read >= size ? 100
                         : static_cast<long double>(read) * 100 / static_cast<long double>(size));
        // TRANSLATORS: how much of the item data file is read, in per cent; "%%" is the
        // sign, written as the language writes it ("42 %", "42%").
        return TrFormat("Reading\u2026 %s %%", ShownNumber(percent));
    }
    // TRANSLATORS: how much is read of data whose size is not known, in megabytes.
    return TrFormat("Reading\u2026 %s MB", ShownNumber(read / 1'000'000));
}

} // namespace words

namespace {

StatusLine Plain(std::string text) {
    return {std::move(text), {}, {}};
}

} // namespace

// The run's progress calls: the test's seam, the status line's progress at most every
// kProgressInterval, and the window served.
class RunController::Progress final : public RunProgress {
public:
    explicit Progress(RunController& run) : run_(run) {}

    void Reading(std::uint64_t read, std::uint64_t size) override {
        if (run_.watch_ != nullptr)
            run_.watch_->Reading(read, size);
        const auto now = run_.clock_();
        if (run_.state_ == RunState::Running &&
            (!shown_ || now - *shown_ >= RunController::kProgressInterval)) {
            shown_ = now;
            run_.view_.read = read;
            run_.view_.size = size;
            run_.view_.status = Plain(words::Reading(read, size));
            run_.Show();
        }
        Serve();
    }

    void Writing() override {
        if (run_.watch_ != nullptr)
            run_.watch_->Writing();
        // As the write starts, a run too short to have been served goes on unseen: a second
        // press of Make List then makes the list again.
        if (++writingCalls_ == 1 && !served_)
            return;
        if (run_.state_ == RunState::Running && !writingShown_) {
            writingShown_ = true;
            if (run_.view_.size > 0)
                run_.view_.read = run_.view_.size;
            run_.view_.status = Plain(Tr(words::kWriting));
            run_.Show();
        }
        Serve();
    }

    bool Served() const { return served_; }

private:
    void Serve() {
        run_.window_.Serve();
        served_ = true;
    }

    RunController& run_;
    std::optional<std::chrono::steady_clock::time_point> shown_;
    int writingCalls_ = 0;
    bool writingShown_ = false;
    bool served_ = false;
};

RunController::RunController(RunWindow& window, Clock clock)
    : window_(window), clock_(std::move(clock)) {}

void RunController::Show() {
    window_.Show(view_);
}

void RunController::Enter(RunState state) {
    state_ = state;
    const bool ready = state == RunState::Ready;
    view_.othersEnabled = ready;
    view_.acceptsDrops = ready;
    view_.saysCancel = !ready;
    view_.busy = !ready;
    view_.tell = false;
    if (ready)
        view_.read.reset();
    else if (state != RunState::Running)
        view_.status = Plain(Tr(words::kStopping));
    Show();
}

Response RunController::On(WindowEvent event, int quitStatus) {
    if (state_ == RunState::Ready) {
        switch (event) {
        case WindowEvent::Escape:
            return Response::Ignore;
        case WindowEvent::Change:
            // The line spoke of another file's or grade's list.
            if (!view_.status.Empty()) {
                view_.status = {};
                view_.tell = false;
                Show();
            }
            return Response::Go;
        default:
            return Response::Go;
        }
    }
    switch (event) {
    case WindowEvent::MakeList: // it says Cancel
    case WindowEvent::Escape:
        if (state_ == RunState::Running) {
            stop_.request_stop();
            Enter(RunState::Stopping);
        }
        return Response::Stop;
    case WindowEvent::Quit:
        quitAfterRun_ = quitStatus;
        [[fallthrough]];
    case WindowEvent::Close:
    case WindowEvent::EndSession:
        stop_.request_stop();
        closeAfterRun_ = true;
        if (state_ != RunState::Closing)
            Enter(RunState::Closing);
        return Response::Stop;
    case WindowEvent::Choose:
    case WindowEvent::Change:
    case WindowEvent::Drop:
    case WindowEvent::About:
        return Response::Ignore;
    }
    return Response::Ignore;
}

std::optional<MakeListResult> RunController::Run(const std::filesystem::path& chosen,
                                           std::span<const GradeButton> buttons) {
    if (state_ != RunState::Ready)
        return std::nullopt;
    stop_ = std::stop_source();
    closeAfterRun_ = false;
    quitAfterRun_.reset();
    view_.status = {};
    view_.size = 0;
    view_.read = 0;
    Enter(RunState::Running);
    Progress progress(*this);
    MakeListResult made;
    try {
        made = MakeListCommand(chosen, buttons, &progress, stop_.get_token());
        // Once the window has been served, what came while the list was written is taken
        // while the run still counts: a late Cancel does not become a new Make List. (A run
        // too short to be served leaves a second press to make the list again.)
        if (progress.Served())
            window_.Serve();
    } catch (...) {
        Enter(RunState::Ready);
        throw;
    }
    using Outcome = MakeListResult::Outcome;
    switch (made.Result) {
    case Outcome::NoGrade:
        view_.status = {};
        break;
    case Outcome::NoFileChosen:
        view_.status = Plain(Tr(words::kNoFileChosen));
        break;
    case Outcome::Written:
        view_.status = made.Status;
        break;
    case Outcome::Cancelled:
        view_.status = Plain(Tr(words::kStopped));
        break;
    case Outcome::Failed:
        view_.status = Plain(Tr(words::kNotWritten));
        break;
    }
    state_ = RunState::Ready;
    view_.othersEnabled = view_.acceptsDrops = true;
    view_.saysCancel = view_.busy = false;
    view_.read.reset();
    view_.tell = !view_.status.Empty();
    Show();
    return made;
}

} // namespace sorvale::desktop
