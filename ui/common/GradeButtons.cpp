/*
 * Pairs buttons with grade table rows by index alone, and walks the same span in a circle for the
 * arrow keys.
 */
#include "GradeButtons.h"

namespace sorvale::desktop {

std::optional<GradeOption> SelectedGrade(std::span<const GradeButton> buttons) {
    // A checked button beyond the table's last row has no key, so it counts as none.
    for (std::size_t i = 0; i < buttons.size() && i < GradeTable.size(); ++i) {
        if (buttons[i].Checked)
            return GradeOption{buttons[i].Caption, GradeTable[i].Key, GradeTable[i].Word};
    }
    return std::nullopt;
}

std::optional<std::size_t> GradeAfter(std::span<const GradeButton> buttons, std::size_t from,
                                      int step) {
    if ((step != 1 && step != -1) || buttons.empty() || from >= buttons.size())
        return std::nullopt;
    // Round the group, as Windows' radio groups go: past either end to the other.
    const std::size_t count = buttons.size();
    // Up is count - 1 forward, keeping the unsigned index from going below zero: of 6 buttons, 0
    // goes to (0 + 5) % 6 = 5.
    const std::size_t forward = step == 1 ? 1 : count - 1;
    for (std::size_t i = (from + forward) % count; i != from; i = (i + forward) % count) {
        if (buttons[i].Enabled)
            return i;
    }
    return std::nullopt;
}

} // namespace sorvale::desktop
