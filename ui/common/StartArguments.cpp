/*
 * Turns the command line into one StartRequest in a single pass that sorts each argument into
 * option, "--" or file. Help and version return from inside the loop, while unknown options and
 * surplus files are judged only after it, so a later --help still wins over them.
 * AsksForHelpOrVersion uses the same word tests and stops at the same "--", so both functions
 * agree on whether help or the version is wanted.
 */
#include "StartArguments.h"

#include "MakeListCommand.h"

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

// Whole words only: "-hv" matches neither this nor the version test and ends as the invalid option
// 'h'.
bool AsksForHelp(const std::string& word) {
    return word == "-h" || word == "--help" || IsWindowsHelp(word);
}

bool AsksForVersion(const std::string& word) {
    return word == "-v" || word == "--version";
}

} // namespace

bool AsksForHelpOrVersion(std::span<const fs::path> arguments) {
    for (const fs::path& argument : arguments) {
        const std::string word = DisplayName(argument);
        if (word == "--")
            return false;
        if (AsksForHelp(word) || AsksForVersion(word))
            return true;
    }
    return false;
}

StartRequest ParseStartArguments(std::span<const fs::path> arguments, const std::string& program,
                                 const std::string& version) {
    StartRequest request;
    const std::string tryHelp = TryHelp(program);
    bool options = true;
    std::string unknownOption; // the first, told once no help or version is asked for
    std::vector<fs::path> files;
    for (const fs::path& argument : arguments) {
        // An option is ASCII; a name may be anything the system allows.
        const auto& native = argument.native();
        const std::string word = DisplayName(argument);
        // A lone "-" is too short to count as an option, so it is kept as a file, as is an empty
        // argument.
        const bool dashed = native.size() > 1 && native[0] == '-';
        // Only the first "--" is dropped: in "-- -h --" both later words are files, which makes
        // two and so a usage error.
        if (options && word == "--") {
            options = false;
        } else if (options && AsksForHelp(word)) {
            request.What = StartRequest::Kind::Help;
            // TRANSLATORS: ITEMDATA and the options stay as they are; keep the options'
            // descriptions in one column.
            request.Text = TrFormat("Usage: %s [ITEMDATA]\n"
                                    "Lists the items of one grade from an item data file.\n"
                                    "ITEMDATA, when given, is chosen as if in the open-file "
                                    "dialog.\n\n"
                                    "  -h, --help     show this help and exit\n"
                                    "  -v, --version  show the version and exit\n",
                                    program);
            return request;
        } else if (options && AsksForVersion(word)) {
            request.What = StartRequest::Kind::Version;
            request.Text = program + " " + version + "\n";
            return request;
        } else if (options && dashed) {
            // The leading ": " keeps this non-empty once set, so later unknown options leave it
            // alone: "--foo -xyz" reports '--foo', and "-xyz" by itself names just 'x'.
            if (unknownOption.empty())
                unknownOption = ": " + (native[1] == '-'
                                            ? TrFormat("unrecognized option '%s'", word)
                                            : TrFormat("invalid option -- '%s'", word.substr(1, 1)));
        } else {
            files.push_back(argument);
        }
    }
    // Tested before the file count: "-x a b" is told about 'x', not about its two files.
    if (!unknownOption.empty()) {
        request.What = StartRequest::Kind::UsageError;
        request.Text = program + unknownOption + "\n" + tryHelp + "\n";
        return request;
    }
    if (files.size() > 1) {
        request.What = StartRequest::Kind::UsageError;
        request.Text =
            program + ": " + Tr("only one item data file can be given") + "\n" + tryHelp + "\n";
        return request;
    }
    if (!files.empty())
        request.File = ChosenFile(files.front());
    return request;
}

} // namespace sorvale::desktop
