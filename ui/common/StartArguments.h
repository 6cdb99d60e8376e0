// The desktop program's command line, whatever toolkit draws its windows.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace sorvale::desktop {

// What the program was asked to do by its command line (the arguments after the
// program's name): start, with a file given or not, or only say something.
struct StartRequest {
    enum class Kind {
        Start,      // open the main window, with File preselected unless it is empty
        Help,       // print Text and end
        Version,    // print Text and end
        UsageError, // print Text as an error and end with status 2
    };
    Kind What = Kind::Start;
    std::filesystem::path File;
    std::string Text;
};
// `arguments` are paths as the system gives them (bytes on Linux; on Windows turn them
// into paths from their wide form before calling this). `program` names the program in
// the texts. Help and the version, asked for anywhere before "--", are answered whatever
// else the arguments hold; else the first unknown option is the usage error.
StartRequest ParseStartArguments(std::span<const std::filesystem::path> arguments,
                                 const std::string& program, const std::string& version);
// Whether `arguments` ask for help or the version somewhere before "--": then no window
// is needed to answer them.
bool AsksForHelpOrVersion(std::span<const std::filesystem::path> arguments);

} // namespace sorvale::desktop
