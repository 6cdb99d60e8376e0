// sorvale-cli's entry point on Windows.
#include "Cli.h"
#include "CommandLine.h"
#include "Console.h"
#include "ItemList.h"
#include "Unique.h"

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
// bytes, without CR LF translation. When the reader of standard output has gone, the
// program ends quietly, with status 1.
int main() {
    sorvale::texts::UseUserLanguage(); // the user's display language
    int argc = 0;
    const sorvale::Unique<sorvale::FreedBy<wchar_t**, &::LocalFree>> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &argc));
    std::vector<std::string> args;
    for (int i = 0; wide && i < argc; ++i)
        args.push_back(sorvale::Utf8FromWide(wide.get()[i]));
    std::vector<const char*> argv;
    for (const auto& arg : args)
        argv.push_back(arg.c_str());
    // A console gets text through its wide API; files, pipes and devices get the bytes,
    // through WriteFile, so that a failure is told in Windows' words. Help and the version
    // are text for people, with Windows' line ends in a file (Notepad before Windows 10
    // shows LF alone as one long line); a list is bytes, its CR LF its own.
    bool showsText = false;
    try {
        showsText =
            sorvale::ParseCommandLine(argc, argv.data()).What == sorvale::CommandLine::Kind::Show;
    } catch (...) {
        // Parsed again by the run, which tells what went wrong.
    }
    std::optional<sorvale::ConsoleBuffer> outConsole, errConsole;
    std::optional<sorvale::HandleBuffer> outBytes, errBytes;
    const auto stream = [](DWORD which, auto& console, auto& bytes,
                           sorvale::HandleBuffer::Options options) -> std::streambuf* {
        const HANDLE handle = ::GetStdHandle(which);
        if (sorvale::IsConsole(handle))
            return &console.emplace(handle);
        return &bytes.emplace(handle, options);
    };
    std::ostream out(
        stream(STD_OUTPUT_HANDLE, outConsole, outBytes, {showsText, /*endWhenReaderGone=*/true}));
    std::ostream err(stream(STD_ERROR_HANDLE, errConsole, errBytes, {}));
    // Messages reach a file or a pipe at once, as the C library's standard error does.
    if (errBytes)
        err << std::unitbuf;
    int status = 1;
    // The last line of defence: whatever escaped is said, not an abort.
    try {
        status = sorvale::RunCli(argc, argv.data(), out, err);
    } catch (...) {
        sorvale::Error(err, sorvale::CurrentErrorMessage());
    }
    out.flush();
    err.flush();
    return status;
}
