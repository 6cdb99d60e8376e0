// Runs a command in this program's console and writes what the console then shows.
//   console_probe OUTPUT COMMAND-LINE
// Started with a console of its own, it runs COMMAND-LINE there (the child shares the
// console), waits for it, and writes to OUTPUT, in UTF-8: "exit N", then each row of the
// console up to the cursor, without trailing spaces.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "System.h"

#include <fstream>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    std::wstring command = argv[2];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &child))
        return 3;
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(child.hThread);

    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(console, &info))
        return 4;
    std::ofstream out(argv[1], std::ios::binary);
    out << "exit " << status << "\n";
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()),
                                      COORD{0, y}, &read);
        row.resize(read);
        row.erase(row.find_last_not_of(L' ') + 1);
        out << sorvale::Utf8FromWide(row) << "\n";
    }
    return out ? 0 : 5;
}
