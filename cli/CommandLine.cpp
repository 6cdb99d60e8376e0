#include "CommandLine.h"

#include "ItemList.h"
#include "Version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace sorvale {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The grades a --grade value names, as indexes into GradeTable; empty when it names none.
std::vector<std::size_t> GradesNamed(const std::string& value) {
    const std::string word = Lower(value);
    if (word == "all")
        return LetteredGrades();
    for (std::size_t i = 0; i < GradeTable.size(); ++i) {
        if (word == Lower(GradeTable[i].Caption) || word == Lower(GradeTable[i].Word))
            return {i};
    }
    return {};
}

constexpr unsigned kMostThreads = 256;

// The number of threads a --threads value names: decimal digits alone, 1 to kMostThreads;
// 0 for any other word.
unsigned ThreadCount(const std::string& word) {
    unsigned count = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return 0;
        count = count * 10 + static_cast<unsigned>(c - '0');
        if (count > kMostThreads)
            return 0;
    }
    return count;
}

// The words --grade takes, for the texts that list them: "D, C, B, A, S, none or all".
std::string GradeWords() {
    std::string words;
    for (const std::size_t i : LetteredGrades())
        words += GradeTable[i].Word + ", ";
    return words + GradeTable[kNoGrade].Word + " or all";
}

CommandLine Show(std::string text) {
    return {CommandLine::Kind::Show, {}, std::move(text)};
}

CommandLine UsageError(std::string message) {
    return {CommandLine::Kind::UsageError, {}, std::move(message)};
}

// Words as the parser sorts them: "--name[=value]" is a long option, "-x..." a short one
// (or several, "-qg"), unless a digit follows the dash; "-" alone and "--" are neither.
bool IsLongOption(std::string_view word) {
    return word.size() > 2 && word.starts_with("--") && word[2] != '-' && word[2] != '!' &&
           word[2] != ' ';
}

bool IsShortOption(std::string_view word) {
    return word.size() > 1 && word[0] == '-' && word[1] != '-' && word[1] != '!' &&
           word[1] != ' ' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

// The first word of those the parser could not place that looks like an option, said as
// getopt says it; empty when there is none. After "--" every word is an operand.
std::string UnknownOptionMessage(const std::vector<std::string>& leftOver) {
    for (const auto& word : leftOver) {
        if (word == "--")
            break;
        if (IsLongOption(word))
            return "unrecognized option '" + word + "'";
        if (IsShortOption(word))
            return std::string("invalid option -- '") + word[1] + "'";
    }
    return {};
}

// Where the grade that argv[i] gives ends: the index of the word holding its value, or 0
// when argv[i] gives none ("-g D", "--grade D", "--grade=D", "-gD", "-qg D").
int GradeValueAt(int argc, const char* const* argv, int i) {
    const std::string_view arg = argv[i];
    if (arg == "--grade")
        return i + 1 < argc ? i + 1 : 0;
    if (arg.starts_with("--grade="))
        return i;
    if (!IsShortOption(arg))
        return 0;
    for (std::size_t c = 1; c < arg.size(); ++c) {
        if (arg[c] == 'g')
            return c + 1 < arg.size() ? i : (i + 1 < argc ? i + 1 : 0);
        if (arg[c] != 'q')
            return 0; // an option with a value of its own, or none known
    }
    return 0;
}

// A second grade after one -g is most often what ended up as an extra argument, the first
// grade having been taken as the item data file: the message says so, when the word taken
// as ITEMDATA names a grade and directly follows one given with -g.
std::string ExtrasMessage(std::string message, int argc, const char* const* argv,
                          const std::string& input) {
    if (GradesNamed(input).empty())
        return message;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--")
            break;
        const int value = GradeValueAt(argc, argv, i);
        if (value > 0 && value + 1 < argc && argv[value + 1] == input)
            return message + " (\"" + input + "\" was taken as ITEMDATA: -g takes one grade " +
                   "each time, as in -g D -g C)";
        if (value > 0)
            i = value;
    }
    return message;
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app{"Writes the names of every item of a grade, newest first, to \"List of items "
                 "<grade>.txt\"."};
    app.footer("ITEMDATA is read as 8-bit text, or as UTF-16 or UTF-32 when it starts with a\n"
               "byte order mark (UTF-16 without one too, when its NUL bytes show it). A list\n"
               "is written in the encoding of its ITEMDATA: the byte order mark, then each\n"
               "name followed by CR LF in that encoding. An empty list is an empty file.");
    app.name("sorvale-cli");
    app.set_version_flag("--version", "sorvale-cli " SORVALE_VERSION "\n"
                                      "Copyright (C) 2026 The Sorvale developers.\n"
                                      "License: MIT <https://opensource.org/licenses/MIT>.\n"
                                      "This is free software: you are free to change and "
                                      "redistribute it.\n"
                                      "There is NO WARRANTY, to the extent permitted by law.");
    // Only -x and --xxx are options, on every system: "/items/itemdata.txt" is a path.
    app.allow_windows_style_options(false);

    CliOptions options;
    std::vector<std::string> gradeWords;
    // One value each time: "--" after it still ends the options.
    app.add_option("-g,--grade", gradeWords,
                   GradeWords() + " (any letter case; " + GradeTable[kDefaultGrade].Caption +
                       " and the like too). Repeatable; default " + GradeTable[kDefaultGrade].Word)
        ->type_name("GRADE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    auto* dirOption = app.add_option("-d,--directory", options.directory,
                                     "Folder the list files go to (default: the current one)")
                          ->type_name("DIR");
    app.add_option("-o,--output", options.output,
                   "With one grade: write the list to FILE (- for standard output)")
        ->type_name("FILE")
        ->excludes(dirOption);
    app.add_flag("-q,--quiet", options.quiet, "Do not report how many items each list has");
    options.threads = AvailableCores();
    // Decimal only, leading zeros and all: "010" is ten and "0x10" no number, whatever a
    // parser of C's literals would make of them.
    app.add_option_function<std::string>(
           "-j,--threads",
           [&options](const std::string& word) { options.threads = ThreadCount(word); },
           "How many threads scan a large file (default: one per core)")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& word) {
                return ThreadCount(word) == 0
                           ? "expected a whole number from 1 to " + std::to_string(kMostThreads) +
                                 ", in decimal digits, not \"" + word + "\""
                           : std::string();
            },
            "N"));
    app.add_option("ITEMDATA", options.input,
                   "The item data file (8-bit text, UTF-16 or UTF-32); - for standard input")
        ->required();

#ifdef _WIN32
    // "/?" asks for help, as it does of Windows' own programs (there no file can be named
    // "?"): before "--", like -h.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (std::string_view(argv[i]) == "/?")
            return Show(app.help());
    }
#endif
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return Show(app.help());
    } catch (const CLI::CallForVersion& e) {
        return Show(std::string(e.what()) + '\n');
    } catch (const CLI::ParseError& e) {
        // A word that names no option is the mistake to report, whatever else went wrong
        // for want of what the user meant by it (ITEMDATA missing after "-x", say).
        if (std::string unknown = UnknownOptionMessage(app.remaining()); !unknown.empty())
            return UsageError(std::move(unknown));
        if (dynamic_cast<const CLI::ExtrasError*>(&e))
            return UsageError(ExtrasMessage(e.what(), argc, argv, options.input));
        return UsageError(e.what());
    }

    for (const auto& [name, value] :
         {std::pair{"--output", &options.output}, {"--directory", &options.directory}}) {
        if (app.count(name) > 0 && value->empty())
            return UsageError(std::string(name) + " needs a name");
    }
    if (gradeWords.empty())
        gradeWords.push_back(GradeTable[kDefaultGrade].Word);
    for (const auto& word : gradeWords) {
        const auto named = GradesNamed(word);
        if (named.empty())
            return UsageError("unknown grade \"" + word + "\" (use " + GradeWords() + ")");
        for (const auto index : named) {
            if (std::find(options.grades.begin(), options.grades.end(), index) ==
                options.grades.end())
                options.grades.push_back(index);
        }
    }
    if (!options.output.empty() && options.grades.size() != 1)
        return UsageError("--output takes exactly one grade");
    return {CommandLine::Kind::Run, std::move(options), {}};
}

} // namespace sorvale
