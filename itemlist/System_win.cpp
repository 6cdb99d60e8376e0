#include "System.h"
#include "Errors.h"
#include "Unique.h"
#include "SystemInternals.h"
#include "Texts.h"

#include <cstdlib>
#include <new>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvale {

namespace fs = std::filesystem;

std::string Utf8FromWide(std::wstring_view text) {
    const int length = static_cast<int>(text.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring WideFromUtf8(std::string_view text) {
    const int length = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

namespace {

// Where Windows' own words for an error say too little to act on, the program's own.
const char* OwnWords(int error) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Tr("The file is open in another program. Close it there and try again.");
    case ERROR_FILE_READ_ONLY:
        return Tr("The file is read-only.");
    // The failures that read the same on every system.
    case kIsAFolder:
        return Tr(words::kFolder);
    case ERROR_PATH_NOT_FOUND:
        return Tr(words::kFolderNotFound); // a missing input says so itself
    case ERROR_DIRECTORY:
        return Tr(words::kNotAFolder);
    // A replace of a list that took the old one away and left the new one where it was
    // made: the only errors that keep a list under its temporary name.
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return Tr("The old list was taken away, but the new one could not take its name: it "
                  "is kept beside it, in a file whose name begins with \".sorvale-\".");
    default:
        return nullptr;
    }
}

} // namespace

std::string SystemReason(int error) {
    if (const char* words = OwnWords(error))
        return words;
    Unique<FreedBy<wchar_t*, &::LocalFree>> text;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(text.put()), 0, nullptr);
    std::string reason = length > 0 ? Utf8FromWide(std::wstring_view(text.get(), length))
                                    : TrFormat("Error %s", std::to_string(error));
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

// Past MAX_PATH a path works on every Windows only in its \\?\ form, absolute and with
// backslashes alone; Windows 10 takes long plain paths too, but only where the machine's
// long-path setting is on. 248 leaves room for an 8.3 name in a folder's path, the limit
// for folders.
std::wstring SystemPath(const fs::path& path) {
    const auto inDeviceForm = [](const std::wstring& name) {
        return name.rfind(L"\\\\?\\", 0) == 0 || name.rfind(L"\\\\.\\", 0) == 0;
    };
    const std::wstring& name = path.native();
    if (inDeviceForm(name))
        return name;
    const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size < 248)
        return name;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return name;
    full.resize(length);
    // Made from a current folder in the \\?\ form, say: already what it should be. Only
    // then may a leading \\ be taken for a network path.
    if (inDeviceForm(full))
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share\...
    return L"\\\\?\\" + full;
}

std::string DisplayName(const fs::path& path) {
    return Utf8FromWide(path.native());
}

fs::path ArgPath(const std::string& arg) {
    return fs::path(std::u8string(arg.begin(), arg.end()));
}

unsigned AvailableCores() {
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(__builtin_popcountll(process));
    return 1;
}

char* AllocateBlock(std::size_t size) {
    void* bytes = std::malloc(size);
    if (bytes == nullptr)
        throw std::bad_alloc();
    return static_cast<char*>(bytes);
}

// \\.\ names the device namespace, but a drive letter and a path after it name a file on
// that drive (\\.\C:\data\items.txt), as \\.\UNC\server\share\... names one on a share;
// only what is left (\\.\C: the volume, \\.\COM1, \\.\pipe\...) is a device. A plain name
// may turn into one (CON, NUL, COM1: their full paths are \\.\CON, ...).
bool NamesADevice(const std::wstring& name) {
    std::wstring full = name;
    if (full.rfind(L"\\\\.\\", 0) != 0) {
        const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
        if (size == 0)
            return false;
        full.assign(size, L'\0');
        const DWORD length = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
        if (length == 0 || length >= size)
            return false;
        full.resize(length);
        if (full.rfind(L"\\\\.\\", 0) != 0)
            return false;
    }
    const std::wstring_view rest = std::wstring_view(full).substr(4);
    const auto isSlash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const bool drivePath =
        rest.size() >= 3 &&
        ((rest[0] >= L'A' && rest[0] <= L'Z') || (rest[0] >= L'a' && rest[0] <= L'z')) &&
        rest[1] == L':' && isSlash(rest[2]);
    const bool sharePath =
        rest.size() >= 4 && ::_wcsnicmp(rest.data(), L"UNC", 3) == 0 && isSlash(rest[3]);
    return !drivePath && !sharePath;
}

} // namespace sorvale
