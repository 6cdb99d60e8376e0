// Make List, whatever toolkit draws the window: the list of the selected grade from the
// chosen file, written beside it, and what the window is to say then.
#pragma once

#include "GradeButtons.h"
#include "ItemList.h"
#include "Numbers.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stop_token>
#include <string>

namespace sorvale::desktop {

// What Make List says when no file has been chosen yet (translated where shown, by Tr).
inline constexpr const char* kSelectTheFile = TrMark("Select the file");
// What the Make List button says while a list is made: pressing it then, or Esc, stops
// the run.
inline constexpr const char* kCancel = TrMark("Cancel");

// What a window tells the user in a box once a command is done: nothing, a message, a
// warning or a failure. Both front ends only show it; every such text is made here.
struct Notice {
    enum class Kind { Nothing, Message, Warning, Error };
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

// The line under the controls once a list is written, as `8 items in "List of items
// D-Grade.txt"`: Before, then Link (the list's name, which opens its folder), then After.
// Names in it are as DisplayName gives them.
struct StatusLine {
    std::string Before;
    std::string Link;
    std::string After;

    std::string Text() const { return Before + Link + After; }
    bool Empty() const { return Before.empty() && Link.empty() && After.empty(); }
};

// What came of pressing Make List.
struct MakeListResult {
    enum class Outcome {
        NoGrade,      // no grade is checked: nothing happens
        NoFileChosen, // tell the user kSelectTheFile
        Written,      // the list is in ListFile
        Cancelled,    // the user stopped the run: nothing was written
        Failed,       // the file could not be read or the list written: Shown says why
    };
    Outcome Result = Outcome::NoGrade;
    std::filesystem::path ItemData; // the chosen file, by its full path
    std::filesystem::path ListFile;
    std::size_t Items = 0;
    // What to tell the user in a box: kSelectTheFile when no file was chosen; the failure,
    // which names the file by its full path; when the list came out empty because the data
    // looks like wide text, a warning that names the file and says why; else nothing.
    Notice Shown;
    // Once a list is written: how many items are in it, and where. Else empty.
    StatusLine Status;
};

// What a run tells as it goes, at its progress calls: how far the file is read, and that
// the list is being written. A window repaints itself there and takes a Cancel; a test holds
// the run there. A stop asked for during a call is taken as it returns.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    // Another kProgressStep bytes are read: `read` bytes of `size` (0: of a size not known).
    virtual void Reading(std::uint64_t read, std::uint64_t size) = 0;
    // The list is being written: once as it starts, then as often as the writing calls back
    // (while it waits for another program to let go of the old list, on Windows).
    virtual void Writing() = 0;
};

// Make List: the list of the selected grade, from the file chosen last (empty when none
// was), written beside that file, empty or not. A file that cannot be read or a list that
// cannot be written comes back as Failed, with the words for the error box.
// A stop requested through `stop` (by a Cancel taken during a call of `progress`, or from
// another thread) is taken at the next call, up to the list's rename; then nothing is
// written, the old list stays as it was, and no temporary file is left.
MakeListResult MakeListCommand(const std::filesystem::path& chosenFile, std::span<const GradeButton> buttons,
                  RunProgress* progress = nullptr, std::stop_token stop = {});

} // namespace sorvale::desktop
