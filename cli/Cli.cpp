// A run of sorvale-cli, in its steps: the command line is parsed, the input is read into
// the lists, the lists are written, and each is reported.
#include "Cli.h"

#include "CommandLine.h"
#include "ItemList.h"
#include "StandardOutput.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sorvale {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProgram = "sorvale-cli";

// A usage error, in the GNU tools' way: the program's name, the message, where to read
// more. Returns the exit status for it.
int ReportUsageError(std::ostream& err, const std::string& message) {
    Error(err, message);
    err << TryHelp(kProgram) << '\n';
    return 2;
}

// What a failed write to standard output says: the system's reason where there is one
// (set errno to 0 before the write).
std::string StandardOutputFailure() {
    const int error = LastOutputError();
    return CannotWriteStandardOutput(error != 0 ? SystemReason(error) : "");
}

// Writes `text` to standard output, `out`; a failure is an error with the system's reason.
int WriteOut(std::ostream& out, std::ostream& err, const std::string& text) {
    errno = 0;
    out << text;
    out.flush();
    if (out)
        return 0;
    Error(err, StandardOutputFailure());
    return 1;
}

// One run, from the options on.
class CliRun {
public:
    CliRun(const CliOptions& options, std::ostream& out, std::ostream& err,
           ReadEvents* readEvents)
        : options_(options), out_(out), err_(err), readEvents_(readEvents) {}

    int Status() {
        if (!Collect())
            return 1;
        Write();
        const bool failed = Report();
        WarnOfWideText();
        return failed ? 1 : 0;
    }

private:
    bool FromStandardInput() const { return options_.Input == "-"; }
    bool ToStandardOutput() const { return options_.Output == "-"; }
    fs::path TargetOf(std::size_t i) const {
        const std::string name = ListFileName(GradeTable[options_.Grades[i]]);
        return !options_.Output.empty()     ? ArgPath(options_.Output)
               : options_.Directory.empty() ? ArgPath(name)
                                            : ArgPath(options_.Directory) / ArgPath(name);
    }

    // A list named by -o is written as the user named it; one of -d has its own name.
    ListWrite NamedOrNot() const {
        ListWrite how;
        how.Named = !options_.Output.empty();
        return how;
    }

    // Reads the input into the lists, having refused lists that would replace it or each
    // other (standard output too, where it is the input). Any failure ends the run; one of reading
    // names the input, as the GNU tools do.
    // "-" is standard input, read once, by one thread.
    bool Collect() {
        try {
            std::vector<std::string_view> keys;
            std::vector<fs::path> targets;
            for (std::size_t i = 0; i < options_.Grades.size(); ++i) {
                keys.push_back(GradeTable[options_.Grades[i]].Key);
                targets.push_back(ToStandardOutput() ? StandardOutputList() : TargetOf(i));
            }
            ScanOptions scan;
            scan.Threads = options_.Threads;
            scan.Events = readEvents_;
            StandardInput standardInput;
            read_ = FromStandardInput()
                        ? ReadItemLists(standardInput, keys, targets, scan)
                        : ReadItemLists(ArgPath(options_.Input), keys, targets, scan);
            return true;
        } catch (...) {
            Error(err_, CurrentErrorMessage());
        }
        return false;
    }

    // Writes the lists: to standard output (one list, -o -), or to their files at once,
    // each on a thread of its own where there are cores for it, so that their flushes to
    // the disk overlap. Failures are kept for the report.
    void Write() {
        failures_.resize(read_.Lists.size());
        RunEach(read_.Lists.size(), options_.Threads > 1 && !ToStandardOutput(),
                [&](std::size_t i) {
                    try {
                        if (ToStandardOutput())
                            WriteToStandardOutput(read_.Lists[i]);
                        else
                            WriteListFile(TargetOf(i), read_.Lists[i], NamedOrNot());
                    } catch (...) {
                        failures_[i] = std::current_exception();
                    }
                });
    }

    void WriteToStandardOutput(const NameList& list) {
        errno = 0;
        ListTextFollows(out_, list.Encoding());
        list.WriteText([&](std::string_view piece) {
            out_.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        });
        out_.flush();
        if (!out_)
            throw ItemListError(StandardOutputFailure());
    }

    // Says what became of each list, in order: every list was tried, whatever became of
    // the others. Returns whether any failed.
    bool Report() {
        bool failed = false;
        for (std::size_t i = 0; i < read_.Lists.size(); ++i) {
            try {
                if (failures_[i])
                    std::rethrow_exception(failures_[i]);
                if (!options_.Quiet)
                    err_ << (ToStandardOutput() ? Tr("standard output") : DisplayName(TargetOf(i)))
                         << ": " << ItemCount(read_.Lists[i].Count()) << '\n';
            } catch (...) {
                Error(err_, CurrentErrorMessage());
                failed = true;
            }
        }
        return failed;
    }

    // When every list is empty and the input looks like wide text that cannot be read (UTF-32
    // without a byte order mark), says why.
    void WarnOfWideText() {
        if (!read_.WideText.empty())
            // TRANSLATORS: the input's name, then "32-bit (UTF-32)".
            Error(err_, TrFormat("warning: %s looks like %s text without a byte order mark, in "
                                 "which no item can be found; save it with a byte order mark, "
                                 "as UTF-16 or as 8-bit (ANSI) text",
                                 FromStandardInput() ? Tr("standard input") : options_.Input,
                                 Tr(read_.WideText.c_str())));
    }

    const CliOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    ReadEvents* readEvents_;
    ScanResult read_;                          // lists per grade of the options
    std::vector<std::exception_ptr> failures_; // per grade: how writing its list failed
};

} // namespace

void Error(std::ostream& err, std::string_view message) {
    err << kProgram << ": " << message << '\n';
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           ReadEvents* readEvents) {
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.What) {
    case CommandLine::Kind::Show:
        return WriteOut(out, err, line.Text);
    case CommandLine::Kind::UsageError:
        return ReportUsageError(err, line.Text);
    case CommandLine::Kind::Run:
        break;
    }
    return CliRun(line.Options, out, err, readEvents).Status();
}

} // namespace sorvale
