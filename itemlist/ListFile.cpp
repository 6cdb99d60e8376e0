// Replacing a list file, as policy over the system's file operations in OutputFile.h.
#include "ListFile.h"

#include "Errors.h"
#include "OutputFile.h"
#include "System.h"
#include "Texts.h"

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

// Writes the text of `list`; returns no error or that of the first failure.
std::error_code WriteAll(OutputFile& file, const NameList& list) {
    std::error_code error;
    list.WriteText([&](std::string_view piece) {
        if (!error)
            error = file.Write(piece);
    });
    return error;
}

// Writes the list to a file opened in place, and closes it.
void WriteInPlace(OutputFile& file, const fs::path& target, const NameList& list) {
    std::error_code error = WriteAll(file, list);
    if (const std::error_code closed = file.Close(); !error)
        error = closed;
    if (error)
        FailWrite(target, error);
}

} // namespace

void WriteListFile(const fs::path& target, const NameList& list,
                   const std::function<void()>& waiting) {
    OutputFile file;
    // The program's own streams are written as they stand, never the file behind them.
    if (const InPlace stream = file.OpenOwnStream(target); stream.error)
        FailCreate(target, stream.error);
    else if (stream.opened)
        return WriteInPlace(file, target, list);

    if (const std::error_code error = file.Locate(target))
        FailCreate(target, error);
    if (hooks::afterLocating != nullptr)
        hooks::afterLocating();
    // A device or a FIFO is written to as it is: it cannot be replaced, and must not be.
    if (const InPlace device = file.OpenDevice(); device.error)
        FailCreate(target, device.error);
    else if (device.opened)
        return WriteInPlace(file, target, list);

    // A new file beside the old one, flushed to the disk, then put in the old one's place
    // with what the old one had besides its content.
    if (const std::error_code error = file.CreateTemporary())
        FailCreate(target, error);
    std::error_code error = WriteAll(file, list);
    if (hooks::whileTemporary != nullptr)
        hooks::whileTemporary();
    if (!error)
        error = file.Sync();
    if (error)
        FailWrite(target, error); // the temporary file goes with `file`
    if (const std::error_code committed = file.Commit(waiting))
        FailCreate(target, committed);

    // The new list is in place from here on, whatever fails.
    const std::error_code flushed =
        hooks::syncFolder != nullptr ? hooks::syncFolder(file.Folder()) : file.SyncFolder();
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
    const auto same = [](const fs::path& a, const fs::path& b) {
        std::error_code ec;
        return fs::is_regular_file(a, ec) && fs::equivalent(a, b, ec) && !ec;
    };
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (input.empty() ? ReadsFromStandardInput(lists[i]) : same(input, lists[i]))
            FailCreate(lists[i], TrFormat("It is the item data file \"%s\" itself", inputShown));
        for (std::size_t j = 0; j < i; ++j) {
            if (same(lists[j], lists[i]))
                FailCreate(lists[i],
                           TrFormat("It is the same file as the list \"%s\"",
                                    DisplayName(lists[j])));
        }
    }
}

} // namespace sorvale
