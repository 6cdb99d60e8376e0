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
            run_.view_.Read = read;
            run_.view_.Size = size;
            run_.view_.Status = Plain(words::Reading(read, size));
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
            if (run_.view_.Size > 0)
                run_.view_.Read = run_.view_.Size;
            run_.view_.Status = Plain(Tr(words::kWriting));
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
    view_.OthersEnabled = ready;
    view_.AcceptsDrops = ready;
    view_.SaysCancel = !ready;
    view_.Busy = !ready;
    view_.Tell = false;
    if (ready)
        view_.Read.reset();
    else if (state != RunState::Running)
        view_.Status = Plain(Tr(words::kStopping));
    Show();
}

Response RunController::On(WindowEvent event, int quitStatus) {
    if (state_ == RunState::Ready) {
        switch (event) {
        case WindowEvent::Escape:
            return Response::Ignore;
        case WindowEvent::Change:
            // The line spoke of another file's or grade's list.
            if (!view_.Status.Empty()) {
                view_.Status = {};
                view_.Tell = false;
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
    view_.Status = {};
    view_.Size = 0;
    view_.Read = 0;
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
        view_.Status = {};
        break;
    case Outcome::NoFileChosen:
        view_.Status = Plain(Tr(words::kNoFileChosen));
        break;
    case Outcome::Written:
        view_.Status = made.Status;
        break;
    case Outcome::Cancelled:
        view_.Status = Plain(Tr(words::kStopped));
        break;
    case Outcome::Failed:
        view_.Status = Plain(Tr(words::kNotWritten));
        break;
    }
    state_ = RunState::Ready;
    view_.OthersEnabled = view_.AcceptsDrops = true;
    view_.SaysCancel = view_.Busy = false;
    view_.Read.reset();
    view_.Tell = !view_.Status.Empty();
    Show();
    return made;
}

} // namespace sorvale::desktop
