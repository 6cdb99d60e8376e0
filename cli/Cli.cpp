#include "Cli.h"

#include "ItemList.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <new>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sorvale {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kNoGrade = 0;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The grades a --grade value names, as indexes into GradeTable; empty when it names none.
std::vector<std::size_t> GradesNamed(const std::string& value) {
    const std::string word = Lower(value);
    if (word == "all")
        return {1, 2, 3, 4, 5};
    if (word == "none")
        return {kNoGrade};
    for (std::size_t i = 0; i < GradeTable.size(); ++i) {
        const std::string& caption = GradeTable[i].Caption;
        if (word == Lower(caption) || (i != kNoGrade && word == Lower(caption.substr(0, 1))))
            return {i};
    }
    return {};
}

// A path named on the command line: bytes as they are, or UTF-8 on Windows (see main).
fs::path ArgPath(const std::string& arg) {
#ifdef _WIN32
    return fs::path(std::u8string(arg.begin(), arg.end()));
#else
    return fs::path(arg);
#endif
}

// Whether text starting with `head` looks like 16-bit text: a UTF-16 byte-order mark, or
// NUL in every other byte.
bool Looks16Bit(std::string_view head) {
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return true;
    if (head.size() < 2)
        return false;
    for (std::size_t parity = 0; parity < 2; ++parity) {
        bool allNul = true;
        for (std::size_t i = parity; i < head.size() && allNul; i += 2)
            allNul = head[i] == '\0';
        if (allNul)
            return true;
    }
    return false;
}

} // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Writes the names of every item of a grade, newest first, to \"List of items "
                 "<grade>.txt\"."};
    app.name("sorvale-cli");
    app.set_version_flag("--version", "sorvale-cli " SORVALE_VERSION);
    // Only -x and --xxx are options, on every system: "/items/itemdata.txt" is a path.
    app.allow_windows_style_options(false);

    std::vector<std::string> gradeWords;
    std::string directory;
    std::string output;
    bool quiet = false;
    std::string input;
    app.add_option("-g,--grade", gradeWords,
                   "D, C, B, A, S, none or all (any letter case; D-Grade and the like too). "
                   "Repeatable; default D")
        ->type_name("GRADE");
    auto* dirOption = app.add_option("-d,--directory", directory,
                                     "Folder the list files go to (default: the current one)")
                          ->type_name("DIR");
    app.add_option("-o,--output", output,
                   "With one grade: write the list to FILE (- for standard output)")
        ->type_name("FILE")
        ->excludes(dirOption);
    app.add_flag("-q,--quiet", quiet, "Do not report how many items each list has");
    app.add_option("ITEMDATA", input, "The item data file (8-bit text)")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, out, err);
        return status == 0 ? 0 : 2;
    }

    std::vector<std::size_t> grades;
    if (gradeWords.empty())
        gradeWords.push_back("D");
    for (const auto& word : gradeWords) {
        const auto named = GradesNamed(word);
        if (named.empty()) {
            err << "sorvale-cli: unknown grade \"" << word
                << "\" (use D, C, B, A, S, none or all)\n";
            return 2;
        }
        for (const auto index : named) {
            if (std::find(grades.begin(), grades.end(), index) == grades.end())
                grades.push_back(index);
        }
    }
    if (!output.empty() && grades.size() != 1) {
        err << "sorvale-cli: --output takes exactly one grade\n";
        return 2;
    }

    try {
        std::vector<std::string_view> keys;
        for (const auto index : grades)
            keys.push_back(GradeTable[index].Key);
        const auto lists = CollectItemLists(ArgPath(input), keys);

        for (std::size_t i = 0; i < grades.size(); ++i) {
            const GradeOption& grade = GradeTable[grades[i]];
            std::string shown;
            if (output == "-") {
                lists[i].WriteText([&](std::string_view piece) {
                    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                });
                out.flush();
                if (!out)
                    throw ItemListError("Cannot write to standard output");
                shown = "standard output";
            } else {
                const fs::path target = !output.empty() ? ArgPath(output)
                                        : directory.empty()
                                            ? ArgPath(ListFileName(grade))
                                            : ArgPath(directory) / ArgPath(ListFileName(grade));
                WriteListFile(target, lists[i]);
                shown = DisplayName(target);
            }
            if (!quiet)
                err << shown << ": " << lists[i].Count() << " items\n";
        }

        const bool nothing = std::all_of(lists.begin(), lists.end(),
                                         [](const ItemList& list) { return list.Empty(); });
        if (nothing && Looks16Bit(ReadHead(ArgPath(input), 4096)))
            err << "sorvale-cli: warning: " << input
                << " looks like 16-bit (Unicode) text, in which no item can be found; "
                   "save it as 8-bit (ANSI) text\n";
    } catch (const ItemListError& e) {
        err << "sorvale-cli: " << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        // A name that is too long to hold, say in a line of gigabytes after a "[".
        err << "sorvale-cli: Not enough memory\n";
        return 1;
    }
    return 0;
}

} // namespace sorvale
