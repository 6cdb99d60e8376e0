#include "CommandLine.h"

#include "ItemList.h"
#include "Version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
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
    // TRANSLATORS: the grades, then "all", which stays as it is: the option takes it.
    return TrFormat("%s or %s", words + GradeTable[kNoGrade].Word, "all");
}

// The parser's own messages that a user may meet, in English as it words them; shown in
// the user's language, with what the parser put in them.
constexpr const char* kParserMessages[] = {
    // TRANSLATORS: ITEMDATA (or another name from the usage line) stays as it is.
    // xgettext:c-format
    TrMark("%s is required"),
    // TRANSLATORS: an option given without its value: "--grade: 1 required GRADE missing".
    // xgettext:c-format
    TrMark("%s: %s required %s missing"),
    // xgettext:c-format
    TrMark("%s excludes %s"),
    // xgettext:c-format
    TrMark("The following argument was not expected: %s"),
    // xgettext:c-format
    TrMark("The following arguments were not expected: %s"),
};

// What the parser said, in the user's language where it is one of kParserMessages.
std::string ParserMessage(const std::string& said) {
    for (const char* english : kParserMessages) {
        // The message's words between the placeholders, and what fills them.
        std::vector<std::string_view> pieces;
        for (std::string_view rest = english;;) {
            const std::size_t at = rest.find("%s");
            pieces.push_back(rest.substr(0, at));
            if (at == std::string_view::npos)
                break;
            rest.remove_prefix(at + 2);
        }
        std::string_view text = said;
        if (!text.starts_with(pieces.front()) || !text.ends_with(pieces.back()) ||
            text.size() < pieces.front().size() + pieces.back().size())
            continue;
        text = text.substr(pieces.front().size(), text.size() - pieces.front().size() -
                                                      pieces.back().size());
        std::vector<std::string_view> filled;
        bool matches = true;
        for (std::size_t i = 1; i + 1 < pieces.size() && matches; ++i) {
            const std::size_t at = text.find(pieces[i]);
            matches = at != std::string_view::npos;
            if (matches) {
                filled.push_back(text.substr(0, at));
                text.remove_prefix(at + pieces[i].size());
            }
        }
        filled.push_back(text);
        if (matches && filled.size() + 1 == pieces.size())
            return FormatText(Tr(english), filled);
    }
    return said;
}

// Option names as GNU tools list them in --help and their manual pages: "-j, --threads".
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        std::string names = CLI::Formatter::make_option_name(option, positional);
        for (std::size_t at = names.find(','); at != std::string::npos; at = names.find(',', at))
            names.insert(++at, 1, ' ');
        return names;
    }
};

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
            return TrFormat("unrecognized option '%s'", word);
        if (IsShortOption(word))
            return TrFormat("invalid option -- '%s'", std::string(1, word[1]));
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
            return message + " " +
                   TrFormat("(\"%s\" was taken as ITEMDATA: -g takes one grade each time, as "
                            "in -g D -g C)",
                            input);
        if (value > 0)
            i = value;
    }
    return message;
}

// The help's texts, in the user's language: made only when the help is shown, so that a
// run reads no catalogue for words it does not show.
void Describe(CLI::App& app) {
    // TRANSLATORS: the list's name stays as it is, in English, in every language.
    app.description(Tr("Writes the names of every item of a grade, newest first, to \"List of "
                       "items <grade>.txt\"."));
    // TRANSLATORS: lines of at most 78 characters; ITEMDATA and CR LF stay as they are.
    app.footer(Tr("ITEMDATA is read as 8-bit text, or as UTF-16 or UTF-32 when it starts with a\n"
                  "byte order mark (UTF-16 without one too, when its NUL bytes show it). A list\n"
                  "is written in the encoding of its ITEMDATA: the byte order mark, then each\n"
                  "name followed by CR LF in that encoding. An empty list is an empty file."));
    // The help's headings and the words of its usage line; the option names stay.
    const auto formatter = app.get_formatter();
    formatter->label("Usage", Tr("Usage"));
    formatter->label("OPTIONS", Tr("OPTIONS"));
    formatter->label("Positionals", Tr("Positionals"));
    formatter->label("REQUIRED", Tr("REQUIRED"));
    formatter->label("Excludes", Tr("Excludes"));
    // Every option, ITEMDATA too, in the one group: the parser lists the positionals apart
    // whatever their group, and a group left under its English name would count as a second
    // one and add an empty line to the help.
    for (CLI::Option* option : app.get_options())
        option->group(Tr("Options"));
    const auto describe = [&app](const char* name, std::string text) {
        app.get_option(name)->description(std::move(text));
    };
    describe("--help", Tr("Print this help message and exit"));
    describe("--version", Tr("Display program version information and exit"));
    // TRANSLATORS: the grades the option takes, a grade's caption ("D-Grade"), the grade
    // taken when none is given ("D").
    describe("--grade",
             TrFormat("%s (any letter case; %s and the like too). Repeatable; default %s",
                      GradeWords(), GradeTable[kDefaultGrade].Caption,
                      GradeTable[kDefaultGrade].Word));
    describe("--directory", Tr("Folder the list files go to (default: the current one)"));
    describe("--output", Tr("With one grade: write the list to FILE (- for standard output)"));
    describe("--quiet", Tr("Do not report how many items each list has"));
    describe("--threads", Tr("How many threads scan a large file (default: one per core)"));
    describe("ITEMDATA",
             Tr("The item data file (8-bit text, UTF-16 or UTF-32); - for standard input"));
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app;
    app.name("sorvale-cli");
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", [] {
        return std::string("sorvale-cli " SORVALE_VERSION "\n"
                           "Copyright (C) 2026 The Sorvale developers.\n") +
               Tr("License: MIT <https://opensource.org/licenses/MIT>.\n"
                  "This is free software: you are free to change and redistribute it.\n"
                  "There is NO WARRANTY, to the extent permitted by law.");
    });
    // Only -x and --xxx are options, on every system: "/items/itemdata.txt" is a path.
    app.allow_windows_style_options(false);

    CliOptions options;
    std::vector<std::string> gradeWords;
    // One value each time: "--" after it still ends the options.
    app.add_option("-g,--grade", gradeWords)
        ->type_name("GRADE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    auto* dirOption = app.add_option("-d,--directory", options.Directory)->type_name("DIR");
    app.add_option("-o,--output", options.Output)
        ->type_name("FILE")
        ->excludes(dirOption);
    app.add_flag("-q,--quiet", options.Quiet);
    options.Threads = AvailableCores();
    // Decimal only, leading zeros and all: "010" is ten and "0x10" no number, whatever a
    // parser of C's literals would make of them.
    app.add_option_function<std::string>(
           "-j,--threads",
           [&options](const std::string& word) { options.Threads = ThreadCount(word); })
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& word) {
                return ThreadCount(word) == 0
                           ? TrFormat("expected a whole number from 1 to %s, in decimal digits, "
                                      "not \"%s\"",
                                      std::to_string(kMostThreads), word)
                           : std::string();
            },
            "")); // no description: the value is shown as N alone
    app.add_option("ITEMDATA", options.Input)->required();

#ifdef _WIN32
    // "/?" asks for help, as it does of Windows' own programs (there no file can be named
    // "?"): before "--", like -h.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (std::string_view(argv[i]) == "/?") {
            Describe(app);
            return Show(app.help());
        }
    }
#endif
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        Describe(app);
        return Show(app.help());
    } catch (const CLI::CallForVersion& e) {
        return Show(std::string(e.what()) + '\n');
    } catch (const CLI::ParseError& e) {
        // A word that names no option is the mistake to report, whatever else went wrong
        // for want of what the user meant by it (ITEMDATA missing after "-x", say).
        if (std::string unknown = UnknownOptionMessage(app.remaining()); !unknown.empty())
            return UsageError(std::move(unknown));
        if (dynamic_cast<const CLI::ExtrasError*>(&e))
            return UsageError(ExtrasMessage(ParserMessage(e.what()), argc, argv, options.Input));
        return UsageError(ParserMessage(e.what()));
    }

    for (const auto& [name, value] :
         {std::pair{"--output", &options.Output}, {"--directory", &options.Directory}}) {
        if (app.count(name) > 0 && value->empty())
            return UsageError(TrFormat("%s needs a name", name));
    }
    if (gradeWords.empty())
        gradeWords.push_back(GradeTable[kDefaultGrade].Word);
    for (const auto& word : gradeWords) {
        const auto named = GradesNamed(word);
        if (named.empty())
            return UsageError(TrFormat("unknown grade \"%s\" (use %s)", word, GradeWords()));
        for (const auto index : named) {
            if (std::find(options.Grades.begin(), options.Grades.end(), index) ==
                options.Grades.end())
                options.Grades.push_back(index);
        }
    }
    if (!options.Output.empty() && options.Grades.size() != 1)
        return UsageError(Tr("--output takes exactly one grade"));
    return {CommandLine::Kind::Run, std::move(options), {}};
}

} // namespace sorvale
