// The innermost loop's view of the data: 32 bytes at a time, which of them are line feeds
// and at which of them a literal may start (two of its bytes, at their distance apart,
// are where they should be). One kernel per instruction set, chosen at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SORVALE_X86 1
#endif

namespace sorvale {

// Two bytes of a literal that the kernels look for: the last one, and the rarest of the
// others. Item data keys share long prefixes ("crystal_type=") and differ at the end, so
// the last byte tells them apart where a rare byte of the shared part hits on every line.
struct BytePair {
    std::size_t First = 0; // offsets into the literal
    std::size_t Second = 0;
    char A = 0; // the bytes at those offsets
    char B = 0;

    static BytePair For(std::string_view literal) {
        // Rough order of bytes in item data (tab-separated "field=value" text), most
        // common first; any byte not listed counts as rare.
        constexpr std::string_view kByFrequency = " \t\r\n=_e0tainorsl1[]dcmpuy2hb3gkfw4v5x6z7q8j9";
        const auto commonness = [&](char c) {
            const auto at = kByFrequency.find(c);
            return at == std::string_view::npos ? 0 : static_cast<int>(kByFrequency.size() - at);
        };
        BytePair pair;
        if (literal.empty())
            return pair;
        pair.Second = literal.size() - 1;
        for (std::size_t i = 1; i < pair.Second; ++i) {
            if (commonness(literal[i]) < commonness(literal[pair.First]))
                pair.First = i;
        }
        pair.A = literal[pair.First];
        pair.B = literal[pair.Second];
        return pair;
    }
};

inline constexpr std::size_t kKernelWidth = 32;

struct KernelMasks {
    std::uint32_t LineFeeds;
    std::uint32_t Candidates;
};

// A 32-byte block that holds a candidate, and where in it they are.
struct CandidateBlock {
    const char* Block;
    std::uint32_t Candidates;
};

// Plain C++: the reference, and the kernel where no vector unit is known.
struct ScalarKernel {
    static KernelMasks At(const char* p, const BytePair& pair) {
        KernelMasks masks{0, 0};
        for (std::size_t i = 0; i < kKernelWidth; ++i) {
            masks.LineFeeds |= static_cast<std::uint32_t>(p[i] == '\n') << i;
            masks.Candidates |= static_cast<std::uint32_t>(p[i + pair.First] == pair.A &&
                                                           p[i + pair.Second] == pair.B)
                                << i;
        }
        return masks;
    }
    static std::uint32_t Candidates(const char* p, const BytePair& pair) {
        std::uint32_t candidates = 0;
        for (std::size_t i = 0; i < kKernelWidth; ++i)
            candidates |= static_cast<std::uint32_t>(p[i + pair.First] == pair.A &&
                                                     p[i + pair.Second] == pair.B)
                          << i;
        return candidates;
    }
};

#ifdef SORVALE_X86
struct Sse2Kernel {
    __attribute__((target("sse2"))) static KernelMasks At(const char* p, const BytePair& pair) {
        KernelMasks masks{0, 0};
        for (int half = 0; half < 2; ++half) {
            const char* q = p + 16 * half;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const __m128i atA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + pair.First));
            const __m128i atB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + pair.Second));
            const __m128i feeds = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
            const __m128i candidates = _mm_and_si128(_mm_cmpeq_epi8(atA, _mm_set1_epi8(pair.A)),
                                                     _mm_cmpeq_epi8(atB, _mm_set1_epi8(pair.B)));
            masks.LineFeeds |= static_cast<std::uint32_t>(_mm_movemask_epi8(feeds)) << (16 * half);
            masks.Candidates |= static_cast<std::uint32_t>(_mm_movemask_epi8(candidates))
                                << (16 * half);
        }
        return masks;
    }
    __attribute__((target("sse2"))) static std::uint32_t Candidates(const char* p,
                                                                    const BytePair& pair) {
        std::uint32_t candidates = 0;
        for (int half = 0; half < 2; ++half) {
            const char* q = p + 16 * half;
            const __m128i atA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + pair.First));
            const __m128i atB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + pair.Second));
            candidates |= static_cast<std::uint32_t>(_mm_movemask_epi8(
                              _mm_and_si128(_mm_cmpeq_epi8(atA, _mm_set1_epi8(pair.A)),
                                            _mm_cmpeq_epi8(atB, _mm_set1_epi8(pair.B)))))
                          << (16 * half);
        }
        return candidates;
    }
};

struct Avx2Kernel {
    __attribute__((target("avx2"))) static KernelMasks At(const char* p, const BytePair& pair) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i atA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pair.First));
        const __m256i atB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pair.Second));
        const __m256i feeds = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'));
        const __m256i candidates =
            _mm256_and_si256(_mm256_cmpeq_epi8(atA, _mm256_set1_epi8(pair.A)),
                             _mm256_cmpeq_epi8(atB, _mm256_set1_epi8(pair.B)));
        return {static_cast<std::uint32_t>(_mm256_movemask_epi8(feeds)),
                static_cast<std::uint32_t>(_mm256_movemask_epi8(candidates))};
    }
    __attribute__((target("avx2"))) static std::uint32_t Candidates(const char* p,
                                                                    const BytePair& pair) {
        const __m256i atA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pair.First));
        const __m256i atB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pair.Second));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(atA, _mm256_set1_epi8(pair.A)),
                             _mm256_cmpeq_epi8(atB, _mm256_set1_epi8(pair.B)))));
    }
};
#endif

// The search for one literal, written once over a kernel's blocks: the first block at p,
// p + 32, ... (up to one that starts at `last`) that holds a candidate. When none does,
// `block` is the first block not searched and `candidates` 0. `pair` is taken by value so
// that its bytes stay in registers for the whole loop.
template <class Kernel>
inline CandidateBlock FindCandidates(const char* p, const char* last, const BytePair pair) {
    // Two blocks a step: one test says "none here" for 64 bytes.
    for (; p + kKernelWidth <= last; p += 2 * kKernelWidth) {
        const std::uint32_t first = Kernel::Candidates(p, pair);
        const std::uint32_t second = Kernel::Candidates(p + kKernelWidth, pair);
        if ((first | second) == 0)
            continue;
        return first != 0 ? CandidateBlock{p, first} : CandidateBlock{p + kKernelWidth, second};
    }
    if (p <= last) {
        if (const std::uint32_t c = Kernel::Candidates(p, pair))
            return {p, c};
        p += kKernelWidth;
    }
    return {p, 0};
}

} // namespace sorvale
