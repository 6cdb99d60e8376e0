// The file operations of FileIO.h on POSIX systems.
#include "FileIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvale {

namespace fs = std::filesystem;

std::string SystemReason(int error) {
    return std::strerror(error);
}

std::string DisplayName(const fs::path& path) {
    return path.native();
}

InputFile::InputFile(const fs::path& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before we can refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw ItemListError(errno == ENOENT ? "File not found" : SystemReason(errno));
    struct stat st {};
    const int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (error != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error != 0)
            throw ItemListError(SystemReason(error));
        throw ItemListError(S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : "Not a regular file");
    }
    handle_ = fd;
    expected_ = static_cast<std::uint64_t>(st.st_size);
}

InputFile::~InputFile() {
    ::close(static_cast<int>(handle_));
}

std::size_t InputFile::Read(char* dst, std::size_t capacity) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(handle_), dst, capacity);
        if (n > 0) {
            got_ += static_cast<std::uint64_t>(n);
            return static_cast<std::size_t>(n);
        }
        // An end before the size the file had when opened: it was cut short meanwhile, and
        // a list made from part of it would be wrong.
        if (n == 0 && got_ < expected_)
            throw ItemListError("The file was changed while it was read");
        if (n == 0)
            return 0;
        if (errno != EINTR)
            throw ItemListError(SystemReason(errno));
    }
}

OutputFile::~OutputFile() {
    Close();
}

int OutputFile::CreateNew(const fs::path& path) {
    // 0666 less the umask: the permissions of any newly created file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    handle_ = fd;
    return 0;
}

int OutputFile::OpenDevice(const fs::path& path, bool& opened) {
    opened = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return 0;
    // Without waiting for a reader of a FIFO; from then on writes may wait as usual.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle_ = fd;
    opened = true;
    return 0;
}

int OutputFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int OutputFile::Close() {
    if (handle_ < 0)
        return 0;
    const int result = ::close(static_cast<int>(handle_));
    handle_ = -1;
    return result == 0 ? 0 : errno;
}

bool NameTaken(int error) {
    return error == EEXIST;
}

int RenameOver(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void RemoveFile(const fs::path& path) noexcept {
    ::unlink(path.c_str());
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(::getpid());
}

char* AllocateBlock(std::size_t size) {
    void* bytes = nullptr;
    if (size >= kLargeBlockSize) {
        size = (size + kLargeBlockSize - 1) / kLargeBlockSize * kLargeBlockSize;
        bytes = std::aligned_alloc(kLargeBlockSize, size);
#ifdef MADV_HUGEPAGE
        if (bytes != nullptr)
            ::madvise(bytes, size, MADV_HUGEPAGE); // a hint; nothing is lost if refused
#endif
    } else {
        bytes = std::malloc(size);
    }
    if (bytes == nullptr)
        throw std::bad_alloc();
    return static_cast<char*>(bytes);
}

} // namespace sorvale
