// Replacing a list file, as policy over the system's file operations in OutputFile.h.
#include "ListFile.h"

#include "Errors.h"
#include "OutputFile.h"
#include "System.h"
#include "Texts.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace sorvale {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailCreate(const fs::path& target, const std::string& reason) {
    throw ItemListError(TrFormat("Cannot create file \"%s\". %s", DisplayName(target), reason));
}

// The words for an error: the system's own for its errors, as SystemReason gives them.
std::string Reason(const std::error_code& error) {
    return error.category() == std::system_category() ? SystemReason(error.value())
                                                      : error.message();
}

[[noreturn]] void FailCreate(const fs::path& target, const std::error_code& error) {
    FailCreate(target, Reason(error));
}

[[noreturn]] void FailWrite(const fs::path& target, const std::error_code& error) {
    throw ItemListError(
        TrFormat("Cannot write file \"%s\". %s", DisplayName(target), Reason(error)));
}

// How many bytes are written between two calls of the progress callback.
constexpr std::size_t kProgressBytes = 4 * 1024 * 1024;

// Writes the text of `list`, calling `progress` (where given) every kProgressBytes; returns
// no error or that of the first failure. What `progress` throws goes on.
std::error_code WriteAll(OutputFile& file, const NameList& list,
                         const std::function<void()>& progress) {
    std::error_code error;
    std::size_t sinceProgress = 0;
    list.WriteText([&](std::string_view piece) {
        if (error)
            return;
        while (!piece.empty() && !error) {
            const std::size_t part =
                progress ? std::min(piece.size(), kProgressBytes - sinceProgress) : piece.size();
            error = file.Write(piece.substr(0, part));
            piece.remove_prefix(part);
            sinceProgress += part;
            if (sinceProgress == kProgressBytes) {
                sinceProgress = 0;
                progress();
            }
        }
    });
    return error;
}

// Writes the list to a file opened in place, and closes it. A failure names the file, or
// standard output by that name, whatever name it was given.
void WriteInPlace(OutputFile& file, const fs::path& target, const NameList& list,
                  const std::function<void()>& progress, bool standardOutput = false) {
    std::error_code error = WriteAll(file, list, progress);
    if (const std::error_code closed = file.Close(); !error)
        error = closed;
    if (error && standardOutput)
        throw ItemListError(CannotWriteStandardOutput(Reason(error)));
    if (error)
        FailWrite(target, error);
}

} // namespace

fs::path StandardOutputList() {
    return "-";
}

void WriteListFile(const fs::path& target, const NameList& list, const ListWrite& how) {
    OutputFile file(how.Events);
    // The program's own streams, named as such, are written as they stand.
    if (how.Named) {
        if (const InPlace stream = file.OpenOwnStream(target); stream.Error)
            FailCreate(target, stream.Error);
        else if (stream.IsOpen)
            return WriteInPlace(file, target, list, how.Progress, stream.StandardOutput);
    }

    if (const std::error_code error = file.Locate(target))
        FailCreate(target, error);
    if (how.Events != nullptr)
        how.Events->Located();
    // What is not a regular file cannot be replaced, and must not be: written as it is
    // where the user named it and may, else refused.
    if (const InPlace device = file.OpenInPlace(how.Named); device.Error)
        FailCreate(target, device.Error);
    else if (device.IsOpen)
        return WriteInPlace(file, target, list, how.Progress);

    // A new file beside the old one, flushed to the disk, then put in the old one's place
    // with what the old one had besides its content. A throw from `progress` (a stop)
    // leaves the temporary file to `file`, which removes it.
    if (const std::error_code error = file.CreateTemporary())
        FailCreate(target, error);
    std::error_code error = WriteAll(file, list, how.Progress);
    if (how.Events != nullptr)
        how.Events->Written();
    if (!error)
        error = file.Sync();
    if (error)
        FailWrite(target, error); // the temporary file goes with `file`
    if (const std::error_code committed = file.Commit(how.Progress))
        FailCreate(target, committed);

    // The new list is in place from here on, whatever fails.
    std::error_code flushed = file.SyncFolder();
    if (how.Events != nullptr)
        flushed = how.Events->FolderFlushed(file.Folder(), flushed);
    if (flushed) {
        throw ItemListError(
            TrFormat("The list \"%s\" was written, but its folder could not be flushed to the "
                     "disk: if the system stops before it does so itself, the old list may "
                     "come back. %s",
                     DisplayName(target), Reason(flushed)));
    }
}

void RefuseSameFiles(const fs::path& input, const std::string& inputShown,
                     std::span<const fs::path> lists) {
    // Only regular files can be read or replaced: a device or a stream may well be open
    // twice (-o /dev/stdout on a terminal that is standard input too).
    const auto isInput = [&](const fs::path& list) {
        if (list == StandardOutputList())
            return input.empty() ? StandardStreamsAreOneFile() : StandardOutputIs(input);
        if (input.empty())
            return ReadsFromStandardInput(list);
        std::error_code ec;
        return fs::is_regular_file(input, ec) && fs::equivalent(input, list, ec) && !ec;
    };
    // Where each list leads, links followed as they will be when it is written; a name
    // that cannot be followed is left to the write to say so.
    std::vector<std::unique_ptr<OutputFile>> located;
    for (const fs::path& list : lists) {
        auto file = std::make_unique<OutputFile>();
        if (list == StandardOutputList() || file->Locate(list))
            file.reset();
        located.push_back(std::move(file));
    }
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (isInput(lists[i])) {
            const std::string what = TrFormat("It is the item data file \"%s\" itself", inputShown);
            if (lists[i] == StandardOutputList())
                throw ItemListError(TrFormat("Cannot write to standard output. %s", what));
            FailCreate(lists[i], what);
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (located[i] && located[j] && located[i]->SameTarget(*located[j]))
                FailCreate(lists[i],
                           TrFormat("It is the same file as the list \"%s\"",
                                    DisplayName(lists[j])));
        }
    }
}

} // namespace sorvale
