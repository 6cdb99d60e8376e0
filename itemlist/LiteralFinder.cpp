/*
 * Searches by comparing two bytes of the literal, chosen as its rarest, and running memcmp only
 * where both match. The constructor picks their offsets and, on x86, the AVX2 or SSE2 scan; Find
 * settles empty and too short input before calling it. Each vector scan hands its tail to the next
 * narrower one, so starts are tested in ascending order and the first match wins.
 */
#include "LiteralFinder.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SORVALE_X86 1
#endif

namespace sorvale {

namespace {

// Rough frequency rank of a byte in item data (tab-separated "field=value" text):
// the higher, the more common. Used to pick the two rarest bytes of a literal.
int Commonness(unsigned char c) {
    static constexpr std::string_view kByFrequency = " \t\r\n=_e0tainorsl1[]dcmpuy2hb3gkfw4v5x6z7q8j9";
    const auto at = kByFrequency.find(static_cast<char>(c));
    // A byte missing from the table, such as a capital letter, ranks 0, rarer than the last one
    // listed, '9', with 1.
    return at == std::string_view::npos ? 0 : static_cast<int>(kByFrequency.size() - at);
}

} // namespace

const char* ScanScalar(const LiteralFinder& f, const char* p, const char* end) {
    const std::size_t n = f.needle_.size();
    const char a = f.needle_[f.first_];
    const char b = f.needle_[f.second_];
    for (const char* last = end - n; p <= last; ++p) {
        if (p[f.first_] == a && p[f.second_] == b && std::memcmp(p, f.needle_.data(), n) == 0)
            return p;
    }
    return nullptr;
}

#ifdef SORVALE_X86
// Both vector scans test 16 or 32 candidate starts at once; the scalar scan finishes the
// last few starts that a whole vector would read past.

__attribute__((target("sse2"))) const char* ScanSse2(const LiteralFinder& f, const char* p,
                                                      const char* end) {
    const std::size_t n = f.needle_.size();
    const __m128i a = _mm_set1_epi8(f.needle_[f.first_]);
    const __m128i b = _mm_set1_epi8(f.needle_[f.second_]);
    // The 16th start needs n + 15 bytes: 19 for a literal of 4. A step leaves at least n - 1, so p
    // ends at most one past the last possible start.
    for (; static_cast<std::size_t>(end - p) >= n + 15; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + f.first_));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + f.second_));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(y, b))));
        // The lowest bit is the earliest start: mask 0b10100 tries p + 2, then p + 4.
        while (mask != 0) {
            const char* candidate = p + __builtin_ctz(mask);
            if (std::memcmp(candidate, f.needle_.data(), n) == 0)
                return candidate;
            mask &= mask - 1;
        }
    }
    return ScanScalar(f, p, end);
}

__attribute__((target("avx2"))) const char* ScanAvx2(const LiteralFinder& f, const char* p,
                                                      const char* end) {
    const std::size_t n = f.needle_.size();
    const __m256i a = _mm256_set1_epi8(f.needle_[f.first_]);
    const __m256i b = _mm256_set1_epi8(f.needle_[f.second_]);
    for (; static_cast<std::size_t>(end - p) >= n + 31; p += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + f.first_));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + f.second_));
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(x, a), _mm256_cmpeq_epi8(y, b))));
        while (mask != 0) {
            const char* candidate = p + __builtin_ctz(mask);
            if (std::memcmp(candidate, f.needle_.data(), n) == 0)
                return candidate;
            mask &= mask - 1;
        }
    }
    // Fewer than n + 31 bytes are left here, so the SSE2 loop runs at most once before the scalar
    // scan.
    return ScanSse2(f, p, end);
}
#endif

LiteralFinder::LiteralFinder(std::string_view needle) : needle_(needle), scan_(&ScanScalar) {
    // The rarest byte first, then the rarest one at another offset.
    for (std::size_t i = 1; i < needle_.size(); ++i) {
        if (Commonness(needle_[i]) < Commonness(needle_[first_]))
            first_ = i;
    }
    second_ = first_;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        // While second_ equals first_ nothing is chosen yet, so any other offset is taken. "name="
        // gives 'm' (rank 23), then 'n' (33); a one-byte literal keeps both offsets at 0.
        if (i != first_ && (second_ == first_ || Commonness(needle_[i]) < Commonness(needle_[second_])))
            second_ = i;
    }
#ifdef SORVALE_X86
    scan_ = __builtin_cpu_supports("avx2") ? &ScanAvx2 : &ScanSse2;
#endif
}

const char* LiteralFinder::Find(const char* begin, const char* end) const {
    if (needle_.empty())
        return begin;
    // The scans subtract the literal's length from end, so at least one whole literal must fit.
    if (begin >= end || static_cast<std::size_t>(end - begin) < needle_.size())
        return nullptr;
    return scan_(*this, begin, end);
}

} // namespace sorvale
