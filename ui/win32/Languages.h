// The desktop program in the user's language on Windows: its texts from the catalogues it
// holds (po/, as resources), in the user's display language, and numbers as the user's
// regional settings write them.
#pragma once

#include <cstdint>
#include <string>

// At start, before any text is made.
void UseUserLanguage();

// `n` as the user's regional settings write it, grouped, no decimals: "1.029.759" in German.
std::string LocaleNumber(std::uint64_t n);
