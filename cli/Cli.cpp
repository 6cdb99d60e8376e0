#include "Cli.h"

#include "ItemList.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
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

// What kind of wide text the start of a file, `head`, looks like, if any: "16-bit
// (Unicode)" or "32-bit (UTF-32)"; empty for 8-bit text.
std::string WideTextKind(std::string_view head) {
    const auto nuls = [&](std::size_t width, std::size_t at, std::size_t from) {
        std::size_t count = 0;
        for (std::size_t i = from + at; i < head.size(); i += width)
            count += head[i] == '\0';
        return count;
    };
    // UTF-32: a byte-order mark, or characters whose three high bytes are NUL.
    if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        head.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
        return "32-bit (UTF-32)";
    if (const std::size_t units = head.size() / 4; units >= 4) {
        for (const auto& [high, low] : {std::pair{1, 0}, std::pair{0, 3}}) {
            const std::size_t zeroHigh =
                std::min({nuls(4, high, 0), nuls(4, high + 1, 0), nuls(4, high == 1 ? 3 : 2, 0)});
            if (zeroHigh * 4 >= units * 3 && nuls(4, low, 0) * 8 <= units)
                return "32-bit (UTF-32)";
        }
    }
    // UTF-16: ASCII-heavy text has NUL in most high bytes and in almost no low byte. After
    // a byte-order mark a little of it is enough; without one it takes more.
    const bool bom = head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
    const std::size_t from = bom ? 2 : 0;
    const std::size_t units = (head.size() - std::min(head.size(), from)) / 2;
    if (units < (bom ? 2u : 8u))
        return {};
    for (std::size_t high = 0; high < 2; ++high) {
        const std::size_t zeroHigh = nuls(2, high, from);
        const std::size_t zeroLow = nuls(2, 1 - high, from);
        if (bom && high != (head[0] == '\xFF' ? 1u : 0u))
            continue;
        if (bom ? zeroHigh * 2 >= units && zeroLow * 4 < units
                : zeroHigh * 4 >= units * 3 && zeroLow * 16 <= units)
            return "16-bit (Unicode)";
    }
    return {};
}

constexpr const char* kTryHelp = "Try 'sorvale-cli --help' for more information.\n";

// A usage error, in the GNU tools' way: the program's name, the message, where to read
// more. Returns the exit status for it.
int UsageError(std::ostream& err, const std::string& message) {
    err << "sorvale-cli: " << message << '\n' << kTryHelp;
    return 2;
}

// What a failed write to standard output says: the system's reason where there is one
// (set errno to 0 before the write).
std::string StandardOutputFailure() {
    return std::string("Cannot write to standard output") +
           (errno != 0 ? ": " + SystemReason(errno) : "");
}

// Writes `text` to standard output, `out`; a failure is an error with the system's reason.
int WriteOut(std::ostream& out, std::ostream& err, const std::string& text) {
    errno = 0;
    out << text;
    out.flush();
    if (out)
        return 0;
    err << "sorvale-cli: " << StandardOutputFailure() << '\n';
    return 1;
}

// Item data from standard input: its first bytes are kept, for the warning about wide
// text, since they cannot be read again.
class KeepingHead final : public ByteSource {
public:
    explicit KeepingHead(ByteSource& source) : source_(source) {}
    std::size_t Read(char* dst, std::size_t capacity) override {
        const std::size_t n = source_.Read(dst, capacity);
        head_.append(dst, std::min(n, kHeadSize - std::min(kHeadSize, head_.size())));
        return n;
    }
    const std::string& Head() const { return head_; }

    static constexpr std::size_t kHeadSize = 4096;

private:
    ByteSource& source_;
    std::string head_;
};

} // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Writes the names of every item of a grade, newest first, to \"List of items "
                 "<grade>.txt\"."};
    app.name("sorvale-cli");
    app.set_version_flag("--version", "sorvale-cli " SORVALE_VERSION "\n"
                                      "Copyright (C) 2026 The Sorvale developers.\n"
                                      "License: MIT <https://opensource.org/licenses/MIT>.\n"
                                      "This is free software: you are free to change and "
                                      "redistribute it.\n"
                                      "There is NO WARRANTY, to the extent permitted by law.");
    // Only -x and --xxx are options, on every system: "/items/itemdata.txt" is a path.
    app.allow_windows_style_options(false);

    std::vector<std::string> gradeWords;
    std::string directory;
    std::string output;
    bool quiet = false;
    std::string input;
    // One value each time: "--" after it still ends the options.
    app.add_option("-g,--grade", gradeWords,
                   "D, C, B, A, S, none or all (any letter case; D-Grade and the like too). "
                   "Repeatable; default D")
        ->type_name("GRADE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    auto* dirOption = app.add_option("-d,--directory", directory,
                                     "Folder the list files go to (default: the current one)")
                          ->type_name("DIR");
    app.add_option("-o,--output", output,
                   "With one grade: write the list to FILE (- for standard output)")
        ->type_name("FILE")
        ->excludes(dirOption);
    app.add_flag("-q,--quiet", quiet, "Do not report how many items each list has");
    unsigned threads = AvailableCores();
    app.add_option("-j,--threads", threads,
                   "How many threads scan a large file (default: one per core)")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
    app.add_option("ITEMDATA", input, "The item data file (8-bit text); - for standard input")
        ->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return WriteOut(out, err, app.help());
    } catch (const CLI::CallForVersion& e) {
        return WriteOut(out, err, std::string(e.what()) + '\n');
    } catch (const CLI::ExtrasError& e) {
        // Most often a second grade after one -g, taken as the item data file: say so.
        std::string message = e.what();
        for (int i = 1; i < argc && !input.empty(); ++i) {
            const std::string_view arg = argv[i];
            if (arg == "-g" || arg == "--grade" || arg.starts_with("--grade=")) {
                message += " (\"" + input + "\" was taken as ITEMDATA: -g takes one grade " +
                           "each time, as in -g D -g C)";
                break;
            }
        }
        return UsageError(err, message);
    } catch (const CLI::ParseError& e) {
        return UsageError(err, e.what());
    }

    for (const auto& [name, value] :
         {std::pair{"--output", &output}, {"--directory", &directory}}) {
        if (app.count(name) > 0 && value->empty())
            return UsageError(err, std::string(name) + " needs a name");
    }

    std::vector<std::size_t> grades;
    if (gradeWords.empty())
        gradeWords.push_back("D");
    for (const auto& word : gradeWords) {
        const auto named = GradesNamed(word);
        if (named.empty())
            return UsageError(err,
                              "unknown grade \"" + word + "\" (use D, C, B, A, S, none or all)");
        for (const auto index : named) {
            if (std::find(grades.begin(), grades.end(), index) == grades.end())
                grades.push_back(index);
        }
    }
    if (!output.empty() && grades.size() != 1)
        return UsageError(err, "--output takes exactly one grade");

    // The input: any failure names the file, as the GNU tools do. "-" is standard input,
    // read once, by one thread.
    const bool fromStandardInput = input == "-";
    const std::string inputName = fromStandardInput ? "standard input" : input;
    std::optional<std::string> stdinHead;
    std::vector<NameList> lists;
    try {
        std::vector<std::string_view> keys;
        for (const auto index : grades)
            keys.push_back(GradeTable[index].Key);
        ScanOptions options;
        options.threads = threads;
        if (fromStandardInput) {
            StandardInput standardInput;
            KeepingHead source(standardInput);
            lists = CollectFromStream(source, keys, options);
            stdinHead = source.Head();
        } else {
            lists = CollectItemLists(ArgPath(input), keys, options);
        }
    } catch (const ItemListError& e) {
        err << "sorvale-cli: " << inputName << ": " << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        // A name that is too long to hold, say in a line of gigabytes after a "[".
        err << "sorvale-cli: Not enough memory\n";
        return 1;
    }

    const auto targetOf = [&](const GradeOption& grade) {
        return !output.empty()     ? ArgPath(output)
               : directory.empty() ? ArgPath(ListFileName(grade))
                                   : ArgPath(directory) / ArgPath(ListFileName(grade));
    };
    // The list files are written at once, each on a thread of its own where there are
    // cores for it: their flushes to the disk then overlap.
    std::vector<std::exception_ptr> writeFailures(grades.size());
    if (output != "-") {
        const auto write = [&](std::size_t i) {
            try {
                WriteListFile(targetOf(GradeTable[grades[i]]), lists[i]);
            } catch (...) {
                writeFailures[i] = std::current_exception();
            }
        };
        RunEach(grades.size(), threads > 1, write);
    }

    // Every list is tried, whatever became of the others; each is reported in order.
    bool failed = false;
    for (std::size_t i = 0; i < grades.size(); ++i) {
        try {
            std::string shown;
            if (output == "-") {
                errno = 0;
                lists[i].WriteText([&](std::string_view piece) {
                    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                });
                out.flush();
                if (!out)
                    throw ItemListError(StandardOutputFailure());
                shown = "standard output";
            } else {
                if (writeFailures[i])
                    std::rethrow_exception(writeFailures[i]);
                shown = DisplayName(targetOf(GradeTable[grades[i]]));
            }
            if (!quiet)
                err << shown << ": " << lists[i].Count() << " items\n";
        } catch (const ItemListError& e) {
            err << "sorvale-cli: " << e.what() << '\n';
            failed = true;
        } catch (const std::bad_alloc&) {
            err << "sorvale-cli: Not enough memory\n";
            failed = true;
        }
    }

    const bool nothing =
        std::all_of(lists.begin(), lists.end(), [](const NameList& list) { return list.Empty(); });
    if (nothing) {
        std::string head = stdinHead.value_or("");
        try {
            if (!fromStandardInput)
                head = ReadHead(ArgPath(input), KeepingHead::kHeadSize);
        } catch (const ItemListError&) {
            // Read a moment ago; if it is gone now, there is nothing to warn about.
        }
        if (const std::string kind = WideTextKind(head); !kind.empty())
            err << "sorvale-cli: warning: " << inputName << " looks like " << kind
                << " text, in which no item can be found; save it as 8-bit (ANSI) text\n";
    }
    return failed ? 1 : 0;
}

} // namespace sorvale
