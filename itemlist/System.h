// What the engine and the front ends need of the operating system besides files: its
// words for an error, names as text, and the cores the process may use. System_posix.cpp
// and System_win.cpp provide them, and what the engine alone needs (private/SystemInternals.h).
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

#ifdef _WIN32
// UTF-16 text as UTF-8, and back; text that is not valid becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);
#endif

} // namespace sorvale
