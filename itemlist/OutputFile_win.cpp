#include "OutputFile.h"

#include "System.h"
#include "SystemInternals.h"

#include <algorithm>
#include <mutex>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvale {

namespace fs = std::filesystem;

namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

constexpr std::intptr_t kNoHandle = -1; // INVALID_HANDLE_VALUE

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

BOOL WINAPI RemoveTemporaries(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        const std::lock_guard lock(slotsLock);
        for (const std::wstring& name : slotName) {
            if (!name.empty())
                ::DeleteFileW(name.c_str()); // gone once the writer closes it
        }
    }
    return FALSE; // then the program ends as it would have
}

// What a new list takes over from the one it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether `error` may be another program holding the file for a moment: a virus scanner,
// the search indexer or a sync client (OneDrive, Dropbox) opens a file just after it is
// closed, and a rename over it fails while they hold it.
bool MayBeBriefHold(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
}

// Whether `name` is held open by a program that does not let others delete it.
bool HeldOpen(const std::wstring& name) {
    const HANDLE file =
        ::CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// Renames `from` over `to`; returns no error or Windows' error. A brief hold by another program is
// waited out, for about two seconds in growing pauses; one that lasts is a sharing
// violation, whichever way Windows said it.
std::error_code Rename(const std::wstring& from, const std::wstring& to) {
    DWORD waited = 0;
    for (DWORD pause = 10;; pause *= 2) {
        if (::MoveFileExW(from.c_str(), to.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        const DWORD error = ::GetLastError();
        if (!MayBeBriefHold(error))
            return WindowsError(error);
        if (waited >= 2000) {
            return WindowsError(
                error == ERROR_ACCESS_DENIED && HeldOpen(to) ? ERROR_SHARING_VIOLATION : error);
        }
        pause = std::min<DWORD>(pause, 2000 - waited);
        ::Sleep(pause);
        waited += pause;
    }
}

} // namespace

int OutputFile::Remember(const fs::path& path) {
    static std::once_flag once;
    std::call_once(once, [] { ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE); });
    const std::lock_guard lock(slotsLock);
    for (int i = 0; i < 8; ++i) {
        if (slotName[i].empty()) {
            slotName[i] = path.native();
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

// Short, so that any name the file system takes can be replaced; in the long form past
// MAX_PATH. (A name of this process's that was there already is a leftover; the interrupt
// handler removing it is no loss.)
fs::path OutputFile::TemporaryPath(const fs::path& folder, unsigned n) {
    return SystemPath(folder / (L".sorvale-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                std::to_wstring(n) + L".tmp"));
}

bool OutputFile::NameTaken(const std::error_code& error) {
    return error == WindowsError(ERROR_FILE_EXISTS) || error == WindowsError(ERROR_ALREADY_EXISTS);
}

void hooks::AllowUnnamedTemporaries(bool) {}

bool hooks::RunInterruptHandler() {
    return RemoveTemporaries(CTRL_C_EVENT) != FALSE;
}

InPlace OutputFile::OpenOwnStream(const fs::path&) {
    return {};
}

InPlace OutputFile::OpenDevice(const fs::path& path) {
    const std::wstring name = SystemPath(path);
    // What the name is, learnt without asking to write: a file opened for writing, even
    // for a moment, is downloaded if it is kept online only (OneDrive) and scanned again.
    // A device's name is not probed: a named pipe would see a client come and go.
    if (!NamesADevice(name)) {
        const HANDLE probe = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                           nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            const DWORD type = ::GetFileType(probe);
            ::CloseHandle(probe);
            if (type == FILE_TYPE_DISK)
                return {}; // a file or a folder: the replace will say what is wrong
        } else if (const DWORD error = ::GetLastError();
                   error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return {};
        }
    }
    // A device (the console's CON opens only for reading or writing).
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    if (::GetFileType(file) == FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return {};
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return InPlace::Opened();
}

std::error_code OutputFile::CreateTemporary(const fs::path& folder) {
    return MakeTemporary(folder, [this](const fs::path& name) {
        // Others may delete it, so that an interrupt can remove it while it is open.
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return LastError();
        handle_ = reinterpret_cast<std::intptr_t>(file);
        return std::error_code();
    });
}

std::error_code OutputFile::Sync() {
    return ::FlushFileBuffers(AsHandle(handle_)) ? std::error_code() : LastError();
}

std::error_code OutputFile::Commit(const fs::path& target) {
    std::error_code error = Close();
    // Windows refuses to replace a read-only file; say so the same way everywhere (not
    // every implementation of the call checks it).
    const std::wstring name = SystemPath(target);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (!error && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        error = WindowsError(ERROR_FILE_READ_ONLY);
    // The new list keeps what the old one was marked as (hidden, say), as Windows' own
    // replacing of a file does; it is changed, so it is marked for the next backup.
    if (!error && attributes != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributesW(temp_.c_str(),
                             (attributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE);
    if (!error)
        error = Rename(temp_, name);
    if (error) {
        Discard();
        return error;
    }
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
    return {};
}

std::error_code OutputFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD wrote = 0;
        const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(AsHandle(handle_), bytes.data(), want, &wrote, nullptr))
            return LastError();
        bytes.remove_prefix(wrote);
    }
    return {};
}

std::error_code OutputFile::Close() {
    if (handle_ == kNoHandle)
        return {};
    const BOOL closed = ::CloseHandle(AsHandle(handle_));
    handle_ = kNoHandle;
    return closed ? std::error_code() : LastError();
}

void OutputFile::RemoveName(const fs::path& name) noexcept {
    ::DeleteFileW(name.c_str());
}

bool IsFolder(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The rename flushed the folder's entry already: it writes through.
std::error_code SyncFolder(const fs::path&) {
    return {};
}

std::error_code FolderError() {
    return WindowsError(kIsAFolder);
}

std::error_code LinkLoopError() {
    return WindowsError(ERROR_CANT_RESOLVE_FILENAME);
}

} // namespace sorvale
