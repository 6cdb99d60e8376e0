#include "WideText.h"

#include "Texts.h"

#include <algorithm>
#include <utility>

namespace sorvale {

namespace {

constexpr std::string_view kUtf32LeMark("\xFF\xFE\0\0", 4);
constexpr std::string_view kUtf32BeMark("\0\0\xFE\xFF", 4);
constexpr std::string_view kUtf16LeMark("\xFF\xFE", 2);
constexpr std::string_view kUtf16BeMark("\xFE\xFF", 2);

std::size_t Nuls(std::string_view head, std::size_t width, std::size_t at, std::size_t from) {
    std::size_t count = 0;
    for (std::size_t i = from + at; i < head.size(); i += width)
        count += head[i] == '\0';
    return count;
}

// Whether `head` looks like UTF-32 without a byte order mark: characters whose three high
// bytes are NUL.
bool LooksLikeUtf32(std::string_view head) {
    const std::size_t units = head.size() / 4;
    if (units < 4)
        return false;
    for (const auto& [high, low] : {std::pair{1, 0}, std::pair{0, 3}}) {
        const std::size_t zeroHigh = std::min({Nuls(head, 4, high, 0), Nuls(head, 4, high + 1, 0),
                                               Nuls(head, 4, high == 1 ? 3 : 2, 0)});
        if (zeroHigh * 4 >= units * 3 && Nuls(head, 4, low, 0) * 8 <= units)
            return true;
    }
    return false;
}

// Which byte of a UTF-16 unit is its high one (0 or 1) where `head` looks like UTF-16:
// ASCII-heavy text has NUL in most high bytes and in almost no low byte. After a byte order
// mark a little of it is enough; without one it takes more. -1 where it does not.
int Utf16HighByte(std::string_view head) {
    const bool bom = head.starts_with(kUtf16LeMark) || head.starts_with(kUtf16BeMark);
    const std::size_t from = bom ? 2 : 0;
    const std::size_t units = (head.size() - std::min(head.size(), from)) / 2;
    if (units < (bom ? 2u : 8u))
        return -1;
    for (std::size_t high = 0; high < 2; ++high) {
        const std::size_t zeroHigh = Nuls(head, 2, high, from);
        const std::size_t zeroLow = Nuls(head, 2, 1 - high, from);
        if (bom && high != (head[0] == '\xFF' ? 1u : 0u))
            continue;
        if (bom ? zeroHigh * 2 >= units && zeroLow * 4 < units
                : zeroHigh * 4 >= units * 3 && zeroLow * 16 <= units)
            return static_cast<int>(high);
    }
    return -1;
}

} // namespace

TextEncoding TextEncodingOf(std::string_view head) {
    if (head.starts_with(kUtf32LeMark))
        return TextEncoding::Utf32Le;
    if (head.starts_with(kUtf32BeMark))
        return TextEncoding::Utf32Be;
    if (head.starts_with(kUtf16LeMark))
        return TextEncoding::Utf16Le;
    if (head.starts_with(kUtf16BeMark))
        return TextEncoding::Utf16Be;
    if (LooksLikeUtf32(head))
        return TextEncoding::EightBit; // without a mark, not read: WideTextKind tells it
    switch (Utf16HighByte(head)) {
    case 0:
        return TextEncoding::Utf16Be;
    case 1:
        return TextEncoding::Utf16Le;
    default:
        return TextEncoding::EightBit;
    }
}

std::size_t UnitWidth(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        return 2;
    case TextEncoding::Utf32Le:
    case TextEncoding::Utf32Be:
        return 4;
    case TextEncoding::EightBit:
        break;
    }
    return 1;
}

std::string_view ByteOrderMark(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16Le:
        return kUtf16LeMark;
    case TextEncoding::Utf16Be:
        return kUtf16BeMark;
    case TextEncoding::Utf32Le:
        return kUtf32LeMark;
    case TextEncoding::Utf32Be:
        return kUtf32BeMark;
    case TextEncoding::EightBit:
        break;
    }
    return {};
}

std::string WideTextKind(std::string_view head) {
    // UTF-32: a byte-order mark, or characters whose three high bytes are NUL.
    if (head.starts_with(kUtf32LeMark) || head.starts_with(kUtf32BeMark) || LooksLikeUtf32(head))
        return Tr("32-bit (UTF-32)");
    if (Utf16HighByte(head) >= 0)
        return Tr("16-bit (Unicode)");
    return {};
}

} // namespace sorvale
