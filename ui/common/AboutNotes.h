// The About window's notes: usage and credits, the same on every front end.
#pragma once

#include "Texts.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace sorvale::desktop {

// The notes, one entry a line. The usage lines are translated where shown; the credit
// lines are the same in every language.
inline constexpr const char* kAboutNotes[] = {
    TrMark("Usage:"),
    TrMark("-Save your itemdata.txt in ANSI"),
    TrMark("-Select your itemdata"),
    TrMark("-Select the Grade"),
    TrMark("-Press \"Make List\""),
    // TRANSLATORS: this line and the next are one sentence, broken where the window's
    // width breaks it; break yours where it reads well, each line as short as this.
    TrMark("Ready!! a txt file will be saved on "),
    TrMark("the same folder where you've placed the itemdata."),
    "",
    "Program maded by Tarvel",
    "Drevane Team",
    "",
    "For Spam and more: info@example.org",
};

// The notes as one text, in the user's language, `lineEnd` between their lines (a
// multi-line edit control on Windows wants CR LF).
inline std::string AboutNotes(std::string_view lineEnd = "\n") {
    std::string text;
    for (std::size_t i = 0; i < std::size(kAboutNotes); ++i) {
        if (i > 0)
            text += lineEnd;
        text += Tr(kAboutNotes[i]);
    }
    return text;
}

} // namespace sorvale::desktop
