// A run of sorvale-cli, in its steps: the command line is parsed, the input is read into
// the lists, the lists are written, and each is reported.
#include "Cli.h"

#include "CommandLine.h"
#include "ItemList.h"
#ifdef _WIN32
#include "Console.h"
#endif
#include "WideText.h"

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

// A usage error, in the GNU tools' way: the program's name, the message, where to read
// more. Returns the exit status for it.
int ReportUsageError(std::ostream& err, const std::string& message) {
    err << "sorvale-cli: " << message << "\nTry 'sorvale-cli --help' for more information.\n";
    return 2;
}

// What a failed write to standard output says: the system's reason where there is one
// (set errno to 0 before the write). On Windows that is what Windows said, kept by the
// stream; the C library's error numbers are not Windows' and must not be read as such.
std::string StandardOutputFailure() {
#ifdef _WIN32
    const int error = LastOutputError();
#else
    const int error = errno;
#endif
    return std::string("Cannot write to standard output") +
           (error != 0 ? ": " + SystemReason(error) : "");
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
        head_.append(dst, std::min(n, kWideTextHead - std::min(kWideTextHead, head_.size())));
        return n;
    }
    const std::string& Head() const { return head_; }

private:
    ByteSource& source_;
    std::string head_;
};

// One run, from the options on.
class CliRun {
public:
    CliRun(const CliOptions& options, std::ostream& out, std::ostream& err)
        : options_(options), out_(out), err_(err) {}

    int Status() {
        if (!CheckNames() || !Collect())
            return 1;
        Write();
        const bool failed = Report();
        WarnOfWideText();
        return failed ? 1 : 0;
    }

private:
    bool FromStandardInput() const { return options_.input == "-"; }
    bool ToStandardOutput() const { return options_.output == "-"; }
    std::string InputName() const {
        return FromStandardInput() ? "standard input" : options_.input;
    }
    fs::path TargetOf(std::size_t i) const {
        const std::string name = ListFileName(GradeTable[options_.grades[i]]);
        return !options_.output.empty()     ? ArgPath(options_.output)
               : options_.directory.empty() ? ArgPath(name)
                                            : ArgPath(options_.directory) / ArgPath(name);
    }

    // Refuses, before anything is read, lists that would replace the input or each other.
    bool CheckNames() {
        if (ToStandardOutput())
            return true;
        std::vector<fs::path> targets;
        for (std::size_t i = 0; i < options_.grades.size(); ++i)
            targets.push_back(TargetOf(i));
        // Empty for standard input: a list that is the file it reads is refused too.
        const fs::path input = FromStandardInput() ? fs::path() : ArgPath(options_.input);
        try {
            RefuseSameFiles(input, InputName(), targets);
            return true;
        } catch (const ItemListError& e) {
            err_ << "sorvale-cli: " << e.what() << '\n';
        }
        return false;
    }

    // Reads the input into the lists. Any failure names the file, as the GNU tools do, and
    // ends the run. "-" is standard input, read once, by one thread.
    bool Collect() {
        try {
            std::vector<std::string_view> keys;
            for (const auto index : options_.grades)
                keys.push_back(GradeTable[index].Key);
            ScanOptions scan;
            scan.threads = options_.threads;
            if (FromStandardInput()) {
                StandardInput standardInput;
                KeepingHead source(standardInput);
                lists_ = CollectFromStream(source, keys, scan);
                head_ = source.Head();
            } else {
                lists_ = CollectItemLists(ArgPath(options_.input), keys, scan);
            }
            return true;
        } catch (const ItemListError& e) {
            err_ << "sorvale-cli: " << InputName() << ": " << e.what() << '\n';
        } catch (...) {
            err_ << "sorvale-cli: " << CurrentErrorMessage() << '\n';
        }
        return false;
    }

    // Writes the lists: to standard output (one list, -o -), or to their files at once,
    // each on a thread of its own where there are cores for it, so that their flushes to
    // the disk overlap. Failures are kept for the report.
    void Write() {
        failures_.resize(lists_.size());
        RunEach(lists_.size(), options_.threads > 1 && !ToStandardOutput(), [&](std::size_t i) {
            try {
                if (ToStandardOutput())
                    WriteToStandardOutput(lists_[i]);
                else
                    WriteListFile(TargetOf(i), lists_[i]);
            } catch (...) {
                failures_[i] = std::current_exception();
            }
        });
    }

    void WriteToStandardOutput(const NameList& list) {
        errno = 0;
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
        for (std::size_t i = 0; i < lists_.size(); ++i) {
            try {
                if (failures_[i])
                    std::rethrow_exception(failures_[i]);
                if (!options_.quiet)
                    err_ << (ToStandardOutput() ? "standard output" : DisplayName(TargetOf(i)))
                         << ": " << lists_[i].Count()
                         << (lists_[i].Count() == 1 ? " item\n" : " items\n");
            } catch (...) {
                err_ << "sorvale-cli: " << CurrentErrorMessage() << '\n';
                failed = true;
            }
        }
        return failed;
    }

    // When every list is empty and the input looks like wide text, says why.
    void WarnOfWideText() {
        if (!std::all_of(lists_.begin(), lists_.end(),
                         [](const NameList& list) { return list.Empty(); }))
            return;
        try {
            if (!FromStandardInput())
                head_ = ReadHead(ArgPath(options_.input), kWideTextHead);
        } catch (const ItemListError&) {
            // Read a moment ago; if it is gone now, there is nothing to warn about.
        }
        if (const std::string kind = WideTextKind(head_); !kind.empty())
            err_ << "sorvale-cli: warning: " << InputName() << " looks like " << kind
                 << " text, in which no item can be found; save it as 8-bit (ANSI) text\n";
    }

    const CliOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    std::vector<NameList> lists_;              // per grade of the options
    std::vector<std::exception_ptr> failures_; // per grade: how writing its list failed
    std::string head_;                         // the input's first bytes, for the warning
};

} // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.kind) {
    case CommandLine::Kind::Show:
        return WriteOut(out, err, line.text);
    case CommandLine::Kind::UsageError:
        return ReportUsageError(err, line.text);
    case CommandLine::Kind::Run:
        break;
    }
    return CliRun(line.options, out, err).Status();
}

} // namespace sorvale
