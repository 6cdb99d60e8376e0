// Numbers in the desktop program's texts, as the user's locale writes them ("1.029.759" in
// German, "1 029 759" in French). Only the toolkit knows the locale's way: each front end
// hands its own at start. Until then, and in sorvale-cli, numbers are plain digits, which
// scripts read.
#pragma once

#include <cstdint>
#include <string>

namespace sorvale::desktop {

using NumberFormat = std::string (*)(std::uint64_t);

// From now on ShownNumber writes numbers with `format`, UTF-8 text.
void UseNumberFormat(NumberFormat format);

// `n` as the desktop shows it.
std::string ShownNumber(std::uint64_t n);

} // namespace sorvale::desktop
