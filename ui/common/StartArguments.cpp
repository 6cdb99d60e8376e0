#include "StartArguments.h"

#include "MakeList.h"

#include <vector>

namespace sorvale::desktop {

namespace fs = std::filesystem;

namespace {

// "/?" asks for help on Windows, as it does of the system's own programs; elsewhere it is a
// path like any other.
bool IsWindowsHelp(const std::string& word) {
#ifdef _WIN32
    return word == "/?";
#else
    (void)word;
    return false;
#endif
}

} // namespace

StartRequest ParseStartArguments(std::span<const fs::path> arguments, const std::string& program,
                                 const std::string& version) {
    StartRequest request;
    const std::string tryHelp = TryHelp(program);
    bool options = true;
    std::vector<fs::path> files;
    for (const fs::path& argument : arguments) {
        // An option is ASCII; a name may be anything the system allows.
        const auto& native = argument.native();
        const std::string word = DisplayName(argument);
        const bool dashed = native.size() > 1 && native[0] == '-';
        if (options && word == "--") {
            options = false;
        } else if (options && (word == "-h" || word == "--help" || IsWindowsHelp(word))) {
            request.What = StartRequest::Kind::Help;
            request.Text = "Usage: " + program +
                           " [ITEMDATA]\n"
                           "Lists the items of one grade from an item data file.\n"
                           "ITEMDATA, when given, is chosen as if in the open-file dialog.\n\n"
                           "  -h, --help     show this help and exit\n"
                           "  -v, --version  show the version and exit\n";
            return request;
        } else if (options && (word == "-v" || word == "--version")) {
            request.What = StartRequest::Kind::Version;
            request.Text = program + " " + version + "\n";
            return request;
        } else if (options && dashed) {
            request.What = StartRequest::Kind::UsageError;
            request.Text = program +
                           (native[1] == '-' ? ": unrecognized option '" + word + "'"
                                             : ": invalid option -- '" + word.substr(1, 1) + "'") +
                           "\n" + tryHelp + "\n";
            return request;
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() > 1) {
        request.What = StartRequest::Kind::UsageError;
        request.Text = program + ": only one item data file can be given\n" + tryHelp + "\n";
        return request;
    }
    if (!files.empty())
        request.File = ChosenFile(files.front());
    return request;
}

} // namespace sorvale::desktop
