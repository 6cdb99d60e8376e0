#include "SpillFile.h"

#include "Errors.h"
#include "System.h"

#include <algorithm>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvale {

namespace {

[[noreturn]] void Fail() {
    throw ItemListError("Cannot put a long name aside in a temporary file. " +
                        SystemReason(static_cast<int>(::GetLastError())));
}

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

} // namespace

SpillFile::~SpillFile() {
    if (handle_ != -1)
        ::CloseHandle(AsHandle(handle_));
}

void SpillFile::Open() {
    // A new name in the folder for temporary files; the file goes when it is closed.
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
        ::GetTempFileNameW(folder, L"svl", 0, name) == 0)
        Fail();
    const HANDLE file =
        ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(name);
        ::SetLastError(error);
        Fail();
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

void SpillFile::Append(const char* bytes, std::size_t size) {
    if (handle_ == -1)
        Open();
    while (size > 0) {
        const auto want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD wrote = 0;
        OVERLAPPED at = At(size_);
        if (!::WriteFile(AsHandle(handle_), bytes, want, &wrote, &at))
            Fail();
        bytes += wrote;
        size -= wrote;
        size_ += wrote;
    }
}

void SpillFile::ReadBack(char* dst, std::size_t size) {
    std::uint64_t offset = 0;
    while (size > 0) {
        const auto want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD got = 0;
        OVERLAPPED at = At(offset);
        if (!::ReadFile(AsHandle(handle_), dst, want, &got, &at))
            Fail();
        if (got == 0) {
            ::SetLastError(ERROR_HANDLE_EOF);
            Fail();
        }
        dst += got;
        size -= got;
        offset += got;
    }
}

void SpillFile::Clear() {
    if (handle_ != -1 && size_ > 0) {
        LARGE_INTEGER start{};
        if (!::SetFilePointerEx(AsHandle(handle_), start, nullptr, FILE_BEGIN) ||
            !::SetEndOfFile(AsHandle(handle_)))
            Fail();
    }
    size_ = 0;
}

} // namespace sorvale
