// Replacing a list file, on top of the system's file operations in FileIO.h.
#include "FileIO.h"

#include <atomic>

namespace sorvale {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailCreate(const fs::path& target, int error) {
    throw ItemListError("Cannot create file \"" + DisplayName(target) + "\". " +
                        SystemReason(error));
}

[[noreturn]] void FailWrite(const fs::path& target, int error) {
    throw ItemListError("Cannot write file \"" + DisplayName(target) + "\". " +
                        SystemReason(error));
}

// Writes the text of `list`; returns 0 or the error of the first failure.
int WriteAll(OutputFile& file, const ItemList& list) {
    int error = 0;
    list.WriteText([&](std::string_view piece) {
        if (error == 0)
            error = file.Write(piece);
    });
    return error;
}

// Follows symbolic links to the path that is really written, so that a link to a list
// keeps pointing at the new list.
fs::path ResolveLinks(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            return path;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec)
            return path;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

} // namespace

void WriteListFile(const fs::path& target, const ItemList& list) {
    const fs::path real = ResolveLinks(target);

    // A device or a FIFO is written to as it is: it cannot be replaced, and must not be.
    {
        OutputFile device;
        bool opened = false;
        if (const int error = device.OpenDevice(real, opened); error != 0)
            FailCreate(target, error);
        if (opened) {
            int error = WriteAll(device, list);
            if (const int closed = device.Close(); error == 0)
                error = closed;
            if (error != 0)
                FailWrite(target, error);
            return;
        }
    }

    // Write a new file beside the old one, then rename it over the old one.
    static std::atomic<unsigned> counter{0};
    const fs::path folder = real.parent_path().empty() ? fs::path(".") : real.parent_path();
    fs::path temp;
    OutputFile file;
    for (int attempt = 0;; ++attempt) {
        fs::path name = ".";
        name += real.filename().native();
        name += ".";
        name += std::to_string(ProcessId());
        name += ".";
        name += std::to_string(counter++);
        name += ".tmp";
        temp = folder / name;
        const int error = file.CreateNew(temp);
        if (error == 0)
            break;
        if (!NameTaken(error) || attempt > 100)
            FailCreate(target, error);
    }
    int error = WriteAll(file, list);
    if (const int closed = file.Close(); error == 0)
        error = closed;
    if (error != 0) {
        RemoveFile(temp);
        FailWrite(target, error);
    }
    if (const int replaced = RenameOver(temp, real); replaced != 0) {
        RemoveFile(temp);
        FailCreate(target, replaced);
    }
}

} // namespace sorvale
