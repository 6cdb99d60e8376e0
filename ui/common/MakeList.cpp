#include "MakeList.h"

#include "Notices.h"

namespace sorvale::desktop {

namespace fs = std::filesystem;

fs::path ChosenFile(const fs::path& name) {
    std::error_code error;
    fs::path full = fs::absolute(name, error);
    return error ? name : full;
}

fs::path ListFileBeside(const fs::path& itemData, const GradeOption& grade) {
    // The caption is UTF-8 on Windows too, as the front ends read it.
    return itemData.parent_path() / ArgPath(ListFileName(grade));
}

namespace {

// Thrown from a progress call when the user asked to stop; never leaves MakeList.
struct StopRequested {};

StatusLine StatusOf(const MadeList& made) {
    return {ItemCount(made.Items) + " in \"", DisplayName(made.ListFile.filename()), "\""};
}

} // namespace

MadeList MakeList(const fs::path& chosenFile, std::span<const GradeButton> buttons,
                  const Progress& progress, std::stop_token stop) {
    MadeList made;
    const std::optional<GradeOption> grade = SelectedGrade(buttons);
    if (!grade)
        return made;
    if (chosenFile.empty()) {
        made.Result = MadeList::Outcome::NoFileChosen;
        made.Shown = {Notice::Kind::Message, kSelectTheFile};
        return made;
    }
    made.ItemData = ChosenFile(chosenFile);
    made.ListFile = ListFileBeside(made.ItemData, *grade);
    const auto stopIfAsked = [&] {
        if (stop.stop_requested())
            throw StopRequested{};
    };
    ScanOptions options;
    options.progress = [&] {
        if (hooks::duringRun)
            hooks::duringRun();
        if (progress)
            progress();
        stopIfAsked();
    };
    bool writing = false; // the list, beside the item data
    try {
        stopIfAsked();
        const std::string_view key = grade->Key;
        ScanResult read =
            ReadItemLists(made.ItemData, std::span(&key, 1), std::span(&made.ListFile, 1), options);
        stopIfAsked();
        // A window that waits for another program to let go of the old list repaints
        // itself, and may be told to stop meanwhile.
        writing = true;
        WriteListFile(made.ListFile, read.lists.front(), options.progress);
        writing = false;
        made.Items = read.lists.front().Count();
        made.Result = MadeList::Outcome::Written;
        made.Status = StatusOf(made);
        // UTF-16 and UTF-32 with a byte order mark are read; wide text that is not (UTF-32
        // without a mark) is what the user is told of.
        if (!read.wideText.empty())
            made.Shown = {Notice::Kind::Warning,
                          DisplayName(made.ItemData) + " looks like " + read.wideText +
                              " text without a byte order mark, in which no item can be found. "
                              "Save it with a byte order mark, as Unicode (UTF-16) or as 8-bit "
                              "(ANSI) text, and make the list again."};
    } catch (const StopRequested&) {
        made.Result = MadeList::Outcome::Cancelled;
    } catch (...) {
        made.Result = MadeList::Outcome::Failed;
        made.Shown = {Notice::Kind::Error, CurrentErrorMessage()};
        // Why, and then what the user can do about a folder that takes no list.
        if (writing)
            made.Shown.Text += "\n\n" + std::string(kListNotWrittenAdvice);
    }
    return made;
}

} // namespace sorvale::desktop
