// What the engine needs of the operating system besides files: its words for an error,
// names as text, the cores it may use and large blocks of memory.
// System_posix.cpp and System_win.cpp provide them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace sorvale {

// The system's own words for an error number (errno, or a Windows error code).
std::string SystemReason(int error);

// A path as 8-bit text for messages: its bytes where names are bytes, UTF-8 on Windows.
std::string DisplayName(const std::filesystem::path& path);
// A path named in text, as a command line names it: its bytes as they are, or UTF-8 on
// Windows (sorvale-cli takes its arguments as UTF-8 there).
std::filesystem::path ArgPath(const std::string& arg);

// How many cores this process may run on (its affinity, where the system has one).
unsigned AvailableCores();

// Memory for the blocks of a list, to be released with std::free. Blocks of
// kLargeBlockSize or more are aligned so that the system may back them with huge pages.
// Throws std::bad_alloc.
inline constexpr std::size_t kLargeBlockSize = 2 * 1024 * 1024;
char* AllocateBlock(std::size_t size);

#ifdef _WIN32
// `path` as Windows' file calls take it: as it is, or past MAX_PATH in its \\?\ form.
std::wstring SystemPath(const std::filesystem::path& path);
// Whether `name` (as SystemPath gives it) names a device (CON, NUL, COM1, \\.\pipe\...,
// say) rather than a file.
bool NamesADevice(const std::wstring& name);
// Where `path` really is, with every link and junction on the way followed, as Windows
// resolves them (the C++ library cannot read Windows' links): `path` itself when it does
// not exist or is not a file on a disk. Returns 0 or Windows' error (a chain of links that
// does not end, say).
int FinalPath(const std::filesystem::path& path, std::filesystem::path& final);
// The error for a folder where a file is wanted (ERROR_DIRECTORY_NOT_SUPPORTED, which
// not every SDK names); SystemReason says it in the program's words.
inline constexpr int kIsAFolder = 336;
// UTF-16 text as UTF-8, and back; text that is not valid becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);
#endif

} // namespace sorvale
