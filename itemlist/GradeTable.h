// The grades a list can be made for, and the names of their list files.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace sorvale {

// One grade choice: the caption the user sees (it also names the list file), the literal
// searched for in each line of the item data file, and the short word sorvale-cli takes
// for it (in any letter case, beside the caption).
struct GradeOption {
    std::string Caption;
    std::string Key;
    std::string Word;
};

// The grades in their fixed order. sorvale-cli's words and "all", its help, and the words
// of the manual pages and the desktop's metadata (printed at build time by
// packaging/GradeWords.cpp, built from this table) follow from these rows.
// A grade added here also needs a button in each designed main window.
inline const auto GradeTable = std::to_array<GradeOption>({
    {"No-Grade", "crystal_type=none", "none"},
    {"D-Grade", "crystal_type=d", "D"},
    {"C-Grade", "crystal_type=c", "C"},
    {"B-Grade", "crystal_type=b", "B"},
    {"A-Grade", "crystal_type=a", "A"},
    {"S-Grade", "crystal_type=s", "S"},
});

// The row of items without a grade. The desktop program shows it but does not offer it;
// sorvale-cli makes its list when asked for it by name, but not for "all".
inline constexpr std::size_t kNoGrade = 0;

// The grade checked at start on the desktop, and sorvale-cli's when none is asked for.
inline constexpr std::size_t kDefaultGrade = 1;

// Every grade but No-Grade, as indexes into GradeTable, in its order.
std::vector<std::size_t> LetteredGrades();

// "List of items " + caption + ".txt"
std::string ListFileName(const GradeOption& grade);

} // namespace sorvale
