/*
 * Keeps bytes in a temporary file that has no name left in its folder, made at the first Append.
 * Append writes at size_ and moves it on, ReadBack reads from offset 0, and Clear empties the file
 * but keeps it open for the next use.
 */
#include "SpillFile.h"

#include "Errors.h"
#include "System.h"
#include "Texts.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace sorvale {

namespace {

[[noreturn]] void Fail(int error) {
    throw ItemListError(
        TrFormat("Cannot put a long name aside in a temporary file. %s", SystemReason(error)));
}

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

} // namespace

void SpillFile::Open() {
    const std::string folder = TemporaryFolder();
#ifdef O_TMPFILE
    UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    // These three errors can mean that O_TMPFILE is not supported here, so the named way below is
    // tried; others are final.
    if (!fd && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        Fail(errno);
#else
    UniqueFd fd;
#endif
    if (!fd) {
        // Where files cannot be made without a name: one with a name, removed at once.
        std::string name = folder + "/.sorvale-XXXXXX";
        fd.reset(::mkostemp(name.data(), O_CLOEXEC));
        if (!fd)
            Fail(errno);
        ::unlink(name.c_str());
    }
    file_ = std::move(fd);
}

void SpillFile::Append(const char* bytes, std::size_t size) {
    if (!file_)
        Open();
    while (size > 0) {
        const ssize_t n =
            ::pwrite(file_.get(), bytes, size, static_cast<off_t>(size_));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        size_ += static_cast<std::uint64_t>(n);
    }
}

void SpillFile::ReadBack(char* dst, std::size_t size) {
    std::uint64_t at = 0;
    while (size > 0) {
        const ssize_t n = ::pread(file_.get(), dst, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 sets no errno, so a file that ends early is reported as EIO.
        if (n <= 0)
            Fail(n < 0 ? errno : EIO);
        dst += n;
        size -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
}

void SpillFile::Clear() {
    if (file_ && size_ > 0 && ::ftruncate(file_.get(), 0) != 0)
        Fail(errno);
    // Reached only when the truncation worked or was not needed; the next Append starts at offset
    // 0.
    size_ = 0;
}

} // namespace sorvale
