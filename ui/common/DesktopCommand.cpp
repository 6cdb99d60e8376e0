#include "DesktopCommand.h"

namespace sorvale::desktop {

namespace fs = std::filesystem;

std::optional<GradeOption> SelectedGrade(std::span<const GradeButton> buttons) {
    for (std::size_t i = 0; i < buttons.size() && i < GradeTable.size(); ++i) {
        if (buttons[i].Checked)
            return GradeOption{buttons[i].Caption, GradeTable[i].Key};
    }
    return std::nullopt;
}

std::optional<std::size_t> GradeAfter(std::span<const GradeButton> buttons, std::size_t from,
                                      int step) {
    if (step != 1 && step != -1)
        return std::nullopt;
    const auto count = static_cast<std::ptrdiff_t>(buttons.size());
    for (auto i = static_cast<std::ptrdiff_t>(from) + step; i >= 0 && i < count; i += step) {
        if (buttons[i].Enabled)
            return static_cast<std::size_t>(i);
    }
    return std::nullopt;
}

fs::path ChosenFile(const fs::path& name) {
    std::error_code error;
    fs::path full = fs::absolute(name, error);
    return error ? name : full;
}

fs::path ListFileBeside(const fs::path& itemData, const GradeOption& grade) {
    return itemData.parent_path() / ListFileName(grade);
}

MadeList MakeList(const fs::path& chosenFile, std::span<const GradeButton> buttons) {
    MadeList made;
    const std::optional<GradeOption> grade = SelectedGrade(buttons);
    if (!grade)
        return made;
    if (chosenFile.empty()) {
        made.Result = MadeList::Outcome::NoFileChosen;
        return made;
    }
    const fs::path itemData = ChosenFile(chosenFile);
    made.ListFile = ListFileBeside(itemData, *grade);
    made.Items = MakeItemList(itemData, *grade, made.ListFile).Count();
    made.Result = MadeList::Outcome::Written;
    return made;
}

} // namespace sorvale::desktop
