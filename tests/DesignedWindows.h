// The windows as they are designed, the same on both front ends: each control's place and
// size in pixels at 96 DPI and its text, and what the arrow keys do among the grades. The
// window tests of each front end check their running windows against these tables.
#pragma once

namespace sorvale::test {

// Every control is widened where its text would be clipped otherwise, and the window with
// it. What a control keeps then: its left edge, its gap to the window's right edge, its left
// edge while it stretches with the window, or its place in the middle.
enum class Anchor { Left, Right, Stretch, Centre };

struct DesignedControl {
    const char* Window; // "MainWindow" or "AboutWindow"
    const char* Name;   // the control's name on both front ends
    int Left, Top;      // within the window's client area; the grades within their group box
    int Width, Height;
    const char* Text;   // nullptr: not compared here (the About notes have their own test)
    Anchor Anchored = Anchor::Left;
};

inline constexpr int kGradeGroupLeft = 8, kGradeGroupTop = 56;

inline constexpr DesignedControl kDesignedControls[] = {
    {"MainWindow", "pathLabel", 8, 8, 41, 13, "Itemdata"},
    {"MainWindow", "pathBox", 8, 24, 121, 21, "", Anchor::Stretch},
    {"MainWindow", "chooseButton", 136, 24, 23, 22, "...", Anchor::Right},
    // The buttons' access keys: Alt+M, Alt+A.
    {"MainWindow", "makeListButton", 128, 64, 81, 25, "&Make List", Anchor::Right},
    {"MainWindow", "aboutButton", 128, 96, 81, 25, "&About", Anchor::Right},
    {"MainWindow", "gradeGroup", kGradeGroupLeft, kGradeGroupTop, 105, 129, "Select the Grade"},
    {"MainWindow", "gradeNone", 12, 19, 80, 17, "No-Grade"},
    {"MainWindow", "gradeD", 12, 34, 80, 17, "D-Grade"},
    {"MainWindow", "gradeC", 12, 52, 80, 17, "C-Grade"},
    {"MainWindow", "gradeB", 12, 70, 80, 17, "B-Grade"},
    {"MainWindow", "gradeA", 12, 86, 80, 17, "A-Grade"},
    {"MainWindow", "gradeS", 12, 103, 80, 17, "S-Grade"},
    // Under the controls, empty until a list is written; it grows with the window's width.
    {"MainWindow", "statusLine", 8, 191, 200, 13, "", Anchor::Stretch},
    {"AboutWindow", "notes", 0, 0, 233, 169, nullptr, Anchor::Stretch},
    // The program's version, on a line of its own under the notes.
    {"AboutWindow", "versionLine", 0, 170, 233, 13, nullptr, Anchor::Stretch},
    {"AboutWindow", "closeButton", 79, 184, 75, 25, "&Close", Anchor::Centre},
};

// The client areas at 96 DPI.
inline constexpr int kMainWindowWidth = 216, kMainWindowHeight = 212;
inline constexpr int kAboutWindowWidth = 233, kAboutWindowHeight = 226;

// Where `row` must be in a client area `formWidth` wide (its window's designed width or
// wider), given its `width` there: its left edge as the row's anchor keeps it, and the
// least and most its left edge may be. A control keeps its designed place when nothing grew.
struct ExpectedLeft {
    int Least, Most;
};
inline ExpectedLeft LeftEdge(const DesignedControl& row, int formWidth, int width) {
    const int designedForm = row.Window[0] == 'M' ? kMainWindowWidth : kAboutWindowWidth;
    switch (row.Anchored) {
    case Anchor::Left:
    case Anchor::Stretch:
        return {row.Left, row.Left};
    case Anchor::Right: {
        const int left = formWidth - (designedForm - (row.Left + row.Width)) - width;
        return {left, left};
    }
    case Anchor::Centre:
        return {(formWidth - width) / 2, (formWidth - width + 1) / 2};
    }
    return {row.Left, row.Left};
}

// The gap a stretching control keeps at least to the window's right edge.
inline int RightGap(const DesignedControl& row) {
    const int designedForm = row.Window[0] == 'M' ? kMainWindowWidth : kAboutWindowWidth;
    return designedForm - (row.Left + row.Width);
}

// An arrow key pressed on a grade: the grades by their index in the grade table, which is
// also their order on the screen, top to bottom.
enum class Arrow { Up, Down, Left, Right };
struct ArrowKeyRow {
    int Before;
    Arrow Key;
    int After;
};
inline constexpr ArrowKeyRow kArrowKeyRows[] = {
    {1, Arrow::Down, 2},  {2, Arrow::Down, 3}, {4, Arrow::Down, 5},
    {5, Arrow::Down, 1},  // round from the last to the first, past No-Grade (disabled)
    {2, Arrow::Up, 1},    {5, Arrow::Up, 4},
    {1, Arrow::Up, 5},    // not to No-Grade, which is disabled: round to the last
    {3, Arrow::Right, 4}, {3, Arrow::Left, 2},
};

} // namespace sorvale::test
