// Memory for the blocks of a list: the system's part, in FileIO_posix.cpp and FileIO_win.cpp.
#pragma once

#include <cstddef>

namespace sorvale {

// Memory for the blocks of a list, to be released with std::free. Blocks of
// kLargeBlockSize or more are aligned so that the system may back them with huge pages.
// Throws std::bad_alloc.
inline constexpr std::size_t kLargeBlockSize = 2 * 1024 * 1024;
char* AllocateBlock(std::size_t size);

} // namespace sorvale
