// sorvale-cli's command line: what it may say, and what a given one asks for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sorvale {

// A run, as the command line asks for it.
struct CliOptions {
    std::vector<std::size_t> Grades; // indexes into GradeTable, each once, in order
    std::string Directory;           // where the list files go; empty: the current folder
    std::string Output;              // with one grade: the list file, or "-"; else empty
    bool Quiet = false;
    unsigned Threads = 1;
    std::string Input; // the item data file, or "-" for standard input
};

// What the command line asks for: a run, a text for standard output (--help, --version),
// or nothing, being wrong (the message says why).
struct CommandLine {
    enum class Kind { Run, Show, UsageError };
    Kind What = Kind::Run;
    CliOptions Options; // for a run
    std::string Text;   // what to show, or the usage error's message
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace sorvale
