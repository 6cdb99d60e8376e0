// Byte searches used on the hot path.
#pragma once

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace sorvale {

inline const char* FindByte(const char* begin, const char* end, char c) {
    return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

// The first `c` in [begin, end), or nullptr, for when it is likely near `begin`: no call,
// 16 bytes a step.
inline const char* FindByteNear(const char* begin, const char* end, char c) {
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(c);
    for (; end - begin >= 16; begin += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
        if (mask != 0)
            return begin + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    return FindByte(begin, end, c);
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
