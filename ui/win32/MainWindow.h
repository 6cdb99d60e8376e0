// The main window and the program's start-up.
#pragma once

#include "AccessibleName.h"
#include "DesktopCommand.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Owners.h"

#include <shellapi.h>
#include <shobjidl.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class AboutWindow;

class MainWindow : public Window, private sorvale::desktop::RunWindow {
public:
    // The controls' identifiers; creation order is tab order.
    enum : int {
        IdPathLabel = 101,
        IdPathBox,
        IdChooseButton,
        IdMakeListButton,
        IdAboutButton,
        IdGradeGroup,
        IdGradeButtons, // one a row of the grade table, in its order: "No-Grade" first
        IdLastGradeButton = IdGradeButtons + static_cast<int>(sorvale::GradeTable.size()) - 1,
        IdStatusLine, // under the controls: how many items the list written last holds, and where
    };

    // What screen readers and the tooltip call "...".
    static constexpr const wchar_t* kChooseButtonName = sorvale::TrMark(L"Choose the item data file");

    // What it asks of the system goes to `services`; `about` is the About window that the
    // About command shows.
    explicit MainWindow(Services& services = SystemServices(), AboutWindow* about = nullptr);
    ~MainWindow() override;
    void setAboutWindow(AboutWindow* about) { about_ = about; }

    // Takes `file` as if it were confirmed in the open-file dialog: the path box shows it
    // and Make List reads it.
    void choose(const std::filesystem::path& file);
    // The file Make List reads: the one chosen last, by its full path; empty before any.
    const std::filesystem::path& chosenFile() const { return chosen_; }
    // Whether a list is being made.
    bool running() const { return run_.State() != sorvale::desktop::RunState::Ready; }
    // The run's rules, which this window follows and paints.
    sorvale::desktop::RunController& runController() { return run_; }

    HWND pathBox, pathLabel, chooseButton, makeListButton, aboutButton, gradeGroup, statusLine;
    std::array<HWND, sorvale::GradeTable.size()> gradeButtons; // in the grade table's order
    HWND toolTip = nullptr; // the tooltips of "..." and of the status line
    OpenFileDialog openDialog;

    void chooseFile();
    // Makes the list; nothing while one is being made.
    void runMakeList();
    // The Make List button, which is Cancel during a run.
    void onMakeListPressed();
    void showAbout();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The desktop's layout: the path box grows with the window's width, "..." and the
    // buttons keep to its right, every text shows whole.
    SIZE placeControls(int width) override;
    void scaled() override;

private:
    static LRESULT CALLBACK gradeProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR form);
    std::vector<sorvale::desktop::GradeButton> buttonStates() const;
    // Checks and focuses the grade an arrow key moves to from `from`.
    void moveGrade(HWND from, int step);
    void onCommand(int id, int code);
    LRESULT onNotify(const NMHDR& header);
    void onDropFiles(HDROP drop);
    void onRadioClicked(int id);
    // While a list is made: the window repaints and stays a window (moved, minimised,
    // restored), Cancel, Esc and a close go to the run, and whatever else the user types,
    // clicks, taps or drops is dropped.
    void Serve() override;
    // What the run's controller says the window shows: during a run Make List says Cancel,
    // the other controls are disabled, drops are refused, the window looks busy and its
    // taskbar button shows how far the run is.
    void Show(const sorvale::desktop::RunView& view) override;
    // The line under the controls, hidden when empty; read out by screen readers when
    // `tell`, as a polite live region.
    void showStatus(const sorvale::desktop::StatusLine& status, bool tell);
    // The busy cursor, but over Cancel; the arrow once the run is over.
    void setCursorFor(HWND under) const;
    void openListFolder() const;

    Services& services_;
    AboutWindow* about_;
    std::filesystem::path chosen_;
    sorvale::desktop::RunController run_{*this};
    bool busyShown_ = false;           // the window shows a run
    std::filesystem::path statusList_; // the list the status line names
    HWND focusBeforeRun_ = nullptr;
    std::array<bool, sorvale::GradeTable.size()> gradeEnabled_{}; // before the run
    AccessibleName chooseButtonName_{services_};
    LiveRegion statusLineLive_{services_};
    ComPtr<ITaskbarList3> taskbar_; // once a run shows its progress there
    UniqueFont toolTipFont_; // at this window's DPI

    // The status line's words, and its name for screen readers: the whole line.
    sorvale::desktop::StatusLine status_;
    AccessibleName statusName_{services_};
};

// The arguments after the program's name in `commandLine`, as Windows splits them.
std::vector<std::filesystem::path> StartArguments(const wchar_t* commandLine);
// What the command line asks for when it asks only for a message box (help, version, a
// usage error): shows it and gives the exit status. None: the program starts.
std::optional<int> AnswerWithoutStarting(const sorvale::desktop::StartRequest& request);
sorvale::desktop::StartRequest
ParseStartArguments(std::span<const std::filesystem::path> arguments);

// Start-up: the command line, the application, the main window, the hidden About window,
// the message loop.
int RunSorvale(std::span<const std::filesystem::path> arguments, int show);
