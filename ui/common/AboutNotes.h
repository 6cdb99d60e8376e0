// The About window's notes: usage and credits, the same on every front end.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace sorvale::desktop {

// The notes, one entry a line.
inline constexpr std::string_view kAboutNotes[] = {
    "Usage:",
    "-Save your itemdata.txt in ANSI",
    "-Select your itemdata",
    "-Select the Grade",
    "-Press \"Make List\"",
    "Ready!! a txt file will be saved on ",
    "the same folder where you've placed the itemdata.",
    "",
    "Program maded by Tarvel",
    "Drevane Team",
    "",
    "For Spam and more: info@example.org",
};

// The notes as one text, `lineEnd` between their lines (a multi-line edit control on
// Windows wants CR LF).
inline std::string AboutNotes(std::string_view lineEnd = "\n") {
    std::string text;
    for (std::size_t i = 0; i < std::size(kAboutNotes); ++i) {
        if (i > 0)
            text += lineEnd;
        text += kAboutNotes[i];
    }
    return text;
}

} // namespace sorvale::desktop
