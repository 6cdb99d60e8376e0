// Where the windows' controls go, whatever toolkit draws them: worked out from the font the
// user reads at and from the widths of the texts, as the front end measures them in it.
// At the designed size (8 point at 96 DPI) every control has its designed place; a larger
// font, a higher DPI, or a text longer than the English one (a translation) make the
// controls, the gaps between them and the window larger, never smaller than designed.
#pragma once

#include "GradeTable.h"
#include "MakeListCommand.h"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>

namespace sorvale::desktop {

// How many grade buttons the main window has: a row of the grade table each.
inline constexpr std::size_t kGrades = std::tuple_size_v<std::remove_cvref_t<decltype(GradeTable)>>;

// A rectangle in pixels, within a window's client area (the grades: within their group).
struct Place {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool operator==(const Place&) const = default;
};

// The font the window is drawn in, as the front end finds it.
struct LayoutFont {
    // Its size against the designed one (8 point at 96 DPI): 1 at the designed size, 2 at
    // 8 point on a 200 % screen or at 16 point on a 100 % one.
    double Scale = 1;
    // The height of one line of its text, in pixels.
    int LineHeight = 13;
    // From one line to the next in a text of several, in pixels: the line's height and the
    // font's leading. None given: the line's height.
    int LineSpacing = 0;
};

// The font's scale from its size in points and the screen's DPI.
double FontScale(double points, double dpi);

// Each control of the main window, in the designed tables' order.
enum class MainControl : std::size_t {
    PathLabel,
    PathBox,
    ChooseButton,
    MakeListButton,
    AboutButton,
    GradeGroup,
    FirstGrade, // then one a row of the grade table, in its order
};

// What the main window's texts need, as the front end measures them in the window's font:
// the width in pixels that shows each one whole, with whatever the toolkit draws beside it
// (a radio button's circle, a push button's frame). Zero where a control has no text.
struct MainTexts {
    int PathLabel = 0;
    int ChooseButton = 0;
    // The widest of what Make List shows: "Make List", or "Cancel" during a run.
    int MakeListButton = 0;
    int AboutButton = 0;
    // The group's title with the frame's gap on either side of it.
    int GradeGroupTitle = 0;
    // Each grade's radio button, in the grade table's order.
    std::array<int, kGrades> Grades{};
    // The status line's parts once a list is written: the words before the list's name
    // (its count), and the name with what follows it. Both zero while it is empty.
    int StatusBefore = 0;
    int StatusRest = 0;
};

struct MainLayout {
    // Every control but the status line, by MainControl; the grades within their group.
    std::array<Place, static_cast<std::size_t>(MainControl::FirstGrade) + kGrades> Controls{};
    Place StatusLine;
    // Whether the status line takes two lines: its count on the first, the list's name on
    // the second. The name is never cut.
    bool StatusWraps = false;
    // The smallest client area that holds everything whole; the window is never smaller.
    int MinimumWidth = 0, MinimumHeight = 0;

    const Place& operator[](MainControl control) const {
        return Controls[static_cast<std::size_t>(control)];
    }
};

// The status line on two lines: the words before the list's name on the first, the name
// with its quotes on the second, so that the name is never broken. Both empty for an empty
// line.
struct StatusLines {
    std::string First;  // the count: "1234567 items in"
    std::string Before; // the second line's words before the link: the opening quote
};
StatusLines WrapStatus(const StatusLine& line);

// The main window laid out for `font` and `texts` in a client area `width` pixels wide
// (less than MinimumWidth counts as MinimumWidth). Wider than the minimum, the path box and
// the status line grow and the buttons keep to the right edge.
MainLayout LayOutMainWindow(const LayoutFont& font, const MainTexts& texts, int width = 0);

// What the About window's texts need: the widest line of the notes with the memo's
// margins, how many lines they have, the version's line, and the Close button.
struct AboutTexts {
    int NotesWidth = 0;
    int NotesLines = 0;
    int Version = 0;
    int CloseButton = 0;
};

struct AboutLayout {
    Place Notes, Version, CloseButton;
    int Width = 0, Height = 0; // the client area, which is fixed
};

AboutLayout LayOutAboutWindow(const LayoutFont& font, const AboutTexts& texts);

} // namespace sorvale::desktop
