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

SpillFile::~SpillFile() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

void SpillFile::Open() {
    const std::string folder = TemporaryFolder();
#ifdef O_TMPFILE
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        Fail(errno);
#else
    int fd = -1;
#endif
    if (fd < 0) {
        // Where files cannot be made without a name: one with a name, removed at once.
        std::string name = folder + "/.sorvale-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            Fail(errno);
        ::unlink(name.c_str());
    }
    handle_ = fd;
}

void SpillFile::Append(const char* bytes, std::size_t size) {
    if (handle_ < 0)
        Open();
    while (size > 0) {
        const ssize_t n =
            ::pwrite(static_cast<int>(handle_), bytes, size, static_cast<off_t>(size_));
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
        const ssize_t n = ::pread(static_cast<int>(handle_), dst, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(n < 0 ? errno : EIO);
        dst += n;
        size -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
}

void SpillFile::Clear() {
    if (handle_ >= 0 && size_ > 0 && ::ftruncate(static_cast<int>(handle_), 0) != 0)
        Fail(errno);
    size_ = 0;
}

} // namespace sorvale
