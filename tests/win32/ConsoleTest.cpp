// sorvale-cli in a Windows console: text shown as text, files and pipes given bytes.
#include "Console.h"
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace sorvale {
namespace {

using test::ReadFile;
using test::WriteFile;

// `text` as the units of `encoding`, each in its byte order.
std::string Encoded(std::u32string_view text, TextEncoding encoding) {
    const std::size_t width = UnitWidth(encoding);
    const bool bigEndian = encoding == TextEncoding::Utf16Be || encoding == TextEncoding::Utf32Be;
    std::vector<std::uint32_t> units;
    for (const char32_t c : text) {
        if (width == 2 && c >= 0x10000) {
            units.push_back(0xD800 + ((c - 0x10000) >> 10));
            units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units.push_back(c);
        }
    }
    std::string bytes;
    for (const std::uint32_t unit : units) {
        for (std::size_t i = 0; i < width; ++i)
            bytes += static_cast<char>(unit >> (8 * (bigEndian ? width - 1 - i : i)));
    }
    return bytes;
}

// What a list's text comes to on a console, whatever the pieces it is written in: each
// name as the characters it holds, in the list's own encoding. A unit is never cut at a
// byte 0x0A (U+010A is 0A 01 in UTF-16LE), the byte order mark is not shown, and the
// console is given no more than it takes at once, never half a surrogate pair.
TEST(Console, ShowsAListInItsOwnEncoding) {
    const std::u32string names = U"\uFEFF\u010A\u0A0Ame\r\n\u03A9mega \U0001F5E1\r\n";
    const std::wstring shown = L"\u010A\u0A0Ame\r\n\u03A9mega \U0001F5E1\r\n";
    std::string ansi = "\xC4rger\r\n";
    wchar_t ansiWide[16] = {};
    const int ansiLength =
        ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), ansiWide, 16);
    // Many units, with a character outside the BMP across the console's first part.
    std::u32string longName(8191, U'x');
    longName += U"\U0001F5E1\r\n";
    std::wstring longShown(8191, L'x');
    longShown += L"\U0001F5E1\r\n";
    const struct {
        const char* What;
        TextEncoding Encoding;
        std::string Bytes;
        std::wstring Shown;
    } cases[] = {
        {"UTF-16LE", TextEncoding::Utf16Le, Encoded(names, TextEncoding::Utf16Le), shown},
        {"UTF-16BE", TextEncoding::Utf16Be, Encoded(names, TextEncoding::Utf16Be), shown},
        {"UTF-32LE", TextEncoding::Utf32Le, Encoded(names, TextEncoding::Utf32Le), shown},
        {"UTF-32BE", TextEncoding::Utf32Be, Encoded(names, TextEncoding::Utf32Be), shown},
        {"UTF-32 that is no character", TextEncoding::Utf32Le,
         Encoded(U"\uFEFFa", TextEncoding::Utf32Le) + std::string("\x00\xD8\x00\x00", 4) +
             std::string("\x00\x00\x11\x00", 4) + Encoded(U"\r\n", TextEncoding::Utf32Le),
         L"a\uFFFD\uFFFD\r\n"},
        {"long UTF-16", TextEncoding::Utf16Le, Encoded(U"\uFEFF" + longName, TextEncoding::Utf16Le),
         longShown},
        {"long UTF-32", TextEncoding::Utf32Le, Encoded(U"\uFEFF" + longName, TextEncoding::Utf32Le),
         longShown},
        // 8-bit lines as the item data has them: ANSI, or UTF-8 where they are valid UTF-8.
        {"8-bit", TextEncoding::EightBit, ansi + "\xC3\x84rger\r\n",
         std::wstring(ansiWide, static_cast<std::size_t>(ansiLength)) + L"\u00C4rger\r\n"},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{3}, std::size_t{7}, c.Bytes.size()}) {
            SCOPED_TRACE(std::string(c.What) + " in pieces of " + std::to_string(piece));
            std::vector<std::wstring> parts;
            {
                ConsoleBuffer console([&](std::wstring_view text) {
                    parts.emplace_back(text);
                    return true;
                });
                std::ostream out(&console);
                ListTextFollows(out, c.Encoding);
                for (std::size_t at = 0; at < c.Bytes.size(); at += piece)
                    out.write(c.Bytes.data() + at,
                              static_cast<std::streamsize>(std::min(piece, c.Bytes.size() - at)));
                out.flush();
            }
            std::wstring all;
            for (const std::wstring& part : parts) {
                EXPECT_LE(part.size(), 8192u);
                EXPECT_FALSE(!part.empty() && part.back() >= 0xD800 && part.back() <= 0xDBFF)
                    << "half a pair at the end of a part";
                all += part;
            }
            EXPECT_EQ(all, c.Shown);
        }
    }
}

// In a console, sorvale-cli shows text as text: its messages in UTF-8 (a file name outside
// ASCII here) and item names as the 8-bit item data file has them (ANSI). The program runs
// in a console of its own, made for it by a small probe that reads the console back.
TEST(Console, ShowsNamesAndMessagesAsText) {
    test::ScratchFolder folder;
    const std::string ansi = "\xC4rger \xE9t\xE9"; // a name as an 8-bit item data file has it
    WriteFile("items.txt", "[" + ansi + "]\tcrystal_type=d\r\n");
    wchar_t ansiWide[32] = {};
    ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), ansiWide, 32);

    const auto inConsole = [](const std::wstring& args) {
        std::wstring command = L"\"" SORVALE_CONSOLE_PROBE "\" shown.txt \"\\\"" SORVALE_CLI_EXE
                               "\\\" " +
                               args + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION probe{};
        EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                                     CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &probe));
        ::WaitForSingleObject(probe.hProcess, 60000);
        DWORD status = 1;
        ::GetExitCodeProcess(probe.hProcess, &status);
        ::CloseHandle(probe.hProcess);
        ::CloseHandle(probe.hThread);
        EXPECT_EQ(status, 0u) << "the probe failed";
        return ReadFile("shown.txt");
    };
    EXPECT_EQ(inConsole(L"-q -o - items.txt"), "exit 0\n" + Utf8FromWide(ansiWide) + "\n\n");
    // A list in UTF-16 or UTF-32 as the characters it holds, in either byte order.
    const std::u32string wideItems =
        U"\uFEFF[\u010Aircle]\tcrystal_type=d\r\n[\u03A9mega \U0001F5E1]\tcrystal_type=d\r\n";
    for (const TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be,
                                        TextEncoding::Utf32Le, TextEncoding::Utf32Be}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        WriteFile("wide.txt", Encoded(wideItems, encoding));
        EXPECT_EQ(inConsole(L"-q -o - wide.txt"), "exit 0\n\u03A9mega \U0001F5E1\n\u010Aircle\n\n");
    }
    EXPECT_EQ(inConsole(L"\u00dcn\u00efc\u00f6d\u00e9.txt"), "exit 1\nsorvale-cli: \xC3\x9C"
                                                             "n\xC3\xAF"
                                                             "c\xC3\xB6"
                                                             "d\xC3\xA9.txt: File not found\n\n");

    // A file and a pipe are not consoles: they get the bytes as they are.
    const HANDLE file =
        ::CreateFileW(L"out.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_FALSE(IsConsole(file));
    ::CloseHandle(file);
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(::CreatePipe(&read, &write, nullptr, 0));
    EXPECT_FALSE(IsConsole(write));
    ::CloseHandle(read);
    ::CloseHandle(write);
}

} // namespace
} // namespace sorvale
