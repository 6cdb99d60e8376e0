#include "MakeList.h"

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

MadeList MakeList(const fs::path& chosenFile, std::span<const GradeButton> buttons,
                  const Progress& progress) {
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
    // A window that waits for another program to let go of the old list repaints itself.
    WriteListFile(made.ListFile, read.lists.front(), options.progress);
    made.Items = read.lists.front().Count();
    made.Result = MadeList::Outcome::Written;
    if (!read.wideText.empty())
        made.Shown = {Notice::Kind::Warning,
                      DisplayName(made.ItemData) + " looks like " + read.wideText +
                          " text, in which no item can be found. Save it as 8-bit (ANSI) text "
                          "and make the list again."};
    return made;
}

} // namespace sorvale::desktop
