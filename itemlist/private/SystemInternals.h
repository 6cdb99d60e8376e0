// What the engine alone needs of the operating system: large blocks of memory, the umask
// on POSIX systems, and on Windows the forms of names that its file calls take. System_posix.cpp
// and System_win.cpp provide them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace sorvale {

// Memory for the blocks of a list, to be released with std::free. Blocks of
// kLargeBlockSize or more are aligned so that the system may back them with huge pages.
// Throws std::bad_alloc.
inline constexpr std::size_t kLargeBlockSize = 2 * 1024 * 1024;
char* AllocateBlock(std::size_t size);

#ifndef _WIN32
// The process's umask, as it was when the program was loaded, before any thread of its own
// started: the umask can only be read by setting it, and a file that another thread made
// while it was set would take the value set. The program never changes it.
unsigned ProcessUmask();
#endif

#ifdef _WIN32
// `path` as Windows' file calls take it: as it is, or past MAX_PATH in its \\?\ form.
std::wstring SystemPath(const std::filesystem::path& path);
// Whether `name` (as SystemPath gives it) names a device (CON, NUL, COM1, \\.\pipe\...,
// say) rather than a file.
bool NamesADevice(const std::wstring& name);
// The error for a folder where a file is wanted (ERROR_DIRECTORY_NOT_SUPPORTED, which
// not every SDK names); SystemReason says it in the program's words.
inline constexpr int kIsAFolder = 336;
#endif

} // namespace sorvale
