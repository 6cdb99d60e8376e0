// Item data saved as wide text (UTF-16 or UTF-32): which encoding a file's first bytes
// show, so that it is read in it, and whether they show wide text that cannot be read, so
// that the user can be told why a list came out empty.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvale {

// How many bytes of the start of a file ReadingOf looks at.
inline constexpr std::size_t kWideTextHead = 4096;

// The encodings item data is read in. Lists are written in the encoding of their item data.
enum class TextEncoding { EightBit, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// How data that starts with `head` is read, decided from those bytes alone:
// - its encoding: UTF-16 or UTF-32 after a byte order mark (FF FE, FE FF, FF FE 00 00,
//   00 00 FE FF; FF FE 00 00 is UTF-32LE only where the units after it are characters of
//   UTF-32, else UTF-16LE whose first character is U+0000), UTF-16 of the byte order its NUL bytes show when it is ASCII-heavy UTF-16
//   without a mark, and else 8-bit, where a UTF-8 mark is three bytes of the first line;
// - `Unreadable`: "32-bit (UTF-32)" when it looks like UTF-32 without a byte order mark
//   (characters whose three high bytes are NUL), which is read as 8-bit text and so gives
//   no item; else empty. Every other wide text is read in its encoding. The words are
//   English, marked for the catalogue: Tr gives them in the user's language where shown.
struct TextOfHead {
    TextEncoding Encoding = TextEncoding::EightBit;
    std::string_view Unreadable;
};
TextOfHead ReadingOf(std::string_view head);
// Its encoding alone.
inline TextEncoding TextEncodingOf(std::string_view head) {
    return ReadingOf(head).Encoding;
}
// The bytes of a code unit of `encoding`: 1, 2 or 4.
std::size_t UnitWidth(TextEncoding encoding);
// The byte order mark of `encoding`; empty for 8-bit text.
std::string_view ByteOrderMark(TextEncoding encoding);

} // namespace sorvale
