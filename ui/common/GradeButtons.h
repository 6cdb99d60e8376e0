// The grade buttons of the main window, whatever toolkit draws them: which grade is
// selected, and where an arrow key moves the check.
#pragma once

#include "ItemList.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace sorvale::desktop {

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
// down the screen (`step` 1) or up it (-1), from the last round to the first and back, as
// in the system's radio groups; a disabled one is skipped. None when no other button is
// enabled: the check stays.
std::optional<std::size_t> GradeAfter(std::span<const GradeButton> buttons, std::size_t from,
                                      int step);

} // namespace sorvale::desktop
