/*
 * Finds grades by a button's position: the same index picks the button and its grade table entry,
 * and moving the check skips disabled buttons.
 */
#include "GradeButtons.h"

namespace sorvale::desktop {

std::optional<GradeOption> SelectedGrade(std::span<const GradeButton> buttons) {
    for (std::size_t i = 0; i < buttons.size() && i < GradeTable.size(); ++i) {
        if (buttons[i].Checked)
            return GradeOption{buttons[i].Caption, GradeTable[i].Key, GradeTable[i].Word};
    }
    return std::nullopt;
}

std::optional<std::size_t> GradeAfter(std::span<const GradeButton> buttons, std::size_t from,
                                      int step) {
    if (step != 1 && step != -1)
        return std::nullopt;
    const auto count = static_cast<std::ptrdiff_t>(buttons.size());
    // From button 1 with step 1, a disabled button 2 is passed over and 3 is returned.
    for (auto i = static_cast<std::ptrdiff_t>(from) + step; i >= 0 && i < count; i += step) {
        if (buttons[i].Enabled)
            return static_cast<std::size_t>(i);
    }
    return std::nullopt;
}

} // namespace sorvale::desktop
