// Make List, whatever toolkit draws the window: the list of the selected grade from the
// chosen file, written beside it, and what the window is to say then.
#pragma once

#include "GradeButtons.h"
#include "ItemList.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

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

// Called while a list is made, every kProgressStep bytes read and while the list waits for
// another program to let go of the old one (Windows), so that the window can repaint itself
// during a long run.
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

} // namespace sorvale::desktop
