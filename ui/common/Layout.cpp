#include "Layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace sorvale::desktop {

namespace {

// The designed windows, in pixels at 96 DPI and 8 point.
constexpr int kMainWidth = 216, kMainHeight = 212;
constexpr int kMargin = 8;       // the left edge to the controls, the status line's ends
constexpr int kGradeLeft = 12;     // a grade within its group
constexpr int kGradeRightGap = 13; // a grade's designed right end to the group's
constexpr int kGroupTop = 56;
// The grades' tops in their group; a grade beyond the designed ones goes below the last.
constexpr int kGradeTops[] = {19, 34, 52, 70, 86, 103};
constexpr int kGradeStep = 17;
constexpr Place kPathLabel{8, 8, 41, 13}, kPathBox{8, 24, 121, 21}, kChooseButton{136, 24, 23, 22},
    kMakeListButton{128, 64, 81, 25}, kAboutButton{128, 96, 81, 25},
    kGradeGroup{8, kGroupTop, 105, 129}, kStatusLine{8, 191, 200, 13};
constexpr int kGradeWidth = 80, kGradeHeight = 17;

constexpr int kAboutWidth = 233, kAboutHeight = 226;
constexpr Place kNotes{0, 0, 233, 169}, kVersion{0, 170, 233, 13}, kCloseButton{79, 184, 75, 25};
constexpr int kNotesMargins = 4; // above and below the lines, within the memo

// Designed pixels at the font's scale, rounded as Windows' MulDiv rounds.
struct Scaler {
    double Scale;
    int operator()(int pixels) const { return static_cast<int>(std::floor(pixels * Scale + 0.5)); }
    Place operator()(const Place& place) const {
        return {(*this)(place.Left), (*this)(place.Top), (*this)(place.Width),
                (*this)(place.Height)};
    }
};

} // namespace

StatusLines WrapStatus(const StatusLine& line) {
    // At the last space before the link: "8 items in" / "\"List of items D-Grade.txt\"".
    const std::size_t space = line.Before.find_last_of(' ');
    if (space == std::string::npos)
        return {{}, line.Before};
    return {line.Before.substr(0, space), line.Before.substr(space + 1)};
}

double FontScale(double points, double dpi) {
    return points / 8 * dpi / 96;
}

MainLayout LayOutMainWindow(const LayoutFont& font, const MainTexts& texts, int width) {
    const Scaler s{font.Scale > 0 ? font.Scale : 1};
    const int line = std::max(font.LineHeight, 1);
    MainLayout layout;
    auto& c = layout.Controls;
    const auto at = [&c](MainControl control) -> Place& {
        return c[static_cast<std::size_t>(control)];
    };

    // The label: as wide and as tall as its text; what is under it moves down as it grows.
    Place& label = at(MainControl::PathLabel);
    label = s(kPathLabel);
    label.Width = std::max(label.Width, texts.PathLabel);
    label.Height = std::max(label.Height, line);
    const int down = label.Height - s(kPathLabel.Height);

    // The grades, each as wide as its text and clear of the line above; the group holds
    // them and its title, and what is under it moves down as it grows.
    int gradesRight = 0, gradesBottom = 0; // the group's room for them
    for (std::size_t i = 0; i < texts.Grades.size(); ++i) {
        Place& grade = c[static_cast<std::size_t>(MainControl::FirstGrade) + i];
        const int designedTop =
            i < std::size(kGradeTops)
                ? kGradeTops[i]
                : kGradeTops[std::size(kGradeTops) - 1] +
                      kGradeStep * static_cast<int>(i + 1 - std::size(kGradeTops));
        grade = {s(kGradeLeft), s(designedTop), std::max(s(kGradeWidth), texts.Grades[i]),
                 std::max(s(kGradeHeight), line)};
        if (i > 0)
            grade.Top = std::max(
                grade.Top, c[static_cast<std::size_t>(MainControl::FirstGrade) + i - 1].Top + line);
        gradesRight = std::max(gradesRight, grade.Right() + s(kGradeRightGap));
        // How far it reaches below its designed place (the group grows by as much).
        gradesBottom =
            std::max(gradesBottom, grade.Top - s(designedTop) + grade.Height - s(kGradeHeight));
    }
    Place& group = at(MainControl::GradeGroup);
    group = s(kGradeGroup);
    group.Top += down;
    group.Width = std::max({group.Width, gradesRight, texts.GradeGroupTitle});
    group.Height += gradesBottom;
    const int groupDown = down + group.Height - s(kGradeGroup.Height);

    // The buttons: one column, as wide as the widest text, right of the group.
    const int buttonsWidth =
        std::max({s(kMakeListButton.Width), texts.MakeListButton, texts.AboutButton});
    const int chooseWidth = std::max(s(kChooseButton.Width), texts.ChooseButton);

    // The status line: whole on one line where it fits, else its count on one line and the
    // list's name on the next. Never narrower than its longest line.
    const int statusLongest = std::max(texts.StatusBefore, texts.StatusRest);

    // Wider than designed by what the widest row grew by: the rows are designed to fill it.
    const int designedWidth = s(kMainWidth);
    const int minimumWidth =
        designedWidth +
        std::max({0, label.Right() + s(kMargin) - designedWidth,
                  (group.Width - s(kGradeGroup.Width)) + (buttonsWidth - s(kMakeListButton.Width)),
                  // The path box never narrower than designed beside a wider "...".
                  chooseWidth - s(kChooseButton.Width), statusLongest - s(kStatusLine.Width)});
    const int clientWidth = std::max(width, minimumWidth);
    const int wider = clientWidth - designedWidth;

    for (const auto& [control, designed] : {std::pair{MainControl::MakeListButton, kMakeListButton},
                                            std::pair{MainControl::AboutButton, kAboutButton}}) {
        Place& button = at(control);
        button = s(designed);
        button.Left += wider - (buttonsWidth - button.Width);
        button.Top += down;
        button.Width = buttonsWidth;
    }
    Place& choose = at(MainControl::ChooseButton);
    choose = s(kChooseButton);
    choose.Left += wider - (chooseWidth - choose.Width);
    choose.Top += down;
    choose.Width = chooseWidth;
    Place& path = at(MainControl::PathBox);
    path = s(kPathBox);
    path.Top += down;
    path.Width += wider - (chooseWidth - s(kChooseButton.Width));

    Place& status = layout.StatusLine;
    status = s(kStatusLine);
    status.Top += groupDown;
    status.Width += wider;
    status.Height = std::max(status.Height, line);
    layout.StatusWraps = texts.StatusBefore + texts.StatusRest > status.Width;
    const int spacing = std::max(font.LineSpacing, line);
    if (layout.StatusWraps)
        status.Height = std::max(status.Height + spacing, 2 * spacing);

    layout.MinimumWidth = minimumWidth;
    layout.MinimumHeight = s(kMainHeight) + groupDown + (status.Height - s(kStatusLine.Height));
    return layout;
}

AboutLayout LayOutAboutWindow(const LayoutFont& font, const AboutTexts& texts) {
    const Scaler s{font.Scale > 0 ? font.Scale : 1};
    const int line = std::max(font.LineHeight, 1);
    AboutLayout layout;
    const int closeWidth = std::max(s(kCloseButton.Width), texts.CloseButton);
    layout.Width = std::max({s(kAboutWidth), texts.NotesWidth, texts.Version + 2 * s(kMargin),
                             closeWidth + 2 * s(kMargin)});

    layout.Notes = s(kNotes);
    layout.Notes.Width = layout.Width;
    // A memo's lines are as far apart as the font's line spacing, leading included.
    const int noteLine = std::max(line, font.LineSpacing);
    layout.Notes.Height =
        std::max(layout.Notes.Height, texts.NotesLines * noteLine + s(kNotesMargins));
    const int down = layout.Notes.Height - s(kNotes.Height);

    layout.Version = s(kVersion);
    layout.Version.Top += down;
    layout.Version.Width = layout.Width;
    layout.Version.Height = std::max(layout.Version.Height, line);
    const int versionDown = down + layout.Version.Height - s(kVersion.Height);

    layout.CloseButton = s(kCloseButton);
    // In the middle, rounded as the designed place is.
    layout.CloseButton.Left = (layout.Width - closeWidth + 1) / 2;
    layout.CloseButton.Top += versionDown;
    layout.CloseButton.Width = closeWidth;

    layout.Height = s(kAboutHeight) + versionDown;
    return layout;
}

} // namespace sorvale::desktop
