/*
 * Turns the state of a window's controls, or the command line, into plain results that a front end
 * can show. Making a list runs in a fixed order: the checked button gives the grade, the chosen
 * name becomes a full path, the list's path is built from both, and only then is the data read and
 * the list written. A file named at start goes through the same full-path step. Nothing is kept
 * between calls.
 */
#include "DesktopCommand.h"

namespace sorvale::desktop {

namespace fs = std::filesystem;

// Button and table entry are tied by index alone, so the loop stops at the shorter of the two.
// With the third button checked, i is 2 and the key and word come from GradeTable[2]. If several
// are checked, the first wins.
std::optional<GradeOption> SelectedGrade(std::span<const GradeButton> buttons) {
    for (std::size_t i = 0; i < buttons.size() && i < GradeTable.size(); ++i) {
        if (buttons[i].Checked)
            return GradeOption{buttons[i].Caption, GradeTable[i].Key, GradeTable[i].Word};
    }
    return std::nullopt;
}

std::optional<std::size_t> GradeAfter(std::span<const GradeButton> buttons, std::size_t from,
                                      int step) {
    // A step of 0 would stay on one button and, if that is disabled, never end the loop.
    if (step != 1 && step != -1)
        return std::nullopt;
    // Signed, so that going up from button 0 gives -1 and ends the loop instead of wrapping to a
    // huge index.
    const auto count = static_cast<std::ptrdiff_t>(buttons.size());
    for (auto i = static_cast<std::ptrdiff_t>(from) + step; i >= 0 && i < count; i += step) {
        if (buttons[i].Enabled)
            return static_cast<std::size_t>(i);
    }
    return std::nullopt;
}

fs::path ChosenFile(const fs::path& name) {
    std::error_code error;
    // With an error_code, a path that cannot be resolved is reported here rather than thrown, and
    // the name is used as given.
    fs::path full = fs::absolute(name, error);
    return error ? name : full;
}

fs::path ListFileBeside(const fs::path& itemData, const GradeOption& grade) {
    // The caption is UTF-8 on Windows too, as the front ends read it.
    return itemData.parent_path() / ArgPath(ListFileName(grade));
}

MadeList MakeList(const fs::path& chosenFile, std::span<const GradeButton> buttons,
                  const Progress& progress) {
    MadeList made;
    const std::optional<GradeOption> grade = SelectedGrade(buttons);
    // The defaults of `made` already say NoGrade with nothing to show.
    if (!grade)
        return made;
    if (chosenFile.empty()) {
        made.Result = MadeList::Outcome::NoFileChosen;
        made.Shown = {Notice::Kind::Message, kSelectTheFile};
        return made;
    }
    made.ItemData = ChosenFile(chosenFile);
    // Needs the full path set just above: the list's folder is taken from it.
    made.ListFile = ListFileBeside(made.ItemData, *grade);
    // A named local, because the one-element span passed to the reader points at it.
    const std::string_view key = grade->Key;
    ScanOptions options;
    options.progress = [&] {
        if (hooks::duringRun)
            hooks::duringRun();
        if (progress)
            progress();
    };
    ScanResult read =
        ReadItemLists(made.ItemData, std::span(&key, 1), std::span(&made.ListFile, 1), options);
    // One key was asked for, so front() is its list.
    WriteListFile(made.ListFile, read.lists.front());
    made.Items = read.lists.front().Count();
    made.Result = MadeList::Outcome::Written;
    // The list is already written by now, so Result stays Written and the warning only accompanies
    // it.
    if (!read.wideText.empty())
        made.Shown = {Notice::Kind::Warning,
                      DisplayName(made.ItemData) + " looks like " + read.wideText +
                          " text, in which no item can be found. Save it as 8-bit (ANSI) text "
                          "and make the list again."};
    return made;
}

StartRequest ParseStartArguments(std::span<const fs::path> arguments, const std::string& program,
                                 const std::string& version) {
    StartRequest request;
    const std::string tryHelp = TryHelp(program);
    bool options = true;
    std::vector<fs::path> files;
    for (const fs::path& argument : arguments) {
        // An option is ASCII; a name may be anything the system allows.
        const auto& native = argument.native();
        const std::string word = DisplayName(argument);
        // A lone "-" is too short to count as an option and is taken as a file name.
        const bool dashed = native.size() > 1 && native[0] == '-';
        if (options && word == "--") {
            options = false;
        } else if (options && (word == "-h" || word == "--help")) {
            request.What = StartRequest::Kind::Help;
            request.Text = "Usage: " + program +
                           " [ITEMDATA]\n"
                           "Lists the items of one grade from an item data file.\n"
                           "ITEMDATA, when given, is chosen as if in the open-file dialog.\n\n"
                           "  -h, --help     show this help and exit\n"
                           "  -v, --version  show the version and exit\n";
            return request;
        } else if (options && (word == "-v" || word == "--version")) {
            request.What = StartRequest::Kind::Version;
            request.Text = program + " " + version + "\n";
            return request;
        } else if (options && dashed) {
            request.What = StartRequest::Kind::UsageError;
            request.Text = program +
                           (native[1] == '-' ? ": unrecognized option '" + word + "'"
                                             : ": invalid option -- '" + word.substr(1, 1) + "'") +
                           "\n" + tryHelp + "\n";
            return request;
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() > 1) {
        request.What = StartRequest::Kind::UsageError;
        request.Text = program + ": only one item data file can be given\n" + tryHelp + "\n";
        return request;
    }
    if (!files.empty())
        request.File = ChosenFile(files.front());
    return request;
}

} // namespace sorvale::desktop
