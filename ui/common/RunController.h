// The run of Make List in the main window, whatever toolkit draws it: the run's state, what
// each thing the user or the system does means in each state, when the window may close,
// what its controls show and what its status line says. A front end maps its toolkit's
// events onto On, runs Run when On says so, and paints what Show is given.
#pragma once

#include "MakeListCommand.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

namespace sorvale::desktop {

enum class RunState {
    Ready,    // no run: every control acts
    Running,  // a list is being made
    Stopping, // the user asked the run to stop: it stops at the next progress call
    Closing,  // a close came during the run: it stops, and the window closes once it has
};

// What the user or the system asks of the main window, as each front end names it.
enum class WindowEvent {
    MakeList,   // the Make List button (clicked, Space, Enter, its access key), Cancel in a run
    Escape,     // Esc, wherever the focus is
    Close,      // the close box, Alt+F4, the taskbar's close, a close another program sends
    EndSession, // the user's session ends
    Quit,       // the message loop is told to end (a quit message taken during a run)
    Choose,     // "...": the open-file dialog
    Change,     // another grade or file chosen (the dialog's answer, a file given at start)
    Drop,       // a file dropped on the window
    About,      // the About window
};

// What the window does with an event.
enum class Response {
    Ignore, // nothing: the event is taken and dropped, not kept for later
    Go,     // what it does when no list is made: run, open, take the file, close, end
    Stop,   // the run is told to stop; a close or an end is refused now and done after it
};

// What the window shows. Make List and Cancel are one button; "the others" are every other
// control: the path box, "...", About, the grades and the status line's link.
struct RunView {
    bool OthersEnabled = true;
    bool AcceptsDrops = true;
    bool SaysCancel = false; // the button says kCancel
    bool Busy = false;       // the busy cursor, over the window but not over Cancel
    // How far the run is, for a progress bar (the taskbar button's): `Read` bytes of `Size`,
    // or of an unknown size when it is 0. Nothing outside a run.
    std::optional<std::uint64_t> Read;
    std::uint64_t Size = 0;
    StatusLine Status;
    // The line is what came of the run: screen readers are told it, without the focus
    // moving. Progress on it is shown only.
    bool Tell = false;
};

// The controller's words on the status line, marked for the catalogue and shown through Tr.
namespace words {
// "Reading… 42 %", or for data of unknown size "Reading… 12 MB", in the user's language
// and with the number as the desktop writes it.
std::string Reading(std::uint64_t read, std::uint64_t size);
inline constexpr const char* kWriting = TrMark("Writing the list\u2026");
inline constexpr const char* kStopping = TrMark("Stopping\u2026");
// After Cancel, or a close during the run: the list file is as it was before.
inline constexpr const char* kStopped = TrMark("Stopped: the list was left as it was.");
// After a failure, which the error box tells.
inline constexpr const char* kNotWritten = TrMark("The list was not written.");
inline constexpr const char* kNoFileChosen = TrMark("No file was chosen.");
} // namespace words

// What a front end does for its controller.
class RunWindow {
public:
    virtual ~RunWindow() = default;
    // Paints `view`: the controls, the cursor, the status line, the progress.
    virtual void Show(const RunView& view) = 0;
    // Called at each progress call of a run: the window repaints and takes what the user
    // did meanwhile, which comes back through On. Input to any control but Cancel is
    // dropped here.
    virtual void Serve() = 0;
};

class RunController {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The shortest time between two progress updates of the status line.
    static constexpr std::chrono::milliseconds kProgressInterval{100};

    explicit RunController(RunWindow& window, Clock clock = std::chrono::steady_clock::now);

    RunState State() const { return state_; }
    const RunView& View() const { return view_; }
    // Whether the window may close (or the session end, or the message loop end) now.
    bool MayClose() const { return state_ == RunState::Ready; }

    // What `event` means now. An event that changes the window's state shows it at once.
    // `quitStatus` is the status a Quit asks to end with.
    Response On(WindowEvent event, int quitStatus = 0);

    // Make List, once On has said Go to it: the list of the selected grade from `chosen`,
    // the window served at every progress call, and what it says after. Comes back Ready.
    // Nothing during a run: a Make List that reaches the window then (from an assistive
    // technology, another program) starts no second run.
    std::optional<MakeListResult> Run(const std::filesystem::path& chosen,
                                std::span<const GradeButton> buttons);

    // What came during the run for the window to do now that it is over: close (Close, or
    // the session ending), end the message loop with a status (Quit).
    bool CloseAfterRun() const { return closeAfterRun_; }
    std::optional<int> QuitAfterRun() const { return quitAfterRun_; }

    // The seam of a run: called at each progress call, before the window is served. Tests
    // hold a run there at a chosen point; none by default.
    void Watch(RunProgress* watch) { watch_ = watch; }

private:
    class Progress;
    void Show();
    void Enter(RunState state);

    RunWindow& window_;
    Clock clock_;
    RunState state_ = RunState::Ready;
    RunView view_;
    std::stop_source stop_;
    bool closeAfterRun_ = false;
    std::optional<int> quitAfterRun_;
    RunProgress* watch_ = nullptr;
};

} // namespace sorvale::desktop
