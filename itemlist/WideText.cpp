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

// How many of the bytes at `at` of each `width`-byte unit of `head` are NUL.
std::size_t Nuls(std::string_view head, std::size_t width, std::size_t at) {
    std::size_t count = 0;
    for (std::size_t i = at; i < head.size(); i += width)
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
        const std::size_t zeroHigh = std::min({Nuls(head, 4, high), Nuls(head, 4, high + 1),
                                               Nuls(head, 4, high == 1 ? 3 : 2)});
        if (zeroHigh * 4 >= units * 3 && Nuls(head, 4, low) * 8 <= units)
            return true;
    }
    return false;
}

// Which byte of a UTF-16 unit is its high one (0 or 1) where `head`, which has no byte
// order mark, looks like UTF-16: ASCII-heavy text has NUL in most high bytes and in almost
// no low byte. -1 where it does not, or is too short to tell.
int Utf16HighByte(std::string_view head) {
    const std::size_t units = head.size() / 2;
    if (units < 8)
        return -1;
    for (std::size_t high = 0; high < 2; ++high) {
        const std::size_t zeroHigh = Nuls(head, 2, high);
        const std::size_t zeroLow = Nuls(head, 2, 1 - high);
        if (zeroHigh * 4 >= units * 3 && zeroLow * 16 <= units)
            return static_cast<int>(high);
    }
    return -1;
}

// Whether data that starts with FF FE 00 00 is UTF-32LE after its mark: most whole units
// of `head` are characters (no more than U+10FFFF), or there is nothing after the mark. UTF-16LE
// whose first character is U+0000 starts the same way, and its units read as UTF-32 are far larger
// wherever a character follows another that is not a control one.
bool BearsOutUtf32Le(std::string_view head) {
    if (!head.starts_with(kUtf32LeMark))
        return false;
    std::size_t units = 0;
    std::size_t characters = 0;
    for (std::size_t at = 4; at + 4 <= head.size(); at += 4) {
        ++units;
        characters += head[at + 3] == '\0' && static_cast<unsigned char>(head[at + 2]) <= 0x10;
    }
    return units == 0 ? head.size() == 4 : characters * 2 > units;
}

} // namespace

TextOfHead ReadingOf(std::string_view head) {
    if (BearsOutUtf32Le(head))
        return {TextEncoding::Utf32Le, {}};
    if (head.starts_with(kUtf32BeMark))
        return {TextEncoding::Utf32Be, {}};
    if (head.starts_with(kUtf16LeMark))
        return {TextEncoding::Utf16Le, {}};
    if (head.starts_with(kUtf16BeMark))
        return {TextEncoding::Utf16Be, {}};
    if (LooksLikeUtf32(head))
        return {TextEncoding::EightBit, TrMark("32-bit (UTF-32)")};
    switch (Utf16HighByte(head)) {
    case 0:
        return {TextEncoding::Utf16Be, {}};
    case 1:
        return {TextEncoding::Utf16Le, {}};
    default:
        return {TextEncoding::EightBit, {}};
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

} // namespace sorvale
