// Wide text in the scan's form: the conversion of code units to bytes and back.
#include "UnitText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace sorvale {

namespace {

constexpr std::size_t kRawBlock = 256 * 1024;
// The lead byte of a unit of more than 26 bits (six continuation bytes follow), and of a
// byte of a unit cut short (two follow).
constexpr unsigned char kLongLead = 0xFC;
constexpr unsigned char kLoneByteLead = 0xFE;

bool BigEndian(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Be || encoding == TextEncoding::Utf32Be;
}

// Built byte by byte, so p needs no alignment and the host's byte order does not matter: bytes 20
// AC give 0x20AC big-endian, 0xAC20 little-endian.
std::uint32_t UnitAt(const char* p, std::size_t width, bool bigEndian) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    if (width == 2)
        return bigEndian ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]);
    return bigEndian ? (std::uint32_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3])
                     : (std::uint32_t{b[3]} << 24 | b[2] << 16 | b[1] << 8 | b[0]);
}

// Writes the low 6 * count bits of value, highest first; any bits above them are dropped, as the
// lead byte holds them.
char* Continue(char* out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        *out++ = static_cast<char>(0x80 | ((value >> (6 * i)) & 0x3F));
    return out;
}

// Extends UTF-8's pattern to 32 bits. Each unit is taken alone, surrogate halves included: 0xD83D
// becomes ED A0 BD, so unpaired halves come back unchanged from AppendEncoded.
char* PutUnit(char* out, std::uint32_t u) {
    if (u < 0x80) {
        *out++ = static_cast<char>(u);
        return out;
    }
    if (u < 0x800) {
        *out++ = static_cast<char>(0xC0 | (u >> 6));
        return Continue(out, u, 1);
    }
    if (u < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (u >> 12));
        return Continue(out, u, 2);
    }
    if (u < 0x200000) {
        *out++ = static_cast<char>(0xF0 | (u >> 18));
        return Continue(out, u, 3);
    }
    if (u < 0x4000000) {
        *out++ = static_cast<char>(0xF8 | (u >> 24));
        return Continue(out, u, 4);
    }
    *out++ = static_cast<char>(kLongLead);
    return Continue(out, u, 6); // the top continuation byte holds the top 2 bits
}

// The lead differs from every one PutUnit writes, so AppendEncoded can tell a stray byte from a
// unit. 0xE9 becomes FE 83 A9.
char* PutLoneByte(char* out, unsigned char byte) {
    *out++ = static_cast<char>(kLoneByteLead);
    return Continue(out, byte, 2);
}

void AppendUnit(std::uint32_t u, std::size_t width, bool bigEndian, std::string& out) {
    char bytes[4];
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        bytes[i] = static_cast<char>((u >> shift) & 0xFF);
    }
    out.append(bytes, width);
}

} // namespace

std::string UnitKey(std::string_view key) {
    // A byte's unit takes one byte of the scan's form below 0x80, and two from there on:
    // written straight into the string, which is then cut to what they took.
    std::string units(2 * key.size(), '\0');
    char* end = units.data();
    for (const char c : key)
        end = PutUnit(end, static_cast<unsigned char>(c));
    units.resize(static_cast<std::size_t>(end - units.data()));
    return units;
}

// Reverses PutUnit and PutLoneByte: the lead gives the top bits and the number of continuation
// bytes, each of which adds six bits. E2 82 AC gives 2, then 0x82, then 0x20AC.
void AppendEncoded(std::string_view text, TextEncoding encoding, std::string& out) {
    const std::size_t width = UnitWidth(encoding);
    const bool bigEndian = BigEndian(encoding);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        int more = 0;
        std::uint32_t u = 0;
        if (lead < 0x80) {
            u = lead;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            u = lead & 0x1F, more = 1;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            u = lead & 0x0F, more = 2;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            u = lead & 0x07, more = 3;
        } else if (lead >= 0xF8 && lead < 0xFC) {
            u = lead & 0x03, more = 4;
        } else if (lead == kLongLead || lead == kLoneByteLead) {
            more = lead == kLongLead ? 6 : 2;
        } else {
            continue; // never made by UnitSource
        }
        for (; more > 0 && p < end; --more)
            u = u << 6 | (*p++ & 0x3F);
        // A lone byte goes out as one byte, not as a full unit, so data that was cut short keeps
        // its length.
        if (lead == kLoneByteLead)
            out.push_back(static_cast<char>(u));
        else
            AppendUnit(u, width, bigEndian, out);
    }
}

// Only data read from its start can open with a mark; elsewhere the check counts as done, and the
// same bytes are kept as text.
UnitSource::UnitSource(ByteSource& raw, TextEncoding encoding, bool atStart)
    : raw_(raw), encoding_(encoding), width_(UnitWidth(encoding)),
      bytes_(std::make_unique<char[]>(kRawBlock)), markChecked_(!atStart) {}

bool UnitSource::Refill() {
    rawAt_ += begin_;
    const std::size_t held = end_ - begin_;
    std::memmove(bytes_.get(), bytes_.get() + begin_, held);
    begin_ = 0;
    end_ = held;
    const std::size_t got = raw_.Read(bytes_.get() + end_, kRawBlock - end_);
    end_ += got;
    return got != 0;
}

// Goes on only while a whole unit and room for the longest form remain, so PutUnit cannot run past
// outEnd. A partial unit stays between begin_ and end_ for the next Refill.
char* UnitSource::Convert(char* out, char* outEnd) {
    const char* p = bytes_.get() + begin_;
    const char* end = bytes_.get() + end_;
    const bool bigEndian = BigEndian(encoding_);
    while (static_cast<std::size_t>(end - p) >= width_ &&
           static_cast<std::size_t>(outEnd - out) >= kLongestUnitBytes) {
#ifdef __SSE2__
        // UTF-16 that is ASCII, 16 units at a time: their low bytes.
        if (width_ == 2 && end - p >= 32 && outEnd - out >= 16) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            if (bigEndian) {
                a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
                b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
            }
            // The mask 0xFF80 covers every bit an ASCII unit leaves clear; with a and b joined by
            // OR, one compare tests all 16 units. Values below 0x80 also pass the packing without
            // saturating.
            const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(-0x80));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
                p += 32;
                out += 16;
                continue;
            }
            // Some are not: these 16 one by one.
            for (int i = 0; i < 16 && static_cast<std::size_t>(outEnd - out) >= kLongestUnitBytes;
                 ++i, p += 2)
                out = PutUnit(out, UnitAt(p, 2, bigEndian));
            continue;
        }
#endif
        out = PutUnit(out, UnitAt(p, width_, bigEndian));
        p += width_;
    }
    begin_ = static_cast<std::size_t>(p - bytes_.get());
    return out;
}

std::size_t UnitSource::Read(char* dst, std::size_t capacity) {
    if (pendingAt_ < pending_.size()) {
        const std::size_t n = std::min(capacity, pending_.size() - pendingAt_);
        std::memcpy(dst, pending_.data() + pendingAt_, n);
        pendingAt_ += n;
        handed_ += n;
        return n;
    }
    // At least one whole unit, or the end of the data.
    while (!ended_ && (end_ - begin_ < width_ || !markChecked_)) {
        if (end_ - begin_ < width_ && !Refill()) {
            ended_ = true;
            break;
        }
        if (!markChecked_ && end_ - begin_ >= width_) {
            if (std::string_view(bytes_.get() + begin_, width_) == ByteOrderMark(encoding_))
                begin_ += width_;
            markChecked_ = true;
        }
    }
    // Nothing is pending here: what is handed on next starts where the raw data does.
    if (raw_.CanReadAgain() && (starts_.empty() || starts_.back().first != handed_))
        starts_.emplace_back(handed_, rawAt_ + begin_);
    if (end_ - begin_ < width_) {
        if (begin_ == end_)
            return 0;
        // A unit cut short by the end of the data: its bytes as they stand.
        pending_.clear();
        pendingAt_ = 0;
        for (; begin_ < end_; ++begin_) {
            char bytes[kLongestUnitBytes];
            pending_.append(bytes, PutLoneByte(bytes, static_cast<unsigned char>(bytes_[begin_])));
        }
        return Read(dst, capacity);
    }
    if (capacity >= kLongestUnitBytes) {
        const auto n = static_cast<std::size_t>(Convert(dst, dst + capacity) - dst);
        handed_ += n;
        return n;
    }
    // Too little room for a unit that may be long: one unit, handed on in parts.
    char unit[kLongestUnitBytes];
    pending_.assign(unit, Convert(unit, unit + kLongestUnitBytes));
    pendingAt_ = 0;
    return Read(dst, capacity);
}

} // namespace sorvale

namespace sorvale {

void UnitSource::ReadAgain(std::uint64_t offset, char* dst, std::size_t size) {
    // The last place before `offset` where both were at a unit's start; from there the raw
    // data is converted again, up to `offset` and on for `size` bytes.
    auto start = std::upper_bound(starts_.begin(), starts_.end(), std::pair{offset, UINT64_MAX});
    if (start == starts_.begin())
        return ByteSource::ReadAgain(offset, dst, size);
    --start;
    std::uint64_t handed = start->first;
    std::uint64_t raw = start->second;
    const std::uint64_t rawEnd = rawAt_ + end_; // what has been read so far
    const bool bigEndian = BigEndian(encoding_);
    std::string block;
    std::size_t at = 0; // in block
    char out[kLongestUnitBytes];
    while (size > 0) {
        if (at == block.size()) {
            const auto want = static_cast<std::size_t>(
                std::min<std::uint64_t>(64 * 1024 / width_ * width_, rawEnd - raw));
            if (want == 0)
                return ByteSource::ReadAgain(offset, dst, size);
            block.resize(want);
            raw_.ReadAgain(raw, block.data(), want);
            at = 0;
        }
        // One unit, or a byte of one cut short at the end of the data.
        std::size_t used = width_;
        char* end = out;
        if (block.size() - at >= width_) {
            end = PutUnit(out, UnitAt(block.data() + at, width_, bigEndian));
        } else {
            used = 1;
            end = PutLoneByte(out, static_cast<unsigned char>(block[at]));
        }
        raw += used;
        at += used;
        for (const char* p = out; p < end && size > 0; ++p, ++handed) {
            if (handed >= offset) {
                *dst++ = *p;
                --size;
            }
        }
    }
}

} // namespace sorvale
