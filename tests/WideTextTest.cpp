// Wide text: which encoding the start of a file shows, and item data in UTF-16 and UTF-32
// read into lists in its own encoding, against the plain model of the rule.
#include "WideText.h"
#include "ItemList.h"
#include "ScanCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvale {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Every start of data: the encoding it is read in, and the wide text it is said to be when
// it cannot be read.
TEST(ReadingOf, ReadsMarkedTextAndUnmarkedUtf16AndTellsUnreadableUtf32) {
    const std::string utf16 = "[\0a\0]\0 \0c\0r\0y\0s\0t\0a\0l\0_\0t\0y\0p\0e\0=\0d\0\r\0\n\0"s;
    const std::string utf16be = "\0"s + utf16.substr(0, utf16.size() - 1);
    std::string utf32, utf32be;
    for (const char c : "[a] crystal_type=d\r\n"s) {
        utf32 += std::string(1, c) + "\0\0\0"s;
        utf32be += "\0\0\0"s + std::string(1, c);
    }
    constexpr auto k8 = TextEncoding::EightBit;
    const char* const kUtf32 = "32-bit (UTF-32)";
    const struct {
        const char* What;
        std::string Head;
        TextEncoding Encoding;
        const char* Unreadable; // "": it is read
    } cases[] = {
        {"UTF-16 with a mark", "\xff\xfe"s + utf16, TextEncoding::Utf16Le, ""},
        {"UTF-16 without one", utf16, TextEncoding::Utf16Le, ""},
        {"big-endian UTF-16 with one", "\xfe\xff"s + utf16be, TextEncoding::Utf16Be, ""},
        {"big-endian UTF-16 without one", utf16be, TextEncoding::Utf16Be, ""},
        {"UTF-16 mark and two characters", "\xff\xfe" "a\0b\0"s, TextEncoding::Utf16Le, ""},
        {"a UTF-16 mark before text that does not look like it", "\xff\xfe[a] x\r\n"s,
         TextEncoding::Utf16Le, ""},
        {"8-bit text after FF FE", "\xff\xfe[a] crystal_type=c\r\n"s, TextEncoding::Utf16Le, ""},
        {"a UTF-16 mark alone", "\xfe\xff"s, TextEncoding::Utf16Be, ""},
        {"UTF-16, too short to tell without a mark", "a\0b\0c\0"s, k8, ""},
        {"UTF-32 with a mark", "\xff\xfe\0\0"s + utf32, TextEncoding::Utf32Le, ""},
        {"the UTF-32 mark alone", "\xff\xfe\0\0"s, TextEncoding::Utf32Le, ""},
        // FF FE 00 00 is also the UTF-16 mark and U+0000: the data tells which.
        {"UTF-16 whose first character is U+0000", "\xff\xfe\0\0"s + utf16, TextEncoding::Utf16Le,
         ""},
        {"UTF-16 whose first character is U+0000, one more unit", "\xff\xfe\0\0[\0"s,
         TextEncoding::Utf16Le, ""},
        {"big-endian UTF-32 mark alone", "\0\0\xfe\xff"s, TextEncoding::Utf32Be, ""},
        {"UTF-32 without one is not read", utf32, k8, kUtf32},
        {"big-endian UTF-32 without one", utf32be, k8, kUtf32},
        {"two bytes a NUL", "a\0"s, k8, ""},
        {"two bytes NUL a", "\0a"s, k8, ""},
        {"two NULs", "\0\0"s, k8, ""},
        {"all NUL", std::string(4096, '\0'), k8, ""},
        {"a UTF-8 mark is part of 8-bit text", "\xef\xbb\xbf[a] crystal_type=d\r\n"s, k8, ""},
        {"8-bit text", "[a] crystal_type=c\r\n"s, k8, ""},
        {"nothing", ""s, k8, ""},
    };
    for (const auto& c : cases) {
        const TextOfHead text = ReadingOf(c.Head);
        EXPECT_EQ(text.Encoding, c.Encoding) << c.What;
        EXPECT_EQ(text.Unreadable, c.Unreadable) << c.What;
    }
}

// Text given as code points, in `encoding`: outside the BMP as a surrogate pair in UTF-16;
// any other value, a lone surrogate too, as the one unit of its value.
std::string Encoded(std::u32string_view text, TextEncoding encoding) {
    const std::size_t width = UnitWidth(encoding);
    const bool bigEndian = encoding == TextEncoding::Utf16Be || encoding == TextEncoding::Utf32Be;
    std::string bytes;
    const auto put = [&](std::uint32_t unit) {
        for (std::size_t i = 0; i < width; ++i) {
            // The unit 0x005B gives shifts 0, 8 and bytes 5B 00 in little-endian UTF-16, and
            // shifts 8, 0 and bytes 00 5B in big-endian.
            const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes += static_cast<char>((unit >> shift) & 0xFF);
        }
    };
    for (const char32_t c : text) {
        if (width == 2 && c > 0xFFFF) {
            // For U+1F5E1 the offset is 0xF5E1: its upper bits, 0x3D, give D83D and its lower ten,
            // 0x1E1, give DDE1.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return bytes;
}

struct WideListCase {
    const char* What;
    std::u32string Text;
    bool CutShort = false; // one byte of a unit after the text
};

std::u32string Units(std::initializer_list<char32_t> units) {
    return std::u32string(units);
}

// The key's letters each in the high byte of a unit: in UTF-16LE its bytes stand one
// byte off the units, as the key would.
std::u32string KeyOffByOne() {
    std::u32string text;
    // The letter c, 0x63, becomes the unit 0x6300, stored as 00 63 in UTF-16LE. Compared unit by
    // unit it is not c, so the line must not be listed.
    for (const char c : std::string_view("crystal_type=d"))
        text += static_cast<char32_t>(static_cast<unsigned char>(c) << 8);
    return text;
}

// Every case in every encoding, with and without a mark where a file may have one: the list
// file MakeItemList writes, and the lists read by one thread, in ranges and from a stream,
// are byte for byte the model's. UTF-32 without a mark is not read; the scan says so.
// Notepad's Unicode whose first character is U+0000 starts as UTF-32LE's mark does: it is
// read as the UTF-16LE it is, and its items are found.
TEST(WideItemData, Utf16StartingWithUPlus0000IsNotTakenForUtf32) {
    static constexpr char16_t text[] = u"\0line\r\n[a]\tcrystal_type=d\r\n[b] crystal_type=d\r\n";
    const std::string data = test::NotepadUnicode(std::u16string_view(text, std::size(text) - 1));
    ASSERT_TRUE(data.starts_with("\xff\xfe\0\0"s));
    test::MemorySource source(data);
    const std::string_view key = "crystal_type=d";
    const ScanResult read = ReadItemLists(source, std::span(&key, 1));
    EXPECT_EQ(read.Lists.front().Count(), 2u);
    EXPECT_EQ(read.Lists.front().Text(), test::WideModelList(data, key, TextEncoding::Utf16Le));
    EXPECT_EQ(read.WideText, "");
}

TEST(WideItemData, ListsComeOutInTheDataEncodingAsTheModelSays) {
    test::ScratchFolder folder;
    // Lines of ASCII first, so that UTF-16 without a mark is told by its NUL bytes.
    std::u32string header;
    for (int i = 0; i < 6; ++i)
        header += U"item_begin\tetcitem\tname=none\tweight=10\tcrystal_type=c\titem_end\r\n";
    const WideListCase cases[] = {
        {"three lines with CR LF",
         U"a\t[first]\tcrystal_type=d\r\nb\t[second]\tcrystal_type=d\r\nc [third] "
         U"crystal_type=d\r\n"},
        {"LF lines and another grade",
         U"[a] crystal_type=d\n[b] crystal_type=c\n[c] crystal_type=d\n"},
        {"names outside the BMP and beyond ASCII",
         U"[sword \U0001F5E1 of \u00e9t\u00e9] crystal_type=d\r\n[\u4e2d\u6587\U00010348]\t"
         U"crystal_type=d\r\n"},
        {"an empty name", U"[] crystal_type=d\r\n[x] crystal_type=d\r\n"},
        {"the key in another letter case",
         U"[up] CRYSTAL_TYPE=D\r\n[mixed] Crystal_type=d\r\n[ok] crystal_type=d\r\n"},
        {"a [ without ]", U"crystal_type=d [open\r\n[next] x\r\ncrystal_type=d [end"},
        {"lone surrogates", U"[a" + Units({0xD800}) + U"b] crystal_type=d\r\n[" +
                                Units({0xDC00, 0xD83D}) + U"] crystal_type=d\r\n"},
        {"units that hold the bytes of LF, CR, [ and ]",
         U"[" + Units({0x0A0A, 0x5B00, 0x0D0A, 0x5D00, 0x5D0A, 0x0A5B5D0D, 0xFFFFFFFF}) +
             U"] crystal_type=d\r\n" + Units({0x0A00, 0x5B5B}) + U"crystal_type=d [y\r\n"},
        {"the key one byte off the units",
         U"[odd] " + KeyOffByOne() + U"\r\n[even] crystal_type=d\n"},
        {"a unit cut short at the end", U"[a] crystal_type=d\r\ncrystal_type=d [b", true},
        {"a unit cut short after the last line", U"[a] crystal_type=d\r\n", true},
        {"no item of the grade", U"[sword] crystal_type=c\r\n"},
    };
    const struct {
        TextEncoding Encoding;
        bool Mark;
    } encodings[] = {
        {TextEncoding::Utf16Le, true},  {TextEncoding::Utf16Le, false},
        {TextEncoding::Utf16Be, true},  {TextEncoding::Utf16Be, false},
        {TextEncoding::Utf32Le, true},  {TextEncoding::Utf32Be, true},
        {TextEncoding::Utf32Le, false},
    };
    const std::string_view key = "crystal_type=d";
    for (const auto& c : cases) {
        for (const auto& e : encodings) {
            SCOPED_TRACE(std::string(c.What) + ", encoding " +
                         std::to_string(static_cast<int>(e.Encoding)) +
                         (e.Mark ? " with a mark" : " without a mark"));
            std::string data = std::string(e.Mark ? ByteOrderMark(e.Encoding) : "") +
                               Encoded(header + c.Text, e.Encoding);
            if (c.CutShort)
                data += '\x41';
            const bool read = e.Mark || UnitWidth(e.Encoding) == 2;
            ASSERT_EQ(TextEncodingOf(std::string_view(data).substr(0, kWideTextHead)),
                      read ? e.Encoding : TextEncoding::EightBit);
            const std::string expected = read ? test::WideModelList(data, key, e.Encoding) : "";
            test::WriteFile("items.txt", data);

            MakeItemList(fs::path("items.txt"), GradeTable[1], "List.txt");
            EXPECT_EQ(test::ReadFile("List.txt"), expected);

            ScanOptions inRanges(7);
            inRanges.Threads = 3;
            inRanges.MinRangeSize = 1;
            const ScanResult ranges =
                ReadItemLists(fs::path("items.txt"), std::span(&key, 1), {}, inRanges);
            EXPECT_EQ(ranges.Lists.front().Text(), expected);
            EXPECT_EQ(ranges.WideText, read ? "" : "32-bit (UTF-32)");

            test::StringSource stream(data, 5, false);
            const ScanResult streamed = ReadItemLists(stream, std::span(&key, 1), {}, {3});
            EXPECT_EQ(streamed.Lists.front().Text(), expected);
            EXPECT_EQ(streamed.Lists.front().Count(), ranges.Lists.front().Count());
        }
    }
}

} // namespace
} // namespace sorvale
