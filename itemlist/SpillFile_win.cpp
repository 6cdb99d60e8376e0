#include "SpillFile.h"

#include "Errors.h"
#include "System.h"
#include "SystemInternals.h"
#include "Texts.h"

#include <algorithm>
#include <atomic>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvale {

namespace {

[[noreturn]] void Fail() {
    throw ItemListError(TrFormat("Cannot put a long name aside in a temporary file. %s",
                                 SystemReason(static_cast<int>(::GetLastError()))));
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

} // namespace

namespace {

// A variable of the environment, empty when it is not set.
std::wstring Environment(const wchar_t* name) {
    std::wstring value;
    for (DWORD size = 0;;) {
        const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
        if (length < size || length == 0) {
            value.resize(length);
            return value;
        }
        value.assign(length, L'\0');
        size = length;
    }
}

// The folder for temporary files, ending in a backslash. %TMP% may be longer than MAX_PATH:
// the size is asked first. Some systems refuse such a folder ("File name is too long"):
// then it is taken where GetTempPath takes it, from %TMP% or %TEMP%, whole.
std::wstring TemporaryFolder() {
    std::wstring folder(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0 && ::GetLastError() == ERROR_FILENAME_EXCED_RANGE)
            break;
        if (length == 0)
            Fail();
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.assign(length + 1, L'\0'); // the size it needs; it may change in between
    }
    std::wstring named = Environment(L"TMP");
    if (named.empty())
        named = Environment(L"TEMP");
    if (named.empty()) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        Fail();
    }
    const DWORD size = ::GetFullPathNameW(named.c_str(), 0, nullptr, nullptr);
    folder.assign(size, L'\0');
    const DWORD length = ::GetFullPathNameW(named.c_str(), size, folder.data(), nullptr);
    if (length == 0 || length >= size)
        Fail();
    folder.resize(length);
    if (folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

} // namespace

void SpillFile::Open() {
    // A new name in the folder for temporary files; the file goes when it is closed. The
    // name is made here, not by GetTempFileName, which takes no folder past MAX_PATH - 14.
    static std::atomic<unsigned> made{0};
    const std::wstring folder = TemporaryFolder();
    for (int attempt = 0;; ++attempt) {
        const std::wstring name = folder + L"svl" + std::to_wstring(::GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(made++) + L".tmp";
        UniqueHandle file(::CreateFileW(
            SystemPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (file) {
            file_ = std::move(file);
            return;
        }
        // One left by a process of the same number, long gone: the next name.
        const DWORD error = ::GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100)
            Fail();
    }
}

void SpillFile::Append(const char* bytes, std::size_t size) {
    if (!file_)
        Open();
    while (size > 0) {
        const auto want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD wrote = 0;
        OVERLAPPED at = At(size_);
        if (!::WriteFile(file_.get(), bytes, want, &wrote, &at))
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
        if (!::ReadFile(file_.get(), dst, want, &got, &at))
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
    if (file_ && size_ > 0) {
        LARGE_INTEGER start{};
        if (!::SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN) ||
            !::SetEndOfFile(file_.get()))
            Fail();
    }
    size_ = 0;
}

} // namespace sorvale
