#include "OutputFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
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

// The permissions of a newly created file (0666 less the umask). The umask can only be
// read by setting it; the list is written once the scan's threads are done.
mode_t NewFileMode() {
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return 0666 & ~mask;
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
// locked by no run, and unchanged for a while (a run that has just made one has not
// locked it yet). Another user's files, and anything else, are left as they are.
void RemoveStaleTemporaries(int folder) {
    UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing)
        return;
    UniqueDir entries(::fdopendir(listing.get()));
    if (!entries)
        return;
    listing.release(); // the listing owns it now
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries.get())) {
        if (IsTemporaryName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    entries.reset();

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    for (const std::string& name : names) {
        const UniqueFd file(::openat(folder, name.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_nlink != 1 ||
            now.tv_sec - st.st_ctim.tv_sec < hooks::staleTemporarySeconds || InUse(file.get()))
            continue;
        if (hooks::beforeRemovingStale != nullptr)
            hooks::beforeRemovingStale();
        // Still the file looked at: another may have taken the name meanwhile.
        struct stat again {};
        if (::fstatat(folder, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 &&
            again.st_dev == st.st_dev && again.st_ino == st.st_ino)
            ::unlinkat(folder, name.c_str(), 0);
    }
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
    handle_.reset(fd);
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

    // Each part is opened as it is, without following it, and only then looked at: what is
    // kept or followed is what was opened, whatever takes its name meanwhile.
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        UniqueFd entry(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry) {
            if (errno != ENOENT || !last)
                return LastError();
            // Nothing there: a new list.
            located_ = {};
            leaf_ = part;
            folder_ = std::move(folder);
            folderPath_ = where.empty() ? fs::path(".") : where;
            return {};
        }
        struct stat st {};
        struct stat in {};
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
        if (!last) {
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
        located_.device = st.st_dev;
        located_.inode = st.st_ino;
        if (!S_ISREG(st.st_mode)) {
            located_.kind = Located::Kind::kDevice;
        } else {
            // As the system guards files in shared folders: another user's file there is
            // theirs to replace, and a list that took its owner and permissions would be
            // given to them.
            if (SharedSticky(in, S_IWOTH | S_IWGRP) && !OwnedByUsOrFolderOwner(st.st_uid, in))
                return make_error_code(OutputError::kOthersFile);
            located_.kind = Located::Kind::kFile;
            located_.owner = st.st_uid;
            located_.group = st.st_gid;
            located_.mode = st.st_mode & 0777; // never a set-ID bit, nor the sticky one
            if (const std::error_code error =
                    EntryAcl(folder.get(), part, entry.get(), st, located_.acl))
                return error;
        }
        leaf_ = part;
        folder_ = std::move(folder);
        folderPath_ = where.empty() ? fs::path(".") : where;
        return {};
    }
    return SystemError(ENOENT); // a link to nothing at all
}

InPlace OutputFile::OpenDevice() {
    if (located_.kind != Located::Kind::kDevice)
        return {};
    // Without waiting for a reader of a FIFO; from then on writes may wait as usual.
    UniqueFd fd(::openat(folder_.get(), leaf_.c_str(),
                         O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    if (!fd) {
        if (errno == ENXIO)
            return InPlace::Failed(OutputError::kNoReader);
        return InPlace::Failed(LastError());
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return InPlace::Failed(LastError());
    if (st.st_dev != located_.device || st.st_ino != located_.inode)
        return InPlace::Failed(OutputError::kReplacedMeanwhile);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    handle_ = std::move(fd);
    return InPlace::Opened();
}

std::error_code OutputFile::CreateTemporary() {
    RemoveStaleTemporaries(folder_.get());
#ifdef O_TMPFILE
    // No name until it is complete: nothing is left behind, whatever ends the program. Its
    // name comes from /proc/self/fd, so that must be there.
    if (allowUnnamed && ::access("/proc/self/fd", X_OK) == 0) {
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

// Nothing waits here: a rename is not held up by programs that have the file open.
std::error_code OutputFile::Commit(const std::function<void()>&) {
    const auto fail = [this](std::error_code error) {
        Discard();
        return error;
    };
    // The entry at the name now: still the one whose owner and permissions the new list
    // takes, or gone (then the list is a new one); another is left as it is.
    Located keep = located_;
    struct stat now {};
    if (::fstatat(folder_.get(), leaf_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return fail(LastError());
        keep = {};
    } else if (keep.kind != Located::Kind::kNothing &&
               (now.st_dev != keep.device || now.st_ino != keep.inode)) {
        return fail(make_error_code(OutputError::kReplacedMeanwhile));
    }

    const int fd = handle_.get();
    if (keep.kind == Located::Kind::kFile) {
        // The owner first, since a new owner clears the set-ID bits. Only a privileged
        // process may give a file away; any other keeps it, and takes the group where it
        // belongs to it. Neither is a failure: the file is then the process's own.
        const bool given = ::fchown(fd, keep.owner, keep.group) == 0 ||
                           ::fchown(fd, static_cast<uid_t>(-1), keep.group) == 0;
        static_cast<void>(given);
    }
    if (!keep.acl.empty()) {
        if (::fsetxattr(fd, kAccessAcl, keep.acl.data(), keep.acl.size(), 0) != 0)
            return fail(LastError());
    } else if (keep.kind == Located::Kind::kFile && ::fremovexattr(fd, kAccessAcl) != 0 &&
               errno != ENODATA && errno != ENOTSUP) {
        // None where it had none, whatever the folder passes on to new files.
        return fail(LastError());
    }
    // Last, as the ACL sets the permissions' group bits to its mask: the same they were.
    const mode_t mode = keep.kind == Located::Kind::kFile ? keep.mode : NewFileMode();
    if (::fchmod(fd, mode) != 0)
        return fail(LastError());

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
    if (!error && ::renameat(folder_.get(), temp_.c_str(), folder_.get(), leaf_.c_str()) != 0)
        error = LastError();
    if (error)
        return fail(error);
    Committed();
    return {};
}

std::error_code OutputFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(handle_.get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

bool ReadsFromStandardInput(const fs::path& list) {
    struct stat in {};
    struct stat out {};
    return ::fstat(0, &in) == 0 && S_ISREG(in.st_mode) && ::stat(list.c_str(), &out) == 0 &&
           in.st_dev == out.st_dev && in.st_ino == out.st_ino;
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
