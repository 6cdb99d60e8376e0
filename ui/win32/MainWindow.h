// The main window and the program's start-up.
#pragma once

#include "DesktopCommand.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Owners.h"

#include <shellapi.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class AboutWindow;
struct IAccPropServices;

class MainWindow : public Window {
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
    };

    // What screen readers and the tooltip call "...".
    static constexpr const wchar_t* kChooseButtonName = L"Choose the item data file";

    // `about` is the About window that the About command shows.
    explicit MainWindow(AboutWindow* about = nullptr);
    ~MainWindow() override;
    void setAboutWindow(AboutWindow* about) { about_ = about; }

    // Takes `file` as if it were confirmed in the open-file dialog: the path box shows it
    // and Make List reads it.
    void choose(const std::filesystem::path& file);
    // The file Make List reads: the one chosen last, by its full path; empty before any.
    const std::filesystem::path& chosenFile() const { return chosen_; }

    HWND pathBox, pathLabel, chooseButton, makeListButton, aboutButton, gradeGroup;
    std::array<HWND, sorvale::GradeTable.size()> gradeButtons; // in the grade table's order
    HWND toolTip = nullptr;                                    // the tooltip of "..."
    OpenFileDialog openDialog;

    // For tests: makes the accessibility service in place of the system's (null: none).
    static inline std::function<IAccPropServices*()> accessibilityService;

    void chooseFile();
    void makeList();
    void showAbout();

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void scaled() override;

private:
    static LRESULT CALLBACK gradeProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR form);
    std::vector<sorvale::desktop::GradeButton> buttonStates() const;
    // Checks and focuses the grade an arrow key moves to from `from`.
    void moveGrade(HWND from, int step);
    void onCommand(int id, int code);
    void onDropFiles(HDROP drop);
    void onRadioClicked(int id);
    // The path box grows with the window's width; "..." and the buttons keep to its right.
    void followRightEdge();
    // While a list is made: the window repaints, and what the user types, clicks or taps is
    // dropped.
    static void repaintOnly();
    // The accessible name of "...", given to the system's accessibility service, and taken
    // back while the button still exists.
    void nameChooseButton();
    void forgetChooseButtonName() noexcept;

    AboutWindow* about_;
    std::filesystem::path chosen_;
    bool running_ = false;                   // a list is being made
    ComPtr<IAccPropServices> accessibility_; // while it keeps the name of "..."
    UniqueFont toolTipFont_;                 // at this window's DPI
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
