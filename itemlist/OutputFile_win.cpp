#include "OutputFile.h"

#include "System.h"
#include "SystemInternals.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvale {

namespace fs = std::filesystem;

namespace {

// Windows' error code, never the C library's errno: the two number different failures.
std::error_code WindowsError(DWORD error) {
    return {static_cast<int>(error), std::system_category()};
}

// The error the last call failed with.
std::error_code LastError() {
    return WindowsError(::GetLastError());
}

// The names of the temporary files being written, where the console's interrupt handler
// (which runs on a thread of its own) finds them.
std::mutex slotsLock;
std::wstring slotName[8];

} // namespace

BOOL WINAPI RemoveTemporariesOnInterrupt(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
        event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        const std::lock_guard lock(slotsLock);
        for (const std::wstring& name : slotName) {
            if (!name.empty())
                ::DeleteFileW(name.c_str()); // gone once the writer closes it
        }
    }
    return FALSE; // then the program ends as it would have
}

namespace {

// What a new list takes over from the one it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether `name` is held open by a program that does not let others delete it.
bool HeldOpen(const std::wstring& name) {
    const UniqueHandle file(
        ::CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file)
        return false;
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// Whether `error` from replacing `target` is another program holding it for a moment: a
// virus scanner, the search indexer or a sync client (OneDrive, Dropbox) opens a file just
// after it is closed, and a replace fails while they hold it. Access denied counts only
// while the file is held open: one that a deny entry or Controlled Folder Access refuses
// stays refused.
bool MayBeBriefHold(DWORD error, const std::wstring& target) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           (error == ERROR_ACCESS_DENIED && HeldOpen(target));
}

// Runs `replace` until it succeeds (returns 0) or fails otherwise than by a brief hold of
// `target`; such a hold is waited out, for about two seconds in growing pauses (`waiting`
// is called before each, and at least every 50 ms), and one that lasts is a sharing
// violation, whichever way Windows said it.
template <class Replace>
DWORD WaitingOutHolds(const std::wstring& target, const std::function<void()>& waiting,
                      Replace&& replace) {
    constexpr DWORD kLongest = 2000;
    constexpr DWORD kSlice = 50;
    DWORD waited = 0;
    for (DWORD pause = 10;; pause *= 2) {
        const DWORD error = replace();
        if (error == 0 || !MayBeBriefHold(error, target))
            return error;
        if (waited >= kLongest)
            return error == ERROR_ACCESS_DENIED ? DWORD{ERROR_SHARING_VIOLATION} : error;
        pause = std::min<DWORD>(pause, kLongest - waited);
        for (DWORD slept = 0; slept < pause;) {
            if (waiting)
                waiting();
            const DWORD slice = std::min(kSlice, pause - slept);
            ::Sleep(slice);
            slept += slice;
        }
        waited += pause;
    }
}

// Errors of ReplaceFileW that say the volume or the system cannot replace a file that
// way (a FAT volume or a network share without the support, say), rather than anything
// about the files: the list is then moved over the old one as a plain rename does.
bool CannotReplaceHere(DWORD error) {
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_INVALID_PARAMETER;
}

// Marks the open file to be deleted when its last handle is closed, whatever closes it (a
// process that is killed, a log-off), or takes the mark back.
bool MarkForDeletion(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != FALSE;
}

// Windows' own calls, for every file not given others.
const PlacingCalls windowsPlacing;

} // namespace

unsigned long PlacingCalls::Replace(const std::wstring& replaced,
                                    const std::wstring& replacement) const {
    return ::ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                          nullptr)
               ? DWORD{0}
               : ::GetLastError();
}

unsigned long PlacingCalls::Move(const std::wstring& from, const std::wstring& to,
                                 bool overwrite) const {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0);
    return ::MoveFileExW(from.c_str(), to.c_str(), flags) ? DWORD{0} : ::GetLastError();
}

int OutputFile::Remember(const std::string& name) const {
    static std::once_flag once;
    std::call_once(once, [] { ::SetConsoleCtrlHandler(RemoveTemporariesOnInterrupt, TRUE); });
    const std::lock_guard lock(slotsLock);
    for (int i = 0; i < 8; ++i) {
        if (slotName[i].empty()) {
            slotName[i] = SystemPath(folderPath_ / name);
            return i;
        }
    }
    return -1;
}

void OutputFile::Forget(int slot) {
    if (slot >= 0) {
        const std::lock_guard lock(slotsLock);
        slotName[slot].clear();
    }
}

bool OutputFile::NameTaken(const std::error_code& error) {
    return error == WindowsError(ERROR_FILE_EXISTS) || error == WindowsError(ERROR_ALREADY_EXISTS);
}

void OutputFile::RemoveName(const std::string& name) const noexcept {
    ::DeleteFileW(SystemPath(folderPath_ / name).c_str());
}

InPlace OutputFile::OpenOwnStream(const fs::path&) {
    return {};
}

std::error_code OutputFile::Locate(const fs::path& target) {
    real_ = target;
    const std::wstring name = SystemPath(target);
    located_ = {};
    // A device's name is not opened to look at it: a named pipe would see a client come
    // and go.
    if (NamesADevice(name)) {
        located_.What = Located::Kind::kDevice;
    } else {
        // Opened for its attributes only, and shared every way: nothing is downloaded if it
        // is kept online only (OneDrive), no one is kept out. Links and junctions on the way
        // are followed, as Windows resolves them; what is kept comes from what was opened.
        const UniqueHandle file(
            ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_NOT_FOUND)
                return WindowsError(error);
        } else if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
            located_.What = Located::Kind::kDevice;
        } else {
            BY_HANDLE_FILE_INFORMATION info{};
            if (!::GetFileInformationByHandle(file.get(), &info))
                return LastError();
            if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                return WindowsError(kIsAFolder);
            located_.What = Located::Kind::kFile;
            located_.Device = info.dwVolumeSerialNumber;
            located_.Inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
            located_.Attributes = info.dwFileAttributes;
            std::wstring final(MAX_PATH, L'\0');
            DWORD length = ::GetFinalPathNameByHandleW(file.get(), final.data(),
                                                       static_cast<DWORD>(final.size()), 0);
            if (length >= final.size()) {
                final.resize(length);
                length = ::GetFinalPathNameByHandleW(file.get(), final.data(),
                                                     static_cast<DWORD>(final.size()), 0);
            }
            if (length > 0 && length < final.size()) {
                final.resize(length);
                real_ = fs::path(final);
            }
        }
    }
    folderPath_ = real_.parent_path().empty() ? fs::path(".") : real_.parent_path();
    return {};
}

// Windows names a device by a name of its own (NUL, CON, \\.\pipe\...), never a list's: it
// is written as it stands, named or not.
InPlace OutputFile::OpenInPlace(bool) {
    if (located_.What != Located::Kind::kDevice)
        return {};
    // The console's CON opens only for reading or writing.
    UniqueHandle file(::CreateFileW(SystemPath(real_).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        // A file (or nothing) where a device was seen: it is replaced after all.
        if (const DWORD error = ::GetLastError();
            error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return InPlace::Failed(WindowsError(error));
        located_ = {};
        return {};
    }
    if (::GetFileType(file.get()) == FILE_TYPE_DISK)
        return InPlace::Failed(OutputError::kReplacedMeanwhile);
    handle_ = std::move(file);
    return InPlace::Opened();
}

bool OutputFile::SameTarget(const OutputFile& other) const {
    if (located_.What == Located::Kind::kFile && other.located_.What == Located::Kind::kFile)
        return located_.Device == other.located_.Device && located_.Inode == other.located_.Inode;
    return false;
}

std::error_code OutputFile::CreateTemporary() {
    return MakeTemporary([this](const std::string& name) {
        // Hidden and temporary (neither shown nor synced), and marked to be deleted until it
        // is the list, so that nothing is left behind whatever ends the program. Others may
        // delete it, so that an interrupt can remove it while it is open; no one else may
        // read it.
        UniqueHandle file(::CreateFileW(SystemPath(folderPath_ / name).c_str(),
                                        GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (!file)
            return LastError();
        if (!MarkForDeletion(file.get(), true))
            return LastError();
        handle_ = std::move(file);
        return std::error_code();
    });
}

std::error_code OutputFile::Sync() {
    return ::FlushFileBuffers(handle_.get()) ? std::error_code() : LastError();
}

std::error_code OutputFile::Commit(const std::function<void()>& waiting) {
    const auto fail = [this](std::error_code error) {
        Discard();
        return error;
    };
    const std::wstring target = SystemPath(real_);
    const std::wstring temporary = SystemPath(folderPath_ / temp_);

    // The file at the name now: still the one that was looked at, or gone (then the list is
    // a new one); another is left as it is.
    bool replace = located_.What == Located::Kind::kFile;
    if (replace) {
        const UniqueHandle now(::CreateFileW(
            target.c_str(), FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!now) {
            if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND)
                return fail(WindowsError(error));
            replace = false;
        } else if (!::GetFileInformationByHandle(now.get(), &info)) {
            return fail(LastError());
        } else if (info.dwVolumeSerialNumber != located_.Device ||
                   ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) !=
                       located_.Inode) {
            return fail(make_error_code(OutputError::kReplacedMeanwhile));
        }
    }
    // Windows refuses to replace a read-only file; say so the same way everywhere (not
    // every implementation of the calls checks it).
    if (replace && (located_.Attributes & FILE_ATTRIBUTE_READONLY))
        return fail(WindowsError(ERROR_FILE_READ_ONLY));

    // The new list keeps what the old one was marked as (hidden, say), as Windows' own
    // replacing of a file does; it is changed, so it is marked for the next backup.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes =
        (replace ? located_.Attributes & kKeptAttributes : 0) | FILE_ATTRIBUTE_ARCHIVE;
    if (!::SetFileInformationByHandle(handle_.get(), FileBasicInfo, &basic, sizeof basic))
        return fail(LastError());
    if (!MarkForDeletion(handle_.get(), false))
        return fail(LastError());
    // Closed before the replace, so that a failure to close leaves the old list in place.
    if (const std::error_code closed = Close())
        return fail(closed);

    const PlacingCalls& calls = placing_ != nullptr ? *placing_ : windowsPlacing;
    DWORD error = 0;
    bool overwrite = false;
    if (replace) {
        // The old list's security (its ACL and owner), creation time, attributes and other
        // streams stay: the new content takes the old file's place, rather than a new
        // file with what its folder passes on.
        error = WaitingOutHolds(target, waiting, [&] { return calls.Replace(target, temporary); });
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
            error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            // The replace went half way: the old list is gone (1176) or under another name
            // (1177), and the new one is still under its temporary name, the only list
            // left. It takes the free name now; where it cannot, it stays where it is, and
            // the error's words say where that is.
            Committed();
            if (calls.Move(temporary, target, false) != 0)
                return WindowsError(error);
            return {};
        }
        if (error == ERROR_FILE_NOT_FOUND) { // the old list went meanwhile: a new one
            replace = false;
        } else if (CannotReplaceHere(error)) {
            // Moved over the old list instead, with nothing of it kept: between the look
            // at it above and the move, nothing tells one file at the name from another.
            replace = false;
            overwrite = true;
        }
    }
    if (!replace) {
        // A new list takes a free name, never one that another file took since the look.
        error = WaitingOutHolds(target, waiting,
                                [&] { return calls.Move(temporary, target, overwrite); });
        if (!overwrite && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
            return fail(make_error_code(OutputError::kReplacedMeanwhile));
    }
    if (error != 0)
        return fail(WindowsError(error));
    Committed();
    return {};
}

std::error_code OutputFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD wrote = 0;
        const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(handle_.get(), bytes.data(), want, &wrote, nullptr))
            return LastError();
        bytes.remove_prefix(wrote);
    }
    return {};
}

// The replace flushed the folder's entry already: it writes through.
std::error_code OutputFile::SyncFolder() {
    return {};
}

namespace {

// The file's full path as Windows resolves it (links followed); empty where the handle
// tells none.
std::wstring FinalPath(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length =
        ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) {
        path.resize(length);
        length = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
    }
    path.resize(length < path.size() ? length : 0);
    return path;
}

// Whether the handles `a` and `b` are of one file. Windows tells which file a handle is of
// by its volume and its number (GetFileInformationByHandle), but not for every handle that
// a program is given: not for one opened without the right to read its attributes, and not
// under Wine for a file that the Unix shell opened, whose handle has neither a volume nor a
// name (both calls fail with ERROR_INVALID_HANDLE), only the file's number. Then the paths
// that the handles resolve to are compared, and where there are none, the numbers, sizes
// and times.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    if (::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y))
        return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
               x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
    const std::wstring pathA = FinalPath(a), pathB = FinalPath(b);
    if (!pathA.empty() && !pathB.empty())
        return ::CompareStringOrdinal(pathA.data(), static_cast<int>(pathA.size()), pathB.data(),
                                      static_cast<int>(pathB.size()), TRUE) == CSTR_EQUAL;
    FILE_ID_INFO idA{}, idB{};
    FILE_BASIC_INFO basicA{}, basicB{};
    FILE_STANDARD_INFO sizeA{}, sizeB{};
    const auto query = [](HANDLE file, FILE_ID_INFO& id, FILE_BASIC_INFO& basic,
                          FILE_STANDARD_INFO& size) {
        return ::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id) &&
               ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
               ::GetFileInformationByHandleEx(file, FileStandardInfo, &size, sizeof size);
    };
    return query(a, idA, basicA, sizeA) && query(b, idB, basicB, sizeB) &&
           std::memcmp(&idA.FileId, &idB.FileId, sizeof idA.FileId) == 0 &&
           basicA.CreationTime.QuadPart == basicB.CreationTime.QuadPart &&
           basicA.LastWriteTime.QuadPart == basicB.LastWriteTime.QuadPart &&
           sizeA.EndOfFile.QuadPart == sizeB.EndOfFile.QuadPart;
}

// Whether `handle` is open on a file on a disk.
bool OnDisk(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) == FILE_TYPE_DISK;
}

} // namespace

bool StandardOutputIs(const fs::path& file) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!OnDisk(out))
        return false;
    const UniqueHandle named(::CreateFileW(SystemPath(file).c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                           nullptr));
    return named && SameFile(out, named.get());
}

bool StandardStreamsAreOneFile() {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return OnDisk(in) && OnDisk(out) && SameFile(in, out);
}

bool ReadsFromStandardInput(const fs::path& list) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (!OnDisk(input))
        return false;
    const UniqueHandle file(::CreateFileW(SystemPath(list).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr));
    return file && SameFile(input, file.get());
}

} // namespace sorvale
