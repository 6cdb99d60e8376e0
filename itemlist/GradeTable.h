// The grades a list can be made for, and the names of their list files.
#pragma once

#include <array>
#include <string>

namespace sorvale {

// One grade choice: the caption the user sees (it also names the list file) and the
// literal searched for in each line of the item data file.
struct GradeOption {
    std::string Caption;
    std::string Key;
};

// The grades in their fixed order. The first ("No-Grade") is never offered to the user.
extern const std::array<GradeOption, 6> GradeTable;

// "List of items " + caption + ".txt"
std::string ListFileName(const GradeOption& grade);

} // namespace sorvale
