// Helpers shared by the tests: a scratch folder that is also the current folder, file
// reading and writing, a plain line-by-line model of the list rule to compare with, and
// item data in memory for the engine to read.
#pragma once

#include "ItemList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace sorvale::test {

namespace fs = std::filesystem;

// A folder where a file is wanted, as every system words it.
inline constexpr const char* kInputIsAFolder = "It is a folder, not a file.";

// The system's error numbers for failures the tests cause, as SystemReason words them.
#ifdef _WIN32
inline constexpr int kNoSuchFolder = 3;    // ERROR_PATH_NOT_FOUND
inline constexpr int kNameIsAFolder = 336; // ERROR_DIRECTORY_NOT_SUPPORTED, in our words
inline constexpr int kReadOnly = 6009;     // ERROR_FILE_READ_ONLY
inline constexpr int kNotAFolder = 267;    // ERROR_DIRECTORY
#else
inline constexpr int kNoSuchFolder = 2;   // ENOENT
inline constexpr int kNameIsAFolder = 21; // EISDIR
inline constexpr int kNotAFolder = 20;    // ENOTDIR
#endif

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Where the desktop program puts its lists, the same on both front ends: files in two
// folders chosen in the dialog, the dialog cancelled, a file dropped; and the folder the
// list made after each step must be in. The folders each hold a data.txt whose one item
// is named after its folder.
struct ChoiceStep {
    const char* How;      // "dialog", "cancel" or "drop"
    const char* Folder;   // where the chosen file is; none to cancel
    const char* Expected; // where the list goes
};
inline constexpr ChoiceStep kChoiceSteps[] = {
    {"dialog", "one", "one"},
    {"dialog", "two words", "two words"},
    {"cancel", nullptr, "two words"},
    {"drop", "one", "one"},
};

// A fresh folder that is the current folder for the life of the object.
class ScratchFolder {
public:
    ScratchFolder() : previous_(fs::current_path()) {
        std::random_device seed;
        path_ = fs::temp_directory_path() / ("sorvale-test-" + std::to_string(seed()));
        fs::create_directories(path_);
        fs::current_path(path_);
    }
    ~ScratchFolder() {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path previous_;
    fs::path path_;
};

// The list rule, written the slow and obvious way: split the data into lines (LF or CR LF
// ends one; the last counts without a terminator), keep lines that hold the key and a
// "[", take the text after the first "[" up to the next "]" or the end of the line, and
// put each entry in front of the ones before.
inline std::string ModelList(std::string_view data, std::string_view key) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t lf = data.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? data.size() : lf;
        std::size_t content = end;
        if (lf != std::string_view::npos && content > start && data[content - 1] == '\r')
            --content;
        lines.push_back(data.substr(start, content - start));
        start = lf == std::string_view::npos ? data.size() : lf + 1;
    }
    std::string list;
    for (const auto line : lines) {
        if (line.find(key) == std::string_view::npos)
            continue;
        const std::size_t open = line.find('[');
        if (open == std::string_view::npos)
            continue;
        std::size_t close = line.find(']', open + 1);
        if (close == std::string_view::npos)
            close = line.size();
        list.insert(0, std::string(line.substr(open + 1, close - open - 1)) + "\r\n");
    }
    return list;
}

// `text` as a file saved as Unicode in Notepad holds it: UTF-16LE after its byte order mark.
inline std::string NotepadUnicode(std::u16string_view text) {
    std::string bytes = "\xff\xfe";
    for (const char16_t unit : text)
        bytes += {static_cast<char>(unit & 0xff), static_cast<char>(unit >> 8)};
    return bytes;
}

// The same rule for wide text, `data` in `encoding` (UTF-16 or UTF-32) with or without its
// byte order mark, unit by unit, as the list file holds it: the mark, then each name's bytes
// as they stand and CR LF in the encoding; nothing at all for no name. The key's bytes are
// units of the same values; a unit cut short at the end belongs to the last line.
inline std::string WideModelList(std::string_view data, std::string_view key,
                                 TextEncoding encoding) {
    const std::size_t width =
        encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be ? 2 : 4;
    const bool bigEndian = encoding == TextEncoding::Utf16Be || encoding == TextEncoding::Utf32Be;
    const auto encode = [&](std::uint32_t unit) {
        std::string bytes(width, '\0');
        for (std::size_t i = 0; i < width; ++i)
            bytes[bigEndian ? width - 1 - i : i] = static_cast<char>(unit >> (8 * i));
        return bytes;
    };
    const std::string mark = encode(0xFEFF);
    if (data.starts_with(mark))
        data.remove_prefix(width);
    std::vector<std::uint32_t> units;
    for (std::size_t at = 0; at + width <= data.size(); at += width) {
        std::uint32_t unit = 0;
        for (std::size_t i = 0; i < width; ++i)
            unit |= std::uint32_t{static_cast<unsigned char>(data[at + i])}
                    << (8 * (bigEndian ? width - 1 - i : i));
        units.push_back(unit);
    }
    std::string list;
    std::size_t start = 0;
    while (start < units.size() || (start == units.size() && data.size() % width != 0)) {
        std::size_t end = start;
        while (end < units.size() && units[end] != '\n')
            ++end;
        const bool atLf = end < units.size();
        std::size_t content = end;
        if (atLf && content > start && units[content - 1] == '\r')
            --content;
        // The line's content in bytes: the last line holds a unit cut short too.
        const std::size_t contentBytes = atLf ? content * width : data.size();
        bool hasKey = false;
        for (std::size_t at = start; at + key.size() <= content && !hasKey; ++at) {
            std::size_t k = 0;
            while (k < key.size() && units[at + k] == static_cast<unsigned char>(key[k]))
                ++k;
            hasKey = k == key.size();
        }
        std::size_t open = start;
        while (open < content && units[open] != '[')
            ++open;
        if (hasKey && open < content) {
            std::size_t close = open + 1;
            while (close < content && units[close] != ']')
                ++close;
            const std::size_t nameEnd = close < content ? close * width : contentBytes;
            list.insert(0,
                        std::string(data.substr((open + 1) * width, nameEnd - (open + 1) * width)) +
                            encode('\r') + encode('\n'));
        }
        if (!atLf)
            break;
        start = end + 1;
    }
    return list.empty() ? list : mark + list;
}

// A list of `names`, the last one newest.
inline NameList ListOf(std::initializer_list<std::string_view> names) {
    NameList list;
    for (const auto name : names)
        list.Add(name);
    return list;
}

// The message of the ItemListError that `run` throws, or "no failure".
template <class Run> std::string FailureOf(Run&& run) {
    try {
        run();
    } catch (const ItemListError& e) {
        return e.what();
    }
    return "no failure";
}

// Another program acting on a list's folder at the moments the file layer tells of, and
// the choices the file layer leaves to its caller, as a test makes them.
struct ListFileSeams : ListFileEvents {
    std::function<void()> OnLocated, OnOpening, OnWritten, OnRenaming, OnRemovingStale;
    std::function<std::error_code(const fs::path&, std::error_code)> OnFolderFlushed;
    bool Unnamed = true;
    long StaleSeconds = 60;

    void Located() override { Run(OnLocated); }
    void Opening() override { Run(OnOpening); }
    void Written() override { Run(OnWritten); }
    void Renaming() override { Run(OnRenaming); }
    void RemovingStale() override { Run(OnRemovingStale); }
    std::error_code FolderFlushed(const fs::path& folder, std::error_code flushed) override {
        return OnFolderFlushed ? OnFolderFlushed(folder, flushed) : flushed;
    }
    bool UnnamedTemporaries() const override { return Unnamed; }
    long StaleTemporarySeconds() const override { return StaleSeconds; }

    // Writes `list` to `target` with these seams (as named by the user, where told).
    void Write(const fs::path& target, const NameList& list, bool named = false) {
        ListWrite how;
        how.Named = named;
        how.Events = this;
        WriteListFile(target, list, how);
    }

private:
    static void Run(const std::function<void()>& act) {
        if (act)
            act();
    }
};

// What a data source in memory does when the engine asks it for something it must never
// ask: by default, say what and abort (the fuzzer); a test may record a failure instead.
using Misuse = void (*)(const char* what);
inline void AbortOnMisuse(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Item data in memory, read from start to end in pieces no larger than `chunk` (so that
// short reads are exercised as well as the block size), or at any offset, as a file can be
// for a scan cut into ranges. Bytes already read can be read again, as a file's can,
// unless `rereadable` is false.
class MemorySource : public ByteSource, public RandomAccessSource {
public:
    explicit MemorySource(std::string_view data, std::size_t chunk = SIZE_MAX,
                          bool rereadable = true, Misuse misuse = AbortOnMisuse)
        : data_(data), chunk_(chunk), rereadable_(rereadable), misuse_(misuse) {}

    std::size_t Read(char* dst, std::size_t capacity) override {
        const std::size_t n = std::min({capacity, chunk_, data_.size() - at_});
        std::memcpy(dst, data_.data() + at_, n);
        at_ += n;
        return n;
    }
    bool CanReadAgain() const override { return rereadable_; }
    void ReadAgain(std::uint64_t offset, char* dst, std::size_t size) override {
        if (!rereadable_)
            misuse_("data that cannot be read again was read again");
        if (offset + size > at_) {
            misuse_("only bytes already read are read again");
            return;
        }
        std::memcpy(dst, data_.data() + offset, size);
    }

    std::uint64_t Size() const override { return data_.size(); }
    std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) override {
        if (offset > data_.size()) {
            misuse_("a read past the end of the data");
            return 0;
        }
        const std::size_t n = std::min({capacity, chunk_, data_.size() - offset});
        std::memcpy(dst, data_.data() + offset, n);
        return n;
    }

private:
    std::string_view data_;
    std::size_t chunk_;
    bool rereadable_;
    Misuse misuse_;
    std::size_t at_ = 0;
};

// Gives a few item lines, then fails as a disk read error would.
class FailingSource : public ByteSource {
public:
    explicit FailingSource(int goodReads = 1) : goodReads_(goodReads) {}
    std::size_t Read(char* dst, std::size_t capacity) override {
        if (goodReads_-- <= 0)
            throw ItemListError("Input/output error");
        const std::string_view chunk = "[a]\tcrystal_type=d\r\n";
        const std::size_t n = std::min(capacity, chunk.size());
        std::memcpy(dst, chunk.data(), n);
        return n;
    }

private:
    int goodReads_;
};

#ifndef _WIN32
// How a child process ended: its exit status, or 128 + the signal that ended it; and the
// text it gave back.
struct ChildEnd {
    int Status;
    std::string Output;
};

// Runs `run(output)`, which returns an exit status, in a child process that leaves no core
// file, and returns how it ended and what it put in `output`.
template <class Run> ChildEnd InChild(Run&& run) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {-1, "no pipe"};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::string output;
        const int status = run(output);
        for (std::size_t at = 0; at < output.size();) {
            const ssize_t n = ::write(pipe[1], output.data() + at, output.size() - at);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(status);
    }
    ::close(pipe[1]);
    ChildEnd end{-1, {}};
    char block[4096];
    for (ssize_t n; (n = ::read(pipe[0], block, sizeof block)) > 0;)
        end.Output.append(block, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child)
        end.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

// In a child: sets the limit `resource` to `value`, or ends the child with status 99.
inline void LimitOrEnd(int resource, rlim_t value) {
    const rlimit limited{value, value};
    if (::setrlimit(resource, &limited) != 0)
        ::_exit(99);
}
#endif

} // namespace sorvale::test
