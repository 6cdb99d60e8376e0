// Telling item data saved as wide text (UTF-16 or UTF-32) by its first bytes, in which no
// item can be found, so that the user can be told why a list came out empty.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvale {

// How many bytes of the start of a file WideTextKind looks at.
inline constexpr std::size_t kWideTextHead = 4096;

// What kind of wide text the start of a file, `head`, looks like, if any: "16-bit
// (Unicode)" or "32-bit (UTF-32)"; empty for 8-bit text.
std::string WideTextKind(std::string_view head);

} // namespace sorvale
