// The windows as they are designed, the same on both front ends: each control's place and
// size in pixels at 96 DPI and its text, and what the arrow keys do among the grades. The
// window tests of each front end check their running windows against these tables.
#pragma once

namespace sorvale::test {

struct DesignedControl {
    const char* window; // "MainWindow" or "AboutWindow"
    const char* name;   // the control's name on both front ends
    int left, top;      // within the window's client area; the grades within their group box
    int width, height;
    const char* text;   // nullptr: not compared here (the About notes have their own test)
    bool mayWiden;      // a label or button is widened where its text would be clipped
};

inline constexpr int kGradeGroupLeft = 8, kGradeGroupTop = 56;

inline constexpr DesignedControl kDesignedControls[] = {
    {"MainWindow", "pathLabel", 8, 8, 41, 13, "Itemdata", true},
    {"MainWindow", "pathBox", 8, 24, 121, 21, "", false},
    {"MainWindow", "chooseButton", 136, 24, 23, 22, "...", false},
    // The buttons' access keys: Alt+M, Alt+A.
    {"MainWindow", "makeListButton", 128, 64, 81, 25, "&Make List", false},
    {"MainWindow", "aboutButton", 128, 96, 81, 25, "&About", false},
    {"MainWindow", "gradeGroup", kGradeGroupLeft, kGradeGroupTop, 105, 129, "Select the Grade",
     false},
    {"MainWindow", "gradeNone", 12, 19, 80, 17, "No-Grade", true},
    {"MainWindow", "gradeD", 12, 34, 80, 17, "D-Grade", true},
    {"MainWindow", "gradeC", 12, 52, 80, 17, "C-Grade", true},
    {"MainWindow", "gradeB", 12, 70, 80, 17, "B-Grade", true},
    {"MainWindow", "gradeA", 12, 86, 80, 17, "A-Grade", true},
    {"MainWindow", "gradeS", 12, 103, 80, 17, "S-Grade", true},
    // Under the controls, empty until a list is written; it grows with the window's width.
    {"MainWindow", "statusLine", 8, 191, 200, 13, "", false},
    {"AboutWindow", "notes", 0, 0, 233, 169, nullptr, false},
    {"AboutWindow", "closeButton", 79, 184, 75, 25, "&Close", false},
};

// The client areas at 96 DPI.
inline constexpr int kMainWindowWidth = 216, kMainWindowHeight = 212;
inline constexpr int kAboutWindowWidth = 233, kAboutWindowHeight = 226;

// An arrow key pressed on a grade: the grades by their index in the grade table, which is
// also their order on the screen, top to bottom.
enum class Arrow { Up, Down, Left, Right };
struct ArrowKeyRow {
    int before;
    Arrow key;
    int after;
};
inline constexpr ArrowKeyRow kArrowKeyRows[] = {
    {1, Arrow::Down, 2},  {2, Arrow::Down, 3}, {4, Arrow::Down, 5},
    {5, Arrow::Down, 1},  // round from the last to the first, past No-Grade (disabled)
    {2, Arrow::Up, 1},    {5, Arrow::Up, 4},
    {1, Arrow::Up, 5},    // not to No-Grade, which is disabled: round to the last
    {3, Arrow::Right, 4}, {3, Arrow::Left, 2},
};

} // namespace sorvale::test
