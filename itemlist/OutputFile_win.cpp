#include "OutputFile.h"

#include "System.h"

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

bool OutputFile::NameTaken(int error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

void hooks::AllowUnnamedTemporaries(bool) {}

bool hooks::RunInterruptHandler() {
    return RemoveTemporaries(CTRL_C_EVENT) != FALSE;
}

int OutputFile::OpenOwnStream(const fs::path&, bool& opened) {
    opened = false;
    return 0;
}

int OutputFile::OpenDevice(const fs::path& path, bool& opened) {
    opened = false;
    const HANDLE file =
        ::CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0; // not there, a folder, or read-only: the replace will say what is wrong
    if (::GetFileType(file) == FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return 0;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    opened = true;
    return 0;
}

int OutputFile::CreateTemporary(const fs::path& folder) {
    return MakeTemporary(folder, [this](const fs::path& name) {
        // Others may delete it, so that an interrupt can remove it while it is open.
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return static_cast<int>(::GetLastError());
        handle_ = reinterpret_cast<std::intptr_t>(file);
        return 0;
    });
}

int OutputFile::Sync() {
    return ::FlushFileBuffers(AsHandle(handle_)) ? 0 : static_cast<int>(::GetLastError());
}

int OutputFile::Commit(const fs::path& target) {
    int error = Close();
    // Windows refuses to replace a read-only file; say so the same way everywhere (not
    // every implementation of the call checks it).
    const std::wstring name = SystemPath(target);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (error == 0 && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY))
        error = ERROR_ACCESS_DENIED;
    if (error == 0 && !::MoveFileExW(temp_.c_str(), name.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = static_cast<int>(::GetLastError());
    if (error != 0) {
        Discard();
        return error;
    }
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
    return 0;
}

int OutputFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD wrote = 0;
        const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(AsHandle(handle_), bytes.data(), want, &wrote, nullptr))
            return static_cast<int>(::GetLastError());
        bytes.remove_prefix(wrote);
    }
    return 0;
}

int OutputFile::Close() {
    if (handle_ == kNoHandle)
        return 0;
    const BOOL closed = ::CloseHandle(AsHandle(handle_));
    handle_ = kNoHandle;
    return closed ? 0 : static_cast<int>(::GetLastError());
}

void OutputFile::RemoveName(const fs::path& name) noexcept {
    ::DeleteFileW(name.c_str());
}

bool IsFolder(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int FolderError() {
    return ERROR_ACCESS_DENIED; // what Windows says when a folder is opened as a file
}

int LinkLoopError() {
    return ERROR_CANT_RESOLVE_FILENAME;
}

} // namespace sorvale
