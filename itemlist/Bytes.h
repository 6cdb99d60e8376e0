// Byte searches used on the hot path.
#pragma once

#include <cstring>

namespace sorvale {

inline const char* FindByte(const char* begin, const char* end, char c) {
    return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

// The last `c` in [begin, end), or nullptr.
inline const char* FindLastByte(const char* begin, const char* end, char c) {
#ifdef __GLIBC__
    return static_cast<const char*>(::memrchr(begin, c, static_cast<std::size_t>(end - begin)));
#else
    while (end > begin) {
        if (*--end == c)
            return end;
    }
    return nullptr;
#endif
}

} // namespace sorvale
