#include "FileIO.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvale {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

[[noreturn]] void FailCreate(const fs::path& target, int error) {
    throw ItemListError("Cannot create file \"" + target.string() + "\". " + Reason(error));
}

[[noreturn]] void FailWrite(const fs::path& target, int error) {
    throw ItemListError("Cannot write file \"" + target.string() + "\". " + Reason(error));
}

// Writes all of `data`; returns 0 or the error number.
int WriteBytes(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Writes the text of `list`; returns 0 or the error number of the first failure.
int WriteAll(int fd, const ItemList& list) {
    int error = 0;
    list.WriteText([&](std::string_view piece) {
        if (error == 0)
            error = WriteBytes(fd, piece);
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

void WriteInPlace(const fs::path& shown, const fs::path& real, const ItemList& data) {
    const int fd = ::open(real.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        FailCreate(shown, errno);
    // Opened without waiting for a reader; from here on writes may wait as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int error = WriteAll(fd, data);
    ::close(fd);
    if (error != 0)
        FailWrite(shown, error);
}

} // namespace

InputFile::InputFile(const fs::path& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before we can refuse it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        const int error = errno;
        throw ItemListError(error == ENOENT ? "File not found" : Reason(error));
    }
    struct stat st {};
    const int error = ::fstat(fd_, &st) != 0 ? errno : 0;
    if (error != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        if (error != 0)
            throw ItemListError(Reason(error));
        throw ItemListError(S_ISDIR(st.st_mode) ? Reason(EISDIR) : "Not a regular file");
    }
    expected_ = static_cast<std::uint64_t>(st.st_size);
}

InputFile::~InputFile() {
    ::close(fd_);
}

std::size_t InputFile::Read(char* dst, std::size_t capacity) {
    for (;;) {
        const ssize_t n = ::read(fd_, dst, capacity);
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
            throw ItemListError(Reason(errno));
    }
}

void WriteListFile(const fs::path& target, const ItemList& data) {
    const fs::path real = ResolveLinks(target);
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return WriteInPlace(target, real, data);

    // Write a new file beside the old one, then rename it over the old one.
    static std::atomic<unsigned> counter{0};
    const fs::path folder = real.parent_path().empty() ? fs::path(".") : real.parent_path();
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        std::string name = ".";
        name += real.filename().string();
        name += '.';
        name += std::to_string(::getpid());
        name += '.';
        name += std::to_string(counter++);
        name += ".tmp";
        temp = folder / name;
        // 0666: the new list gets the permissions of any newly created file.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            FailCreate(target, errno);
    }
    int error = WriteAll(fd, data);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        FailWrite(target, error);
    }
    if (::rename(temp.c_str(), real.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
        FailCreate(target, error);
    }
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

void FreeBlockMemory(char* bytes) noexcept {
    std::free(bytes);
}

} // namespace sorvale
