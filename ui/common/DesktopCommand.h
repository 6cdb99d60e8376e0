// What the desktop program does when its buttons are pressed, whatever toolkit draws its
// windows. A front end reads its controls, calls these, and shows what comes back.
#pragma once

#include "ItemList.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sorvale::desktop {

// What Make List says when no file has been chosen yet.
inline constexpr const char* kSelectTheFile = "Select the file";

// What a window tells the user once a command is done: nothing, a message, or a warning.
// Both front ends only show it; every such text is made here.
struct Notice {
    enum class Kind { Nothing, Message, Warning };
    Kind What = Kind::Nothing;
    // Names in it are as DisplayName gives them: UTF-8 on Windows, the system's bytes
    // elsewhere.
    std::string Text;
};

// One grade button as the user sees it, in the grade table's order, which is also the
// order on the screen, top to bottom.
struct GradeButton {
    std::string Caption;
    bool Checked = false;
    bool Enabled = true;
};

// The grade of the first checked button: its key from the grade table, its caption as
// the user sees it. None when no button is checked.
std::optional<GradeOption> SelectedGrade(std::span<const GradeButton> buttons);

// Where an arrow key moves the check from the button at `from`: the next enabled button
// down the screen (`step` 1) or up it (-1). None at either end: the check stays.
std::optional<std::size_t> GradeAfter(std::span<const GradeButton> buttons, std::size_t from,
                                      int step);

// A file chosen in the dialog, dropped on the window or given at start, by its full
// path: the list's place and every message follow from it, whatever the current folder
// is later.
std::filesystem::path ChosenFile(const std::filesystem::path& name);

// The list file of `grade` for the item data file `itemData`: beside it, in its folder.
std::filesystem::path ListFileBeside(const std::filesystem::path& itemData,
                                     const GradeOption& grade);

// What came of pressing Make List.
struct MadeList {
    enum class Outcome {
        NoGrade,      // no grade is checked: nothing happens
        NoFileChosen, // tell the user kSelectTheFile
        Written,      // the list is in ListFile
    };
    Outcome Result = Outcome::NoGrade;
    std::filesystem::path ItemData; // the chosen file, by its full path
    std::filesystem::path ListFile;
    std::size_t Items = 0;
    // What to tell the user: kSelectTheFile when no file was chosen; when the list came out
    // empty because the data looks like wide text, a warning that names the file and says
    // why; else nothing.
    Notice Shown;
};

// Called while a list is made, every kProgressStep bytes read, so that the window can
// repaint itself during a long run.
using Progress = std::function<void()>;

namespace hooks {
// For tests: called at each of those moments, before the front end's own call.
inline std::function<void()> duringRun;
} // namespace hooks

// Make List: the list of the selected grade, from the file chosen last (empty when none
// was), written beside that file, empty or not. A file that cannot be read (named by its
// full path in the message) or a list that cannot be written throws ItemListError (or
// std::bad_alloc), for the front end's error box.
MadeList MakeList(const std::filesystem::path& chosenFile, std::span<const GradeButton> buttons,
                  const Progress& progress = {});

// What the program was asked to do by its command line (the arguments after the
// program's name): start, with a file given or not, or only say something.
struct StartRequest {
    enum class Kind {
        Start,      // open the main window, with File preselected unless it is empty
        Help,       // print Text and end
        Version,    // print Text and end
        UsageError, // print Text as an error and end with status 2
    };
    Kind What = Kind::Start;
    std::filesystem::path File;
    std::string Text;
};
// `arguments` are paths as the system gives them (bytes on Linux; on Windows turn them
// into paths from their wide form before calling this). `program` names the program in
// the texts.
StartRequest ParseStartArguments(std::span<const std::filesystem::path> arguments,
                                 const std::string& program, const std::string& version);

} // namespace sorvale::desktop
