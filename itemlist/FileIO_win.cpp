// The file operations of FileIO.h on Windows. Paths are wide, so any name works; messages
// are UTF-8.
#include "FileIO.h"
#include "Memory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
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

std::string Utf8(const wchar_t* text, int length) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

} // namespace

std::string SystemReason(int error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason =
        length > 0 ? Utf8(text, static_cast<int>(length)) : "Error " + std::to_string(error);
    ::LocalFree(text);
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

// `path` as the system's file calls take it. Past MAX_PATH a path works on every Windows
// only in its \\?\ form, absolute and with backslashes alone; Windows 10 takes long plain
// paths too, but only where the machine's long-path setting is on. 248 leaves room for an
// 8.3 name in a folder's path, the limit for folders.
std::wstring SystemPath(const fs::path& path) {
    const std::wstring& name = path.native();
    if (name.rfind(L"\\\\?\\", 0) == 0 || name.rfind(L"\\\\.\\", 0) == 0)
        return name;
    const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size < 248)
        return name;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return name;
    full.resize(length);
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share\...
    return L"\\\\?\\" + full;
}

std::string DisplayName(const fs::path& path) {
    return Utf8(path.c_str(), static_cast<int>(path.native().size()));
}

InputFile::InputFile(const fs::path& path) {
    const std::wstring name = SystemPath(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw ItemListError(std::strerror(EISDIR));
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        throw ItemListError(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                ? "File not found"
                                : SystemReason(static_cast<int>(error)));
    }
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        throw ItemListError("Not a regular file");
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    expected_ = static_cast<std::uint64_t>(size.QuadPart);
}

InputFile::~InputFile() {
    ::CloseHandle(AsHandle(handle_));
}

std::size_t InputFile::Read(char* dst, std::size_t capacity) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    if (!::ReadFile(AsHandle(handle_), dst, want, &got, nullptr))
        throw ItemListError(SystemReason(static_cast<int>(::GetLastError())));
    got_ += got;
    // An end before the size the file had when opened: it was cut short meanwhile.
    if (got == 0 && got_ < expected_)
        throw ItemListError("The file was changed while it was read");
    return got;
}

std::size_t InputFile::ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    if (!::ReadFile(AsHandle(handle_), dst, want, &got, &at)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF)
            return 0;
        throw ItemListError(SystemReason(static_cast<int>(error)));
    }
    return got;
}

std::size_t StandardInput::Read(char* dst, std::size_t capacity) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), dst, want, &got, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return 0; // the writer closed its end
        throw ItemListError(SystemReason(static_cast<int>(error)));
    }
    return got;
}

void InputFile::ReadAgain(std::uint64_t offset, char* dst, std::size_t size) {
    // A read at an offset moves the file's position: it is put back for the next Read,
    // however this one ends.
    LARGE_INTEGER position{};
    ::SetFilePointerEx(AsHandle(handle_), {}, &position, FILE_CURRENT);
    struct PutBack {
        HANDLE file;
        LARGE_INTEGER position;
        ~PutBack() { ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN); }
    } putBack{AsHandle(handle_), position};
    ReadExactlyAt(offset, dst, size);
}

// ---------------------------------------------------------------------------------------
// Temporary files and interrupts

namespace {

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

int Remember(const fs::path& path) {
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

void Forget(int slot) {
    if (slot >= 0) {
        const std::lock_guard lock(slotsLock);
        slotName[slot].clear();
    }
}

} // namespace

void AllowUnnamedTemporaries(bool) {}

OutputFile::~OutputFile() {
    Discard();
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
    // A short name, so that any name the file system takes can be replaced.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const fs::path name =
            SystemPath(folder / (L".sorvale-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(counter++) + L".tmp"));
        // Where the interrupt handler finds it before it exists: a Ctrl-C just after the
        // file is made must not leave it behind. (A name of this process's that was there
        // already is a leftover; removing it is no loss.)
        const int slot = Remember(name);
        // Others may delete it, so that an interrupt can remove it while it is open.
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(file);
            temp_ = name;
            slot_ = slot;
            return 0;
        }
        const DWORD error = ::GetLastError();
        Forget(slot);
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt > 100)
            return static_cast<int>(error);
    }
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

void OutputFile::Discard() noexcept {
    Close();
    if (!temp_.empty())
        ::DeleteFileW(temp_.c_str());
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
}

unsigned AvailableCores() {
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(__builtin_popcountll(process));
    return 1;
}

int ChangeFolder(const fs::path& folder) {
    return ::SetCurrentDirectoryW(SystemPath(folder).c_str()) ? 0
                                                              : static_cast<int>(::GetLastError());
}

fs::path CurrentFolder() {
    std::wstring name(::GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD length =
        name.empty() ? 0 : ::GetCurrentDirectoryW(static_cast<DWORD>(name.size()), name.data());
    if (length == 0 || length >= name.size())
        return {};
    name.resize(length);
    // Named as the user knows it, without the long-path prefix it may have been set with.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return fs::path(L"\\\\" + name.substr(8));
    if (name.rfind(L"\\\\?\\", 0) == 0)
        return fs::path(name.substr(4));
    return fs::path(name);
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

char* AllocateBlock(std::size_t size) {
    void* bytes = std::malloc(size);
    if (bytes == nullptr)
        throw std::bad_alloc();
    return static_cast<char*>(bytes);
}

} // namespace sorvale
