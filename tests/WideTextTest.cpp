#include "WideText.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvale {
namespace {

using namespace std::string_literals;

struct WideCase {
    const char* what;
    std::string head;
    const char* kind; // "": 8-bit text
};

TEST(WideTextKind, TellsWideTextFromEightBitText) {
    const std::string utf16 = "[\0a\0]\0 \0c\0r\0y\0s\0t\0a\0l\0_\0t\0y\0p\0e\0=\0d\0\r\0\n\0"s;
    const std::string utf16be = "\0"s + utf16.substr(0, utf16.size() - 1);
    std::string utf32, utf32be;
    for (const char c : "[a] crystal_type=d\r\n"s) {
        utf32 += std::string(1, c) + "\0\0\0"s;
        utf32be += "\0\0\0"s + std::string(1, c);
    }
    const WideCase cases[] = {
        {"UTF-16 with a byte-order mark", "\xff\xfe"s + utf16, "16-bit (Unicode)"},
        {"UTF-16 without one", utf16, "16-bit (Unicode)"},
        {"big-endian UTF-16 with one", "\xfe\xff"s + utf16be, "16-bit (Unicode)"},
        {"big-endian UTF-16 without one", utf16be, "16-bit (Unicode)"},
        {"UTF-16 byte-order mark and two characters",
         "\xff\xfe"
         "a\0b\0"s,
         "16-bit (Unicode)"},
        {"UTF-16, too short to tell without a mark", "a\0b\0c\0"s, ""},
        {"UTF-32 with one", "\xff\xfe\0\0"s + utf32, "32-bit (UTF-32)"},
        {"big-endian UTF-32 mark alone", "\0\0\xfe\xff"s, "32-bit (UTF-32)"},
        {"UTF-32 without one", utf32, "32-bit (UTF-32)"},
        {"big-endian UTF-32 without one", utf32be, "32-bit (UTF-32)"},
        {"two bytes a NUL", "a\0"s, ""},
        {"two bytes NUL a", "\0a"s, ""},
        {"two NULs", "\0\0"s, ""},
        {"all NUL", std::string(4096, '\0'), ""},
        {"8-bit text after FF FE", "\xff\xfe[a] crystal_type=c\r\n"s, ""},
        {"8-bit text", "[a] crystal_type=c\r\n"s, ""},
        {"nothing", ""s, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideTextKind(c.head), c.kind) << c.what;
}

} // namespace
} // namespace sorvale
