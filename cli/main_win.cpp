// sorvale-cli's entry point on Windows.
#include "Cli.h"
#include "Console.h"
#include "ItemList.h"

#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

// Windows hands programs their arguments in the ANSI code page, which cannot hold every
// file name: take the wide ones and pass them on as UTF-8. Lists go to standard output as
// bytes, without CR LF translation.
int main() {
    int argc = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(sorvale::Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    std::vector<const char*> argv;
    for (const auto& arg : args)
        argv.push_back(arg.c_str());
    _setmode(_fileno(stdout), _O_BINARY);
    // A console gets text through its wide API; files and pipes get the bytes.
    std::optional<sorvale::ConsoleBuffer> outConsole, errConsole;
    std::optional<std::ostream> out, err;
    if (sorvale::IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)))
        out.emplace(&outConsole.emplace(::GetStdHandle(STD_OUTPUT_HANDLE)));
    if (sorvale::IsConsole(::GetStdHandle(STD_ERROR_HANDLE)))
        err.emplace(&errConsole.emplace(::GetStdHandle(STD_ERROR_HANDLE)));
    int status = 1;
    // The last line of defence: whatever escaped is said, not an abort.
    try {
        status = sorvale::RunCli(argc, argv.data(), out ? *out : std::cout, err ? *err : std::cerr);
    } catch (...) {
        (err ? *err : std::cerr) << "sorvale-cli: " << sorvale::CurrentErrorMessage() << '\n';
    }
    if (out)
        out->flush();
    if (err)
        err->flush();
    return status;
}
