// The windows' layout, without a display: designed at 8 point, larger in proportion with a
// larger font or screen, and as large as its texts need, for every front end.
#include "Layout.h"
#include "DesignedWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace sorvale::desktop {
namespace {

using test::kDesignedControls;

// The main window's control that the designed table calls `name`; the status line is
// MainControl's end.
std::size_t MainIndex(std::string_view name) {
    const std::string_view names[] = {"pathLabel",   "pathBox",    "chooseButton", "makeListButton",
                                      "aboutButton", "gradeGroup", "gradeNone",    "gradeD",
                                      "gradeC",      "gradeB",     "gradeA",       "gradeS"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (names[i] == name)
            return i;
    }
    return std::size(names);
}

Place MainPlace(const MainLayout& layout, std::string_view name) {
    const std::size_t i = MainIndex(name);
    return i < layout.Controls.size() ? layout.Controls[i] : layout.StatusLine;
}

Place AboutPlace(const AboutLayout& layout, std::string_view name) {
    return name == "notes"         ? layout.Notes
           : name == "versionLine" ? layout.Version
                                   : layout.CloseButton;
}

int Scaled(int pixels, double scale) {
    return static_cast<int>(std::floor(pixels * scale + 0.5));
}

// What each designed text needs at `scale`: its designed width times `longer` (1 for the
// English texts, which fit; 4/3 for a translation a third longer).
MainTexts DesignedTexts(double scale, double longer) {
    const auto need = [&](int designed) {
        return static_cast<int>(std::floor(designed * scale * longer));
    };
    MainTexts texts;
    // The English texts as they measure at 8 point in the classic font, with their frames.
    texts.PathLabel = need(41);
    texts.ChooseButton = need(23);
    texts.MakeListButton = need(70);
    texts.AboutButton = need(50);
    texts.GradeGroupTitle = need(95);
    for (std::size_t i = 0; i < texts.Grades.size(); ++i)
        texts.Grades[i] = need(70);
    return texts;
}

// The main window as every front end must draw it: each control inside the client area, no
// two overlapping but the grades inside their group, and each as wide as its text needs.
void ExpectWhole(const MainLayout& layout, const MainTexts& texts, int width, int line,
                 double scale) {
    const auto inside = [&](const Place& p, const char* what) {
        EXPECT_GE(p.Left, 0) << what;
        EXPECT_GE(p.Top, 0) << what;
        EXPECT_LE(p.Right(), width) << what;
        EXPECT_LE(p.Bottom(), layout.MinimumHeight) << what;
    };
    const auto apart = [](const Place& a, const Place& b, const char* what) {
        const bool overlap =
            a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
        EXPECT_FALSE(overlap) << what;
    };
    const auto& at = layout;
    inside(at[MainControl::PathLabel], "label");
    inside(at[MainControl::PathBox], "path box");
    inside(at[MainControl::ChooseButton], "...");
    inside(at[MainControl::MakeListButton], "Make List");
    inside(at[MainControl::AboutButton], "About");
    inside(at[MainControl::GradeGroup], "group");
    inside(layout.StatusLine, "status line");
    apart(at[MainControl::PathBox], at[MainControl::ChooseButton], "path box and ...");
    apart(at[MainControl::GradeGroup], at[MainControl::MakeListButton], "group and Make List");
    apart(at[MainControl::GradeGroup], at[MainControl::AboutButton], "group and About");
    apart(at[MainControl::MakeListButton], at[MainControl::AboutButton], "the buttons");
    apart(at[MainControl::GradeGroup], layout.StatusLine, "group and status line");
    apart(at[MainControl::PathLabel], at[MainControl::PathBox], "label and path box");
    EXPECT_GE(at[MainControl::PathBox].Width, Scaled(121, scale) - 1)
        << "the path box never narrower than designed";
    EXPECT_GE(at[MainControl::PathLabel].Width, texts.PathLabel);
    EXPECT_GE(at[MainControl::ChooseButton].Width, texts.ChooseButton);
    EXPECT_GE(at[MainControl::MakeListButton].Width, texts.MakeListButton);
    EXPECT_GE(at[MainControl::AboutButton].Width, texts.AboutButton);
    EXPECT_GE(at[MainControl::GradeGroup].Width, texts.GradeGroupTitle);
    const Place& group = at[MainControl::GradeGroup];
    for (std::size_t i = 0; i < kGrades; ++i) {
        SCOPED_TRACE("grade " + std::to_string(i));
        const Place& grade = layout.Controls[static_cast<std::size_t>(MainControl::FirstGrade) + i];
        EXPECT_GE(grade.Width, texts.Grades[i]);
        EXPECT_LE(grade.Right(), group.Width);
        EXPECT_LE(grade.Bottom(), group.Height);
        // The designed grades touch (their boxes overlap by a pixel or two): each line of
        // text clear of the one above, though.
        if (i > 0) {
            const Place& above =
                layout.Controls[static_cast<std::size_t>(MainControl::FirstGrade) + i - 1];
            EXPECT_GE(grade.Top - above.Top, line);
        }
    }
    if (layout.StatusWraps) {
        EXPECT_GE(layout.StatusLine.Width, std::max(texts.StatusBefore, texts.StatusRest));
    } else {
        EXPECT_GE(layout.StatusLine.Width, texts.StatusBefore + texts.StatusRest);
    }
}

TEST(Layout, TheStatusLineBreaksBeforeTheListsName) {
    const auto lines = WrapStatus({"1234567 items in \"", "List of items D-Grade.txt", "\""});
    EXPECT_EQ(lines.First, "1234567 items in");
    EXPECT_EQ(lines.Before, "\"");
    EXPECT_EQ(WrapStatus({"\"", "x", "\""}).Before, "\"");
    EXPECT_EQ(WrapStatus({"\"", "x", "\""}).First, "");
}

TEST(Layout, AtEightPointIsTheDesignedOne) {
    const LayoutFont font{1, 13};
    const MainTexts texts = DesignedTexts(1, 1);
    const MainLayout main = LayOutMainWindow(font, texts);
    const AboutLayout about = LayOutAboutWindow(font, {220, 12, 60, 50});
    for (const auto& row : kDesignedControls) {
        SCOPED_TRACE(row.Name);
        const bool isMain = std::string_view(row.Window) == "MainWindow";
        const Place place = isMain ? MainPlace(main, row.Name) : AboutPlace(about, row.Name);
        EXPECT_EQ(place, (Place{row.Left, row.Top, row.Width, row.Height}));
    }
    EXPECT_EQ(main.MinimumWidth, test::kMainWindowWidth);
    EXPECT_EQ(main.MinimumHeight, test::kMainWindowHeight);
    EXPECT_FALSE(main.StatusWraps);
    EXPECT_EQ(about.Width, test::kAboutWindowWidth);
    EXPECT_EQ(about.Height, test::kAboutWindowHeight);
    ExpectWhole(main, texts, main.MinimumWidth, font.LineHeight, font.Scale);
}

// 200 % at 8 point, 14 point at 100 %, 150 %, 125 % at 9 point (Windows' own message font):
// everything larger in proportion, nothing moved otherwise.
TEST(Layout, ALargerFontMakesEverythingLargerInProportion) {
    EXPECT_DOUBLE_EQ(FontScale(8, 96), 1);
    EXPECT_DOUBLE_EQ(FontScale(8, 192), 2);
    EXPECT_DOUBLE_EQ(FontScale(14, 96), 1.75);
    for (const double scale : {2.0, 1.75, 1.5, FontScale(9, 120)}) {
        SCOPED_TRACE(scale);
        const LayoutFont font{scale, Scaled(13, scale)};
        const MainTexts texts = DesignedTexts(scale, 1);
        const MainLayout main = LayOutMainWindow(font, texts);
        for (const auto& row : kDesignedControls) {
            SCOPED_TRACE(row.Name);
            if (std::string_view(row.Window) != "MainWindow")
                continue;
            const Place place = MainPlace(main, row.Name);
            EXPECT_EQ(place.Left, Scaled(row.Left, scale));
            EXPECT_EQ(place.Top, Scaled(row.Top, scale));
            EXPECT_EQ(place.Height, Scaled(row.Height, scale));
            // The path box's end follows "..."'s, and the buttons the window's edge.
            EXPECT_LE(std::abs(place.Width - Scaled(row.Width, scale)), 1);
        }
        EXPECT_EQ(main.MinimumWidth, Scaled(test::kMainWindowWidth, scale));
        EXPECT_EQ(main.MinimumHeight, Scaled(test::kMainWindowHeight, scale));
        const AboutLayout about =
            LayOutAboutWindow(font, {Scaled(220, scale), 12, Scaled(60, scale), Scaled(50, scale)});
        EXPECT_EQ(about.Width, Scaled(test::kAboutWindowWidth, scale));
        EXPECT_EQ(about.Height, Scaled(test::kAboutWindowHeight, scale));
        EXPECT_LE(std::abs(about.CloseButton.Left - Scaled(79, scale)), 1);
        ExpectWhole(main, texts, main.MinimumWidth, font.LineHeight, font.Scale);
    }
}

// A translation a third longer, or a font wider than the classic one: each control as wide
// as its text, the group and the window larger to hold them, nothing overlapping, at the
// designed size and larger, and in a window the user made wider.
TEST(Layout, LongerTextsGetTheirRoomAndTheWindowGrows) {
    for (const double scale : {1.0, 2.0, 1.75}) {
        SCOPED_TRACE(scale);
        const LayoutFont font{scale, Scaled(13, scale)};
        const MainTexts texts = DesignedTexts(scale, 4.0 / 3);
        const MainLayout main = LayOutMainWindow(font, texts);
        EXPECT_GT(main.MinimumWidth, Scaled(test::kMainWindowWidth, scale));
        ExpectWhole(main, texts, main.MinimumWidth, font.LineHeight, font.Scale);
        // Never narrower than designed.
        for (const auto& row : kDesignedControls) {
            if (std::string_view(row.Window) == "MainWindow") {
                EXPECT_GE(MainPlace(main, row.Name).Width, Scaled(row.Width, scale) - 1)
                    << row.Name;
            }
        }
        // Asked for less than the minimum, the window gets the minimum; wider, the buttons
        // keep to the right edge and the path box takes the room.
        EXPECT_EQ(LayOutMainWindow(font, texts, 10).MinimumWidth, main.MinimumWidth);
        const int wide = main.MinimumWidth + 100;
        const MainLayout wider = LayOutMainWindow(font, texts, wide);
        ExpectWhole(wider, texts, wide, font.LineHeight, font.Scale);
        EXPECT_EQ(wider[MainControl::MakeListButton].Left,
                  main[MainControl::MakeListButton].Left + 100);
        EXPECT_EQ(wider[MainControl::PathBox].Width, main[MainControl::PathBox].Width + 100);
        EXPECT_EQ(wider[MainControl::GradeGroup], main[MainControl::GradeGroup]);

        const AboutTexts notes{Scaled(300, scale), 12, Scaled(260, scale), Scaled(100, scale)};
        const AboutLayout about = LayOutAboutWindow(font, notes);
        EXPECT_GE(about.Notes.Width, notes.NotesWidth);
        EXPECT_GE(about.Version.Width, notes.Version);
        EXPECT_GE(about.CloseButton.Width, notes.CloseButton);
        EXPECT_LE(about.CloseButton.Right(), about.Width);
        EXPECT_LE(std::abs(about.CloseButton.Left - (about.Width - about.CloseButton.Right())), 2)
            << "Close in the middle";
        EXPECT_LE(about.CloseButton.Bottom(), about.Height);
    }
}

// A taller font than the classic one at its size: lines stay whole, what is below moves down.
TEST(Layout, ATallerLineMovesWhatIsBelow) {
    const LayoutFont font{1, 16};
    const MainTexts texts = DesignedTexts(1, 1);
    const MainLayout main = LayOutMainWindow(font, texts);
    EXPECT_EQ(main[MainControl::PathLabel].Height, 16);
    EXPECT_EQ(main[MainControl::PathBox].Top, 24 + 3);
    EXPECT_GE(main.StatusLine.Height, 16);
    ExpectWhole(main, texts, main.MinimumWidth, font.LineHeight, font.Scale);
    // Two lines of text with the font's leading between them.
    MainTexts wrapping = texts;
    wrapping.StatusBefore = 150;
    wrapping.StatusRest = 150;
    const MainLayout wrapped = LayOutMainWindow({1, 16, 18}, wrapping);
    EXPECT_TRUE(wrapped.StatusWraps);
    EXPECT_EQ(wrapped.StatusLine.Height, 2 * 18);
    EXPECT_EQ(wrapped.MinimumHeight, main.MinimumHeight + 2 * 18 - 16);
    const AboutLayout about = LayOutAboutWindow(font, {220, 12, 60, 50});
    EXPECT_GE(about.Notes.Height, 12 * 16);
    EXPECT_GE(about.Version.Top, about.Notes.Bottom());
    EXPECT_GE(about.CloseButton.Top, about.Version.Bottom());
    EXPECT_LE(about.CloseButton.Bottom(), about.Height);
}

// The status line: whole on one line where it fits; else the count on one line and the
// list's name on the next, the window one line taller; the name never cut, however long.
TEST(Layout, TheStatusLineWrapsRatherThanCutTheListsName) {
    struct Row {
        const char* What;
        double Scale;
        int Before, Rest, Width; // the texts' widths, the client area asked for
        bool Wraps;
    };
    const Row rows[] = {
        {"fits", 1, 70, 125, 0, false},
        {"just fits", 1, 75, 125, 0, false},
        {"one pixel too long", 1, 76, 125, 0, true},
        {"a large count", 1, 95, 130, 0, true},
        {"a large count in a wider window", 1, 95, 130, 300, false},
        {"at 200 %", 2, 190, 260, 0, true},
        {"a name wider than the window", 1, 60, 400, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        const LayoutFont font{row.Scale, Scaled(13, row.Scale)};
        MainTexts texts = DesignedTexts(row.Scale, 1);
        texts.StatusBefore = row.Before;
        texts.StatusRest = row.Rest;
        const MainLayout main = LayOutMainWindow(font, texts, row.Width);
        EXPECT_EQ(main.StatusWraps, row.Wraps);
        const int line = Scaled(13, row.Scale);
        EXPECT_EQ(main.StatusLine.Height, row.Wraps ? 2 * line : line);
        EXPECT_EQ(main.MinimumHeight,
                  Scaled(test::kMainWindowHeight, row.Scale) + (row.Wraps ? line : 0));
        ExpectWhole(main, texts, std::max(row.Width, main.MinimumWidth), font.LineHeight,
                    font.Scale);
    }
}

} // namespace
} // namespace sorvale::desktop
