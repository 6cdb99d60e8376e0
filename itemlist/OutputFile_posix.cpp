#include "OutputFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sorvale {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> allowUnnamed{true};

// The error the last call failed with.
std::error_code LastError() {
    return {errno, std::system_category()};
}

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

} // namespace

int OutputFile::Remember(const fs::path& path) {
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

void OutputFile::Forget(int slot) {
    if (slot >= 0)
        slotState[slot].store(0);
}

fs::path OutputFile::TemporaryPath(const fs::path& folder, unsigned n) {
    return folder / (".sorvale-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
}

bool OutputFile::NameTaken(const std::error_code& error) {
    return error == std::error_code(EEXIST, std::system_category());
}

namespace {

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

// Which of the program's standard output streams `path` names, whatever the spelling
// (//dev/stdout, /dev/./stdout, /proc/thread-self/fd/1, a link to one, or the very file
// standard output was opened on): the same open file, by device and inode. -1 for none.
// Standard input is not looked for: the file it reads is replaced like any other. Only a
// name of its own (/dev/stdin, /dev/fd/0) writes through it, which fails where it is open
// for reading only.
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

} // namespace

void hooks::AllowUnnamedTemporaries(bool allow) {
    allowUnnamed = allow;
}

InPlace OutputFile::OpenOwnStream(const fs::path& path) {
    IgnoreFileSizeSignal();
    int stream = OwnStream(path.native());
    if (stream < 0)
        stream = SameAsStandardStream(path);
    if (stream < 0)
        return {};
    const int fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return InPlace::Failed(LastError());
    handle_ = fd;
    return InPlace::Opened();
}

InPlace OutputFile::OpenDevice(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return {};
    // Without waiting for a reader of a FIFO; from then on writes may wait as usual.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(st.st_mode))
            return InPlace::Failed(OutputError::kNoReader);
        return InPlace::Failed(LastError());
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle_ = fd;
    return InPlace::Opened();
}

std::error_code OutputFile::CreateTemporary(const fs::path& folder) {
    IgnoreFileSizeSignal();
#ifdef O_TMPFILE
    // No name until it is complete: nothing is left behind, whatever ends the program. Its
    // name comes from /proc/self/fd, so that must be there.
    if (allowUnnamed && ::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            handle_ = fd;
            unnamed_ = true;
            return {};
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return LastError();
    }
#endif
    // A short name, so that any name the file system takes can be replaced.
    return MakeTemporary(folder, [this](const fs::path& name) {
        // 0666 less the umask: the permissions of any newly created file.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return LastError();
        handle_ = fd;
        return std::error_code();
    });
}

namespace {

// The access ACL of the file at `path`, as the system stores it; empty when it has none,
// or the file system keeps none.
constexpr const char* kAccessAcl = "system.posix_acl_access";

std::error_code ReadAccessAcl(const fs::path& path, std::vector<char>& acl) {
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), kAccessAcl, nullptr, 0);
        if (size < 0) {
            acl.clear();
            return errno == ENODATA || errno == ENOTSUP ? std::error_code() : LastError();
        }
        acl.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path.c_str(), kAccessAcl, acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<std::size_t>(got));
            return {};
        }
        if (errno != ERANGE) // else it grew meanwhile: again
            return LastError();
    }
}

} // namespace

std::error_code OutputFile::TakeAttributesOf(const fs::path& original) {
    struct stat st {};
    if (::stat(original.c_str(), &st) != 0)
        return errno == ENOENT ? std::error_code() : LastError();
    const int fd = static_cast<int>(handle_);
    // The owner first, since a new owner clears the set-ID bits. Only a privileged process
    // may give a file away; any other keeps it, and takes the group where it belongs to
    // it. Neither is a failure: the file is then the process's own.
    const bool owned = ::fchown(fd, st.st_uid, st.st_gid) == 0 ||
                       ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    static_cast<void>(owned);
    std::vector<char> acl;
    if (const std::error_code error = ReadAccessAcl(original, acl))
        return error;
    if (!acl.empty()) {
        if (::fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0) != 0)
            return LastError();
    } else if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
        // None where it had none, whatever the folder passes on to new files.
        return LastError();
    }
    // Last, as the ACL sets the permissions' group bits to its mask: the same they were.
    return ::fchmod(fd, st.st_mode & 07777) == 0 ? std::error_code() : LastError();
}

bool MayFollowLink(const fs::path& link) {
    const fs::path folder = link.parent_path().empty() ? fs::path(".") : link.parent_path();
    struct stat in {};
    struct stat self {};
    if (::stat(folder.c_str(), &in) != 0 || ::lstat(link.c_str(), &self) != 0)
        return true; // then opening it fails, and says why
    const bool shared = (in.st_mode & S_ISVTX) != 0 && (in.st_mode & S_IWOTH) != 0;
    return !shared || self.st_uid == ::geteuid() || self.st_uid == in.st_uid;
}

std::error_code OutputFile::Sync() {
    return ::fsync(static_cast<int>(handle_)) == 0 ? std::error_code() : LastError();
}

std::error_code OutputFile::Commit(const fs::path& target) {
    if (unnamed_) {
        // A name can only be given to a new entry: a short-lived one first, then that is
        // renamed over the target in one step.
        const std::string self = "/proc/self/fd/" + std::to_string(handle_);
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        const std::error_code error = MakeTemporary(folder, [&self](const fs::path& name) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                       ? std::error_code()
                       : LastError();
        });
        if (error) {
            Discard();
            return error;
        }
    }
    // Closed before the rename, so that a failure to close leaves the old list in place.
    std::error_code error = Close();
    if (!error && ::rename(temp_.c_str(), target.c_str()) != 0)
        error = LastError();
    if (error) {
        Discard();
        return error;
    }
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
    unnamed_ = false;
    return {};
}

std::error_code OutputFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code OutputFile::Close() {
    if (handle_ < 0)
        return {};
    const int result = ::close(static_cast<int>(handle_));
    handle_ = -1;
    return result == 0 ? std::error_code() : LastError();
}

void OutputFile::RemoveName(const fs::path& name) noexcept {
    ::unlink(name.c_str());
}

bool IsFolder(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::error_code SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::error_code error;
    // EINVAL: a file system that cannot flush a folder.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP)
        error = LastError();
    ::close(fd);
    return error;
}

std::error_code FolderError() {
    return {EISDIR, std::system_category()};
}

std::error_code LinkLoopError() {
    return {ELOOP, std::system_category()};
}

} // namespace sorvale
