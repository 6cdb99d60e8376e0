// sorvale-cli's command line: what it may say, and what a given one asks for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sorvale {

// A run, as the command line asks for it.
struct CliOptions {
    std::vector<std::size_t> grades; // indexes into GradeTable, each once, in order
    std::string directory;           // where the list files go; empty: the current folder
    std::string output;              // with one grade: the list file, or "-"; else empty
    bool quiet = false;
    unsigned threads = 1;
    std::string input; // the item data file, or "-" for standard input
};

// What the command line asks for: a run, a text for standard output (--help, --version),
// or nothing, being wrong (the message says why).
struct CommandLine {
    enum class Kind { Run, Show, UsageError };
    Kind kind = Kind::Run;
    CliOptions options; // for a run
    std::string text;   // what to show, or the usage error's message
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace sorvale
