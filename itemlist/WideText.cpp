#include "WideText.h"

#include <algorithm>
#include <utility>

namespace sorvale {

std::string WideTextKind(std::string_view head) {
    const auto nuls = [&](std::size_t width, std::size_t at, std::size_t from) {
        std::size_t count = 0;
        for (std::size_t i = from + at; i < head.size(); i += width)
            count += head[i] == '\0';
        return count;
    };
    // UTF-32: a byte-order mark, or characters whose three high bytes are NUL.
    if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        head.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
        return "32-bit (UTF-32)";
    if (const std::size_t units = head.size() / 4; units >= 4) {
        for (const auto& [high, low] : {std::pair{1, 0}, std::pair{0, 3}}) {
            const std::size_t zeroHigh =
                std::min({nuls(4, high, 0), nuls(4, high + 1, 0), nuls(4, high == 1 ? 3 : 2, 0)});
            if (zeroHigh * 4 >= units * 3 && nuls(4, low, 0) * 8 <= units)
                return "32-bit (UTF-32)";
        }
    }
    // UTF-16: ASCII-heavy text has NUL in most high bytes and in almost no low byte. After
    // a byte-order mark a little of it is enough; without one it takes more.
    const bool bom = head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
    const std::size_t from = bom ? 2 : 0;
    const std::size_t units = (head.size() - std::min(head.size(), from)) / 2;
    if (units < (bom ? 2u : 8u))
        return {};
    for (std::size_t high = 0; high < 2; ++high) {
        const std::size_t zeroHigh = nuls(2, high, from);
        const std::size_t zeroLow = nuls(2, 1 - high, from);
        if (bom && high != (head[0] == '\xFF' ? 1u : 0u))
            continue;
        if (bom ? zeroHigh * 2 >= units && zeroLow * 4 < units
                : zeroHigh * 4 >= units * 3 && zeroLow * 16 <= units)
            return "16-bit (Unicode)";
    }
    return {};
}

} // namespace sorvale
