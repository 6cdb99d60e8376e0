#include "OutputFile.h"

#include "SystemInternals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sorvale {

namespace fs = std::filesystem;

namespace {

// The error the last call failed with.
std::error_code LastError() {
    return {errno, std::system_category()};
}

std::error_code SystemError(int error) {
    return {error, std::system_category()};
}

// The names of the temporary files being written, where a signal handler can find them: a
// slot is free (0), being filled or emptied (1), or holds a folder and a name in it (2).
constexpr int kSlots = 8;
constexpr std::size_t kNameRoom = 256;
std::atomic<int> slotState[kSlots];
int slotFolder[kSlots];
char slotName[kSlots][kNameRoom];

// Removes the temporary files, then ends the program as the signal asks: the handler was
// reset to the default one on entry, and the signal stays blocked until it returns.
extern "C" void RemoveTemporariesAndEnd(int signal) {
    const int saved = errno;
    for (int i = 0; i < kSlots; ++i) {
        if (slotState[i].load() == 2)
            ::unlinkat(slotFolder[i], slotName[i], 0);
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

int OutputFile::Remember(const std::string& name) const {
    if (name.size() >= kNameRoom)
        return -1;
    WatchInterrupts();
    for (int i = 0; i < kSlots; ++i) {
        int free = 0;
        if (slotState[i].compare_exchange_strong(free, 1)) {
            slotFolder[i] = folder_.get();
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

bool OutputFile::NameTaken(const std::error_code& error) {
    return error == SystemError(EEXIST);
}

void OutputFile::RemoveName(const std::string& name) const noexcept {
    ::unlinkat(folder_.get(), name.c_str(), 0);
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

// Which of the program's standard output streams (1 or 2) is the file `st` is of, by
// device and inode; -1 for none. Standard input is not looked for: the file it reads is
// replaced like any other. Only a name of its own (/dev/stdin, /dev/fd/0) writes through
// it, which fails where it is open for reading only.
int StandardStreamOf(const struct stat& st) {
    for (const int fd : {1, 2}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && stream.st_dev == st.st_dev && stream.st_ino == st.st_ino)
            return fd;
    }
    return -1;
}

// Whether `folder` is in /proc, whose links to open files (/proc/self/fd/1) are the
// system's own and stand for the file itself, whatever their text says ("pipe:[42]").
bool InProc(int folder) {
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == 0x9fa0; // PROC_SUPER_MAGIC
}

// A folder that others may write to and that is sticky, where only an entry's owner (or
// the folder's) may remove or rename it: /tmp, say. `others` names whose writing counts:
// everyone's (S_IWOTH), or the group's too.
bool SharedSticky(const struct stat& folder, mode_t others) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & others) != 0;
}

// Whether an entry owned by `owner` in `folder` is the process's or the folder owner's.
bool OwnedByUsOrFolderOwner(uid_t owner, const struct stat& folder) {
    return owner == ::geteuid() || owner == folder.st_uid;
}

// The path `to` of a link as text, read from the link itself (opened without following).
std::error_code ReadLink(int link, std::string& to) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
        if (n < 0)
            return LastError();
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            to = std::move(text);
            return {};
        }
        text.resize(text.size() * 2);
    }
}

// The parts of a path, in order; "" for each slash that ends it (then a folder is meant).
void AppendParts(const std::string& path, std::deque<std::string>& parts, bool front) {
    std::deque<std::string> found;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            found.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (!path.empty() && path.back() == '/')
        found.push_back(".");
    if (front)
        parts.insert(parts.begin(), found.begin(), found.end());
    else
        parts.insert(parts.end(), found.begin(), found.end());
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The access ACL of an open file, as the system stores it; empty when it has none, or the
// file system keeps none. `read` gets it from a name or an open file.
template <class Read> std::error_code ReadAccessAcl(Read&& read, std::string& acl) {
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) {
            acl.clear();
            return errno == ENODATA || errno == ENOTSUP ? std::error_code() : LastError();
        }
        acl.resize(static_cast<std::size_t>(size));
        const ssize_t got = read(acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<std::size_t>(got));
            return {};
        }
        if (errno != ERANGE) // else it grew meanwhile: again
            return LastError();
    }
}

// The access ACL of the entry `name` in `folder`, which `entry` holds open without
// following it (O_PATH, which the calls on attributes do not take): through the process's
// name for that open file where /proc is there, else through the entry opened again for
// reading, if it is still the same file.
std::error_code EntryAcl(int folder, const std::string& name, int entry, const struct stat& st,
                         std::string& acl) {
    const std::string self = "/proc/self/fd/" + std::to_string(entry);
    if (::access("/proc/self/fd", X_OK) == 0) {
        return ReadAccessAcl(
            [&](char* to, std::size_t size) {
                return ::getxattr(self.c_str(), kAccessAcl, to, size);
            },
            acl);
    }
    const UniqueFd file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat again {};
    if (!file || ::fstat(file.get(), &again) != 0)
        return LastError();
    if (again.st_dev != st.st_dev || again.st_ino != st.st_ino)
        return make_error_code(OutputError::kReplacedMeanwhile);
    return ReadAccessAcl(
        [&](char* to, std::size_t size) { return ::fgetxattr(file.get(), kAccessAcl, to, size); },
        acl);
}

constexpr const char* kDefaultAcl = "system.posix_acl_default";

// What a file made in a folder with the default ACL `acl` (as the system stores it) gets,
// as the system makes it with the permissions 0666: the ACL with the owner's, the mask's
// (or, without a mask, the group's) and others' entries cut to those of 0666. The umask
// does not apply. Returns the permissions it comes to; `acl` becomes the file's access ACL.
mode_t MaskDefaultAcl(std::string& acl) {
    constexpr std::size_t kHeader = 4;
    constexpr std::size_t kEntry = 8;
    constexpr mode_t kCreate = 0666;
    const auto tagAt = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(acl[at]) |
                                     static_cast<unsigned char>(acl[at + 1]) << 8);
    };
    const auto cut = [&](std::size_t at, mode_t allowed) {
        const mode_t perm = static_cast<unsigned char>(acl[at + 2]) & allowed;
        acl[at + 2] = static_cast<char>(perm);
        acl[at + 3] = 0;
        return perm;
    };
    std::size_t groupAt = 0;
    std::size_t maskAt = 0;
    mode_t owner = 0;
    mode_t others = 0;
    for (std::size_t at = kHeader; at + kEntry <= acl.size(); at += kEntry) {
        switch (tagAt(at)) {
        case 0x01: // the owner
            owner = cut(at, (kCreate >> 6) & 7);
            break;
        case 0x04: // the owning group
            groupAt = at;
            break;
        case 0x10: // the mask
            maskAt = at;
            break;
        case 0x20: // others
            others = cut(at, kCreate & 7);
            break;
        default: // named users and groups: the mask limits them
            break;
        }
    }
    const mode_t group = maskAt != 0    ? cut(maskAt, (kCreate >> 3) & 7)
                         : groupAt != 0 ? cut(groupAt, (kCreate >> 3) & 7)
                                        : 0;
    return owner << 6 | group << 3 | others;
}

// Whether `name` is one that MakeTemporary gives: ".sorvale-", 16 hex digits, ".tmp".
bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view head = ".sorvale-";
    constexpr std::string_view tail = ".tmp";
    if (name.size() != head.size() + 16 + tail.size() || !name.starts_with(head) ||
        !name.ends_with(tail))
        return false;
    return name.substr(head.size(), 16).find_first_not_of("0123456789abcdef") ==
           std::string_view::npos;
}

// A temporary file is locked by the run that writes it, for as long as it is open, so that
// a later run can tell one whose run is gone from one still being written.
void MarkAsInUse(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &lock); // a file system without locks: age alone tells
}

bool InUse(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

// Removes from `folder` the temporary files that earlier runs of this user left when they
// were killed before they could: each is this user's, a plain file with no other name,
// locked by no run, and unchanged for `staleSeconds` (a run that has just made one has not
// locked it yet). Another user's files, and anything else, are left as they are, and are
// not opened: each name is looked at where it stands, in one reading of the folder.
void RemoveStaleTemporaries(int folder, ListFileEvents& events) {
    UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing)
        return;
    UniqueDir entries(::fdopendir(listing.get()));
    if (!entries)
        return;
    listing.release(); // the listing owns it now
    const long staleSeconds = events.StaleTemporarySeconds();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(entries.get())) {
        const char* name = entry->d_name;
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) || !IsTemporaryName(name))
            continue;
        const auto stale = [&](const struct stat& st) {
            return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
                   now.tv_sec - st.st_ctim.tv_sec >= staleSeconds;
        };
        struct stat st {};
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !stale(st))
            continue;
        const UniqueFd file(
            ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!file || ::fstat(file.get(), &opened) != 0 || opened.st_dev != st.st_dev ||
            opened.st_ino != st.st_ino || InUse(file.get()))
            continue;
        events.RemovingStale();
        // Still the file looked at: another may have taken the name meanwhile.
        struct stat again {};
        if (::fstatat(folder, name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
            again.st_dev == st.st_dev && again.st_ino == st.st_ino)
            ::unlinkat(folder, name, 0);
    }
}

// While a list is written into a pipe or a FIFO, SIGPIPE is held back on the writing
// thread: a reader that has gone makes the write fail with EPIPE, the failure of that
// list alone, instead of the signal ending the whole run. A SIGPIPE the write raised is
// taken back before the thread's signals are as they were.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        ::sigemptyset(&pipe_);
        ::sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        sigset_t pending;
        wasPending_ = ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalHeld() {
        if (raised_ && !wasPending_) {
            const timespec none{};
            ::sigtimedwait(&pipe_, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
    void Raised() { raised_ = true; }

private:
    sigset_t pipe_;
    sigset_t old_;
    bool wasPending_ = false;
    bool raised_ = false;
};

} // namespace

InPlace OutputFile::OpenOwnStream(const fs::path& path) {
    IgnoreFileSizeSignal();
    const int stream = OwnStream(path.native());
    if (stream < 0)
        return {};
    const int fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return InPlace::Failed(LastError());
    handle_.reset(fd);
    inPlace_ = true;
    return InPlace::Opened(stream == STDOUT_FILENO);
}

std::error_code OutputFile::Locate(const fs::path& target) {
    IgnoreFileSizeSignal();
    const std::string& text = target.native();
    const bool absolute = !text.empty() && text.front() == '/';
    UniqueFd folder(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return LastError();
    fs::path where = absolute ? fs::path("/") : fs::path();
    std::deque<std::string> parts;
    AppendParts(text, parts, false);
    if (parts.empty())
        return SystemError(ENOENT);

    const auto found = [&](const std::string& part, const struct stat& in) {
        leaf_ = part;
        folder_ = std::move(folder);
        folderDevice_ = in.st_dev;
        folderInode_ = in.st_ino;
        folderPath_ = where.empty() ? fs::path(".") : where;
        return std::error_code();
    };

    // Each part is opened as it is, without following it, and only then looked at: what is
    // kept or followed is what was opened, whatever takes its name meanwhile.
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        UniqueFd entry(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat in {};
        if (!entry) {
            if (errno != ENOENT || !last)
                return LastError();
            // Nothing there: a new list.
            if (::fstat(folder.get(), &in) != 0)
                return LastError();
            located_ = {};
            return found(part, in);
        }
        struct stat st {};
        if (::fstat(entry.get(), &st) != 0 || ::fstat(folder.get(), &in) != 0)
            return LastError();

        if (S_ISLNK(st.st_mode)) {
            // As the system follows links where it guards shared folders: in a sticky folder
            // that everyone may write to, only one of the process's user or of the folder's
            // owner, so that no other user can lead a run to a file of their choice.
            if (SharedSticky(in, S_IWOTH) && !OwnedByUsOrFolderOwner(st.st_uid, in))
                return make_error_code(OutputError::kPlantedLink);
            if (++links > 40)
                return SystemError(ELOOP);
            // A link of the system's own to an open pipe, device or socket stands for it,
            // however its text reads: that is what is there.
            bool stands = false;
            if (last && InProc(folder.get())) {
                UniqueFd through(::openat(folder.get(), part.c_str(), O_PATH | O_CLOEXEC));
                struct stat what {};
                if (through && ::fstat(through.get(), &what) == 0 && !S_ISREG(what.st_mode) &&
                    !S_ISDIR(what.st_mode)) {
                    st = what;
                    stands = true;
                }
            }
            if (!stands) {
                std::string to;
                if (const std::error_code error = ReadLink(entry.get(), to))
                    return error;
                if (!to.empty() && to.front() == '/') {
                    folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                    if (!folder)
                        return LastError();
                    where = "/";
                }
                AppendParts(to, parts, true);
                continue;
            }
        } else if (!last) {
            if (!S_ISDIR(st.st_mode))
                return SystemError(ENOTDIR);
            folder = std::move(entry);
            where /= part;
            continue;
        }

        // The entry the list goes to.
        if (S_ISDIR(st.st_mode))
            return SystemError(EISDIR);
        if (S_ISSOCK(st.st_mode))
            return make_error_code(OutputError::kSocket);
        located_ = {};
        located_.Device = st.st_dev;
        located_.Inode = st.st_ino;
        located_.Owner = st.st_uid;
        located_.Stream = StandardStreamOf(st);
        located_.OthersMayWrite = (in.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (S_ISFIFO(st.st_mode)) {
            located_.What = Located::Kind::kFifo;
        } else if (!S_ISREG(st.st_mode)) {
            located_.What = Located::Kind::kDevice;
            located_.Mode = st.st_mode & S_IFMT;
        } else {
            // As the system guards files in shared folders: another user's file there is
            // theirs to replace, and a list that took its owner and permissions would be
            // given to them.
            if (SharedSticky(in, S_IWOTH | S_IWGRP) && !OwnedByUsOrFolderOwner(st.st_uid, in))
                return make_error_code(OutputError::kOthersFile);
            located_.What = Located::Kind::kFile;
            // A file with another name is not only this list: what it has is not the list's
            // to keep (a link to another user's file, or to one that others may write).
            located_.Keep = st.st_nlink == 1;
            if (located_.Keep) {
                located_.Group = st.st_gid;
                located_.Mode = st.st_mode & 0777; // never a set-ID bit, nor the sticky one
                if (const std::error_code error =
                        EntryAcl(folder.get(), part, entry.get(), st, located_.Acl))
                    return error;
            }
        }
        return found(part, in);
    }
    return SystemError(ENOENT); // a link to nothing at all
}

InPlace OutputFile::OpenInPlace(bool named) {
    const Located::Kind kind = located_.What;
    const bool file = kind == Located::Kind::kNothing || kind == Located::Kind::kFile;
    if (file && !(named && located_.Stream >= 0))
        return {};
    const bool fifo = kind == Located::Kind::kFifo;
    if (!named)
        return InPlace::Failed(fifo ? OutputError::kFifo : OutputError::kDevice);
    if (located_.Stream >= 0) {
        // The process's own output, written as it stands.
        const int fd = ::fcntl(located_.Stream, F_DUPFD_CLOEXEC, 3);
        if (fd < 0)
            return InPlace::Failed(LastError());
        handle_.reset(fd);
        inPlace_ = true;
        return InPlace::Opened();
    }
    if (located_.OthersMayWrite && located_.Owner != ::geteuid())
        return InPlace::Failed(fifo ? OutputError::kOthersFifo : OutputError::kOthersDevice);
    events_.Opening();
    // Without waiting for a reader of a FIFO, and never truncated: what is opened is only
    // written to once it is known to be what was looked at. From then on writes may wait.
    UniqueFd fd(::openat(folder_.get(), leaf_.c_str(),
                         O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    if (!fd) {
        if (errno == ENXIO && fifo)
            return InPlace::Failed(OutputError::kNoReader);
        if (errno == ELOOP || errno == ENOENT)
            return InPlace::Failed(OutputError::kReplacedMeanwhile);
        return InPlace::Failed(LastError());
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return InPlace::Failed(LastError());
    const bool sameKind = fifo ? S_ISFIFO(st.st_mode) : (st.st_mode & S_IFMT) == located_.Mode;
    if (!sameKind || st.st_dev != located_.Device || st.st_ino != located_.Inode ||
        st.st_uid != located_.Owner)
        return InPlace::Failed(OutputError::kReplacedMeanwhile);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    handle_ = std::move(fd);
    inPlace_ = true;
    return InPlace::Opened();
}

bool OutputFile::SameTarget(const OutputFile& other) const {
    const auto replaced = [](const Located& l) { return l.What == Located::Kind::kFile; };
    const auto made = [](const Located& l) { return l.What == Located::Kind::kNothing; };
    if (replaced(located_) && replaced(other.located_))
        return located_.Device == other.located_.Device && located_.Inode == other.located_.Inode;
    return made(located_) && made(other.located_) && folderDevice_ == other.folderDevice_ &&
           folderInode_ == other.folderInode_ && leaf_ == other.leaf_;
}

std::error_code OutputFile::CreateTemporary() {
    RemoveStaleTemporaries(folder_.get(), events_);
#ifdef O_TMPFILE
    // No name until it is complete: nothing is left behind, whatever ends the program. Its
    // name comes from /proc/self/fd, so that must be there.
    if (events_.UnnamedTemporaries() && ::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            handle_.reset(fd);
            unnamed_ = true;
            // It takes a name for a moment before it is renamed to the list's.
            MarkAsInUse(fd);
            return {};
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return LastError();
    }
#endif
    return MakeTemporary([this](const std::string& name) {
        const int fd = ::openat(folder_.get(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return LastError();
        handle_.reset(fd);
        MarkAsInUse(fd);
        return std::error_code();
    });
}

std::error_code OutputFile::Sync() {
    return ::fsync(handle_.get()) == 0 ? std::error_code() : LastError();
}

namespace {

// Gives the open file `fd` in `folder` what a new file made there gets: the folder's
// default ACL as the system passes it on, or else the permissions 0666 less the umask.
std::error_code GiveNewFileAttributes(int fd, int folder) {
    std::string acl;
    const UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing) {
        if (const std::error_code error = ReadAccessAcl(
                [&](char* to, std::size_t size) {
                    return ::fgetxattr(listing.get(), kDefaultAcl, to, size);
                },
                acl))
            return error;
    }
    if (!acl.empty()) {
        const mode_t mode = MaskDefaultAcl(acl);
        if (::fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0) != 0)
            return LastError();
        return ::fchmod(fd, mode) == 0 ? std::error_code() : LastError();
    }
    if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return LastError();
    return ::fchmod(fd, 0666 & ~static_cast<mode_t>(ProcessUmask())) == 0 ? std::error_code()
                                                                          : LastError();
}

// Renames `from` to `to` in `folder` only if nothing has that name: EEXIST if something
// does. A file system that cannot rename so (EINVAL: some network and FUSE ones) gets a
// plain rename, which replaces whatever took the name since it was looked at.
int RenameNoReplace(int folder, const char* from, const char* to) {
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    return ::renameat(folder, from, folder, to);
}

} // namespace

// Nothing waits here: a rename is not held up by programs that have the file open.
std::error_code OutputFile::Commit(const std::function<void()>&) {
    const auto fail = [this](std::error_code error) {
        Discard();
        return error;
    };
    // The entry at the name now: still the one whose owner and permissions the new list
    // takes, or gone (then the list is a new one); another is left as it is, and so is one
    // that took a name that was free.
    Located keep = located_;
    struct stat now {};
    if (::fstatat(folder_.get(), leaf_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return fail(LastError());
        keep = {};
    } else if (keep.What == Located::Kind::kNothing || now.st_dev != keep.Device ||
               now.st_ino != keep.Inode) {
        return fail(make_error_code(OutputError::kReplacedMeanwhile));
    }

    const int fd = handle_.get();
    if (keep.Keep) {
        // The owner first, since a new owner clears the set-ID bits. Only a privileged
        // process may give a file away; any other keeps it, and takes the group where it
        // belongs to it. Neither is a failure: the file is then the process's own.
        const bool given = ::fchown(fd, keep.Owner, keep.Group) == 0 ||
                           ::fchown(fd, static_cast<uid_t>(-1), keep.Group) == 0;
        static_cast<void>(given);
        if (!keep.Acl.empty()) {
            if (::fsetxattr(fd, kAccessAcl, keep.Acl.data(), keep.Acl.size(), 0) != 0)
                return fail(LastError());
        } else if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
            // None where it had none, whatever the folder passes on to new files.
            return fail(LastError());
        }
        // Last, as the ACL sets the permissions' group bits to its mask: the same they were.
        if (::fchmod(fd, keep.Mode) != 0)
            return fail(LastError());
    } else if (const std::error_code error = GiveNewFileAttributes(fd, folder_.get())) {
        return fail(error);
    }

    if (unnamed_) {
        // A name can only be given to a new entry: a short-lived one first, then that is
        // renamed over the target in one step.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const std::error_code error = MakeTemporary([this, &self](const std::string& name) {
            return ::linkat(AT_FDCWD, self.c_str(), folder_.get(), name.c_str(),
                            AT_SYMLINK_FOLLOW) == 0
                       ? std::error_code()
                       : LastError();
        });
        if (error)
            return fail(error);
    }
    // Closed before the rename, so that a failure to close leaves the old list in place.
    std::error_code error = Close();
    if (!error) {
        events_.Renaming();
        const int renamed =
            keep.What == Located::Kind::kNothing
                ? RenameNoReplace(folder_.get(), temp_.c_str(), leaf_.c_str())
                : ::renameat(folder_.get(), temp_.c_str(), folder_.get(), leaf_.c_str());
        if (renamed != 0)
            error =
                errno == EEXIST ? make_error_code(OutputError::kReplacedMeanwhile) : LastError();
    }
    if (error)
        return fail(error);
    Committed();
    return {};
}

std::error_code OutputFile::Write(std::string_view bytes) {
    std::optional<PipeSignalHeld> held;
    if (inPlace_)
        held.emplace();
    while (!bytes.empty()) {
        const ssize_t n = ::write(handle_.get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const std::error_code error = LastError();
            if (error.value() == EPIPE && held)
                held->Raised();
            return error;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

namespace {

// Whether descriptor `fd` is a regular file, and the file `st` is of, if given.
bool RegularFileOn(int fd, const struct stat* st) {
    struct stat stream {};
    return ::fstat(fd, &stream) == 0 && S_ISREG(stream.st_mode) &&
           (st == nullptr || (stream.st_dev == st->st_dev && stream.st_ino == st->st_ino));
}

} // namespace

bool ReadsFromStandardInput(const fs::path& list) {
    struct stat out {};
    return ::stat(list.c_str(), &out) == 0 && RegularFileOn(0, &out);
}

bool StandardOutputIs(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && RegularFileOn(1, &st);
}

bool StandardStreamsAreOneFile() {
    struct stat in {};
    return ::fstat(0, &in) == 0 && RegularFileOn(1, &in) && S_ISREG(in.st_mode);
}

std::error_code OutputFile::SyncFolder() {
    const UniqueFd fd(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return {};
    // EINVAL: a file system that cannot flush a folder.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP)
        return LastError();
    return {};
}

} // namespace sorvale
