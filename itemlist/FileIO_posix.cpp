// The file operations of FileIO.h on POSIX systems.
#include "FileIO.h"
#include "Memory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sched.h>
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

std::size_t StandardInput::Read(char* dst, std::size_t capacity) {
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, dst, capacity);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw ItemListError(SystemReason(errno));
    }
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

std::size_t InputFile::ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) {
    for (;;) {
        const ssize_t n =
            ::pread(static_cast<int>(handle_), dst, capacity, static_cast<off_t>(offset));
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw ItemListError(SystemReason(errno));
    }
}

void InputFile::ReadAgain(std::uint64_t offset, char* dst, std::size_t size) {
    ReadExactlyAt(offset, dst, size); // pread leaves the position Read reads from alone
}

// ---------------------------------------------------------------------------------------
// Temporary files and interrupts

namespace {

std::atomic<bool> allowUnnamed{true};

// The names of the temporary files being written, where a signal handler can find them:
// a slot is free (0), being filled or emptied (1), or holds a name (2).
constexpr int kSlots = 8;
constexpr std::size_t kNameRoom = 4096;
std::atomic<int> slotState[kSlots];
char slotName[kSlots][kNameRoom];

// Removes the temporary files, then ends the program as the signal asks: the handler was
// reset to the default one on entry, and the signal stays blocked until it returns.
extern "C" void RemoveTemporariesAndEnd(int signal) {
    const int saved = errno;
    for (int i = 0; i < kSlots; ++i) {
        if (slotState[i].load() == 2)
            ::unlink(slotName[i]);
    }
    ::raise(signal);
    errno = saved;
}

// Installs the handler for the signals that interrupt a program, where nothing else
// handles or ignores them already.
void WatchInterrupts() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
                (old.sa_flags & SA_SIGINFO) != 0)
                continue;
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesAndEnd;
            action.sa_flags = SA_RESETHAND;
            ::sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// A write past the file-size limit (ulimit -f) then fails with EFBIG and is reported like
// any failed write, instead of ending the program by SIGXFSZ with a temporary file left
// behind. Unless the program handles or ignores the signal already.
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction old {};
        if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
            (old.sa_flags & SA_SIGINFO) == 0)
            ::signal(SIGXFSZ, SIG_IGN);
    });
}

// Puts a temporary file's name where the handler finds it; -1 if there is no room.
int Remember(const fs::path& path) {
    const std::string& name = path.native();
    if (name.size() >= kNameRoom)
        return -1;
    WatchInterrupts();
    for (int i = 0; i < kSlots; ++i) {
        int free = 0;
        if (slotState[i].compare_exchange_strong(free, 1)) {
            std::memcpy(slotName[i], name.c_str(), name.size() + 1);
            slotState[i].store(2);
            return i;
        }
    }
    return -1;
}

void Forget(int slot) {
    if (slot >= 0)
        slotState[slot].store(0);
}

// Gives `make` short temporary names in `folder`, each remembered for the interrupt
// handler, until it makes one (returns 0) or fails other than on a name that is taken.
// Returns 0 or the error; `name` and `slot` are those of the file made (empty and -1 when
// none was).
template <class Make>
int MakeTemporaryName(const fs::path& folder, fs::path& name, int& slot, Make&& make) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        name = folder / (".sorvale-" + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++) + ".tmp");
        // Remembered first, so that an interrupt cannot come between making and noting it.
        slot = Remember(name);
        const int error = make(name);
        if (error == 0)
            return 0;
        Forget(slot);
        slot = -1;
        if (error != EEXIST || attempt > 100) {
            name.clear(); // nothing was made: nothing to remove later
            return error;
        }
    }
}

// "/dev/fd/N" and the like: N, or -1 for any other name.
int OwnStream(const std::string& name) {
    if (name == "/dev/stdin")
        return 0;
    if (name == "/dev/stdout")
        return 1;
    if (name == "/dev/stderr")
        return 2;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (name.size() <= folder.size() || name.compare(0, folder.size(), folder) != 0 ||
            name.size() - folder.size() > 9)
            continue;
        int fd = 0;
        for (std::size_t i = folder.size(); i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9')
                return -1;
            fd = fd * 10 + (name[i] - '0');
        }
        return fd;
    }
    return -1;
}

// Flushes a folder's entries to the disk. Some file systems cannot; that is no failure.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void AllowUnnamedTemporaries(bool allow) {
    allowUnnamed = allow;
}

OutputFile::~OutputFile() {
    Discard();
}

// Which of the program's standard output streams `path` names, whatever the spelling
// (//dev/stdout, /dev/./stdout, /proc/thread-self/fd/1, a link to one, or the very file
// standard output was opened on): the same open file, by device and inode. -1 for none.
// Standard input is open for reading only, and is never written through.
int SameAsStandardStream(const fs::path& path) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0)
        return -1;
    for (const int fd : {1, 2}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && stream.st_dev == target.st_dev &&
            stream.st_ino == target.st_ino)
            return fd;
    }
    return -1;
}

int OutputFile::OpenOwnStream(const fs::path& path, bool& opened) {
    opened = false;
    IgnoreFileSizeSignal();
    int stream = OwnStream(path.native());
    if (stream < 0)
        stream = SameAsStandardStream(path);
    if (stream < 0)
        return 0;
    const int fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return errno;
    handle_ = fd;
    opened = true;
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

int OutputFile::CreateTemporary(const fs::path& folder) {
    IgnoreFileSizeSignal();
#ifdef O_TMPFILE
    // No name until it is complete: nothing is left behind, whatever ends the program. Its
    // name comes from /proc/self/fd, so that must be there.
    if (allowUnnamed && ::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            handle_ = fd;
            unnamed_ = true;
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
#endif
    // A short name, so that any name the file system takes can be replaced.
    return MakeTemporaryName(folder, temp_, slot_, [this](const fs::path& name) {
        // 0666 less the umask: the permissions of any newly created file.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno;
        handle_ = fd;
        return 0;
    });
}

int OutputFile::Sync() {
    return ::fsync(static_cast<int>(handle_)) == 0 ? 0 : errno;
}

int OutputFile::Commit(const fs::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    int error = 0;
    if (unnamed_) {
        // A name can only be given to a new entry: a short-lived one first, then that is
        // renamed over the target in one step.
        const std::string self = "/proc/self/fd/" + std::to_string(handle_);
        error = MakeTemporaryName(folder, temp_, slot_, [&self](const fs::path& name) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                       ? 0
                       : errno;
        });
        if (error != 0) {
            Discard();
            return error;
        }
    }
    if (::rename(temp_.c_str(), target.c_str()) != 0) {
        error = errno;
        Discard();
        return error;
    }
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
    unnamed_ = false;
    error = Close();
    SyncFolder(folder);
    return error;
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

void OutputFile::Discard() noexcept {
    Close();
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
    unnamed_ = false;
}

unsigned AvailableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

int ChangeFolder(const fs::path& folder) {
    return ::chdir(folder.c_str()) == 0 ? 0 : errno;
}

fs::path CurrentFolder() {
    // getcwd with no buffer allocates one as long as the name needs.
    char* name = ::getcwd(nullptr, 0);
    if (name == nullptr)
        return {};
    fs::path folder(name);
    std::free(name);
    return folder;
}

bool IsFolder(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int FolderError() {
    return EISDIR;
}

int LinkLoopError() {
    return ELOOP;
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
