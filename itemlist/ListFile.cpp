// Replacing a list file, as policy over the system's file operations in OutputFile.h.
#include "ListFile.h"

#include "Errors.h"
#include "OutputFile.h"
#include "System.h"

namespace sorvale {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailCreate(const fs::path& target, const std::string& reason) {
    throw ItemListError("Cannot create file \"" + DisplayName(target) + "\". " + reason);
}

[[noreturn]] void FailCreate(const fs::path& target, int error) {
    FailCreate(target,
               error == kNoReaderError ? "No program is reading from it" : SystemReason(error));
}

[[noreturn]] void FailWrite(const fs::path& target, int error) {
    throw ItemListError("Cannot write file \"" + DisplayName(target) + "\". " +
                        SystemReason(error));
}

// Writes the text of `list`; returns 0 or the error of the first failure.
int WriteAll(OutputFile& file, const NameList& list) {
    int error = 0;
    list.WriteText([&](std::string_view piece) {
        if (error == 0)
            error = file.Write(piece);
    });
    return error;
}

// Follows symbolic links from `start` to the path that is really written, so that a link
// to a list keeps pointing at the new list. A chain that does not end is an error, which
// names the list as `target`; so is a link that another user planted in a shared folder.
fs::path ResolveLinks(const fs::path& start, const fs::path& target) {
#ifdef _WIN32
    // The C++ library cannot read Windows' links: Windows itself says where they lead.
    fs::path final;
    if (const int error = FinalPath(start, final); error != 0)
        FailCreate(target, error);
    return final;
#endif
    fs::path path = start;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            return path;
        if (!MayFollowLink(path))
            FailCreate(target, "It is a link that another user made in a shared folder, and "
                               "is not followed");
        const fs::path to = fs::read_symlink(path, ec);
        if (ec)
            return path;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    FailCreate(target, LinkLoopError());
}

// Writes the list to a file opened in place, and closes it.
void WriteInPlace(OutputFile& file, const fs::path& target, const NameList& list) {
    int error = WriteAll(file, list);
    if (const int closed = file.Close(); error == 0)
        error = closed;
    if (error != 0)
        FailWrite(target, error);
}

} // namespace

void WriteListFile(const fs::path& target, const NameList& list) {
    OutputFile file;
    bool opened = false;
    // The program's own streams are written as they stand, never the file behind them.
    if (const int error = file.OpenOwnStream(target, opened); error != 0)
        FailCreate(target, error);
    if (opened)
        return WriteInPlace(file, target, list);

    const fs::path real = ResolveLinks(target, target);
    // A device or a FIFO is written to as it is: it cannot be replaced, and must not be.
    if (const int error = file.OpenDevice(real, opened); error != 0)
        FailCreate(target, error);
    if (opened)
        return WriteInPlace(file, target, list);
    if (IsFolder(real))
        FailCreate(target, FolderError());

    // A new file beside the old one, flushed to the disk, then put in the old one's place.
    const fs::path folder = real.parent_path().empty() ? fs::path(".") : real.parent_path();
    if (const int error = file.CreateTemporary(folder); error != 0)
        FailCreate(target, error);
    // Before a byte is written: a private list stays private all along.
    if (const int error = file.TakeAttributesOf(real); error != 0)
        FailCreate(target, error);
    int error = WriteAll(file, list);
    if (hooks::whileTemporary != nullptr)
        hooks::whileTemporary();
    if (error == 0)
        error = file.Sync();
    if (error != 0)
        FailWrite(target, error); // the temporary file goes with `file`
    if (const int committed = file.Commit(real); committed != 0)
        FailCreate(target, committed);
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
        if (!input.empty() && same(input, lists[i]))
            FailCreate(lists[i], "It is the item data file \"" + inputShown + "\" itself");
        for (std::size_t j = 0; j < i; ++j) {
            if (same(lists[j], lists[i]))
                FailCreate(lists[i],
                           "It is the same file as the list \"" + DisplayName(lists[j]) + "\"");
        }
    }
}

} // namespace sorvale
