// A system handle with one owner, closed when the owner goes: a file descriptor on POSIX
// systems (UniqueFd), a HANDLE on Windows (UniqueHandle), and a folder's listing (UniqueDir).
#pragma once

#include "Unique.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace sorvale {

#ifdef _WIN32
struct HandleTraits {
    using Value = HANDLE;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE handle) { return ::CloseHandle(handle) != FALSE; }
};
using UniqueHandle = Unique<HandleTraits>;
// An open file, as the system hands it out.
using UniqueFile = UniqueHandle;
#else
struct FdTraits {
    using Value = int;
    static constexpr int None() { return -1; }
    static bool Close(int fd) { return ::close(fd) == 0; }
};
using UniqueFd = Unique<FdTraits>;
// An open file, as the system hands it out.
using UniqueFile = UniqueFd;
struct DirTraits {
    using Value = DIR*;
    static constexpr DIR* None() { return nullptr; }
    static bool Close(DIR* dir) { return ::closedir(dir) == 0; }
};
// A folder's listing, which owns the descriptor it was opened from.
using UniqueDir = Unique<DirTraits>;
#endif

} // namespace sorvale
