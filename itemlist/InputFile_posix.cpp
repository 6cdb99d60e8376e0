#include "InputFile.h"

#include "Errors.h"
#include "System.h"
#include "Texts.h"
#include "UniqueHandle.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvale {

namespace {

// read or pread, again when a signal interrupts it; failures are errors.
template <class Call> std::size_t Retrying(Call&& call) {
    for (;;) {
        const ssize_t n = call();
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw ItemListError(SystemReason(errno));
    }
}

// What the file of status `st` is where it is not a regular file, in the words every
// system uses for it.
const char* NotAFile(const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        return Tr(words::kFolder);
    if (S_ISSOCK(st.st_mode))
        return Tr(words::kSocket);
    if (S_ISFIFO(st.st_mode))
        return Tr(words::kFifo);
    return Tr(words::kDevice);
}

} // namespace

struct InputFile::Handle {
    UniqueFd Fd;
};

InputFile::InputFile(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before we can refuse it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        const int error = errno;
        if (error == ENOENT)
            throw ItemListError(Tr(words::kFileNotFound));
        // A socket, or a device with nothing behind it, cannot even be opened: refused
        // as what it is, not for why it could not be opened.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw ItemListError(NotAFile(st));
        throw ItemListError(SystemReason(error));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw ItemListError(SystemReason(errno));
    if (!S_ISREG(st.st_mode))
        throw ItemListError(NotAFile(st));
    handle_ = std::make_unique<Handle>(Handle{std::move(fd)});
    size_ = static_cast<std::uint64_t>(st.st_size);
    opened_ = StampNow();
}

InputFile::Stamp InputFile::StampNow() const {
    struct stat st {};
    if (::fstat(handle_->Fd.get(), &st) != 0)
        throw ItemListError(SystemReason(errno));
    const auto nanoseconds = [](const timespec& t) {
        return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
    };
    return {static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim)};
}

InputFile::~InputFile() = default;

std::size_t InputFile::ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) {
    return Retrying(
        [&] { return ::pread(handle_->Fd.get(), dst, capacity, static_cast<off_t>(offset)); });
}

std::size_t StandardInput::Read(char* dst, std::size_t capacity) {
    return Retrying([&] { return ::read(STDIN_FILENO, dst, capacity); });
}

std::filesystem::path StandardInput::FileName() {
    return "/dev/stdin";
}

} // namespace sorvale
