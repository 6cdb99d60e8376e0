// sorvale-cli in a Windows console: text shown as text, files and pipes given bytes.
#include "Console.h"
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace sorvale {
namespace {

using test::ReadFile;
using test::WriteFile;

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
