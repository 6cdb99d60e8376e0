// What the scan must make of item data, shared by the tests of the scan and of the scan in
// ranges: a table of small cases, random data, and item data in memory as the tests feed it.
#pragma once

#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sorvale::test {

using namespace std::string_literals;

// A read the engine must never make fails the test, and the test goes on.
inline void FailOnMisuse(const char* what) {
    ADD_FAILURE() << what;
}

// Item data in memory as the tests feed it to the engine, whole or in ranges.
class StringSource : public MemorySource {
public:
    explicit StringSource(std::string_view data, std::size_t chunk = SIZE_MAX,
                          bool rereadable = true)
        : MemorySource(data, chunk, rereadable, FailOnMisuse) {}
};

struct ExtractionCase {
    const char* What;
    std::string Data;
    std::string List; // of crystal_type=d
};

inline void PrintTo(const ExtractionCase& c, std::ostream* os) {
    *os << c.What;
}

inline std::string CaseName(const testing::TestParamInfo<ExtractionCase>& info) {
    std::string name;
    for (const char c : std::string_view(info.param.What))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

inline const std::vector<ExtractionCase> kExtractionCases = {
    ExtractionCase{"three matches come out last first",
                   "a\t[first]\tcrystal_type=d\r\nb\t[second]\tcrystal_type=d\r\n"
                   "c\t[third]\tcrystal_type=d\r\n",
                   "third\r\nsecond\r\nfirst\r\n"},
    ExtractionCase{"no match gives an empty list", "x\t[sword]\tcrystal_type=c\r\n", ""},
    ExtractionCase{"empty file", "", ""},
    ExtractionCase{"empty brackets give an empty entry",
                   "[a] crystal_type=d\r\n[] crystal_type=d\r\n[b] crystal_type=d\r\n",
                   "b\r\n\r\na\r\n"},
    ExtractionCase{"spaces are kept", "[  long  sword ] crystal_type=d\r\n", "  long  sword \r\n"},
    ExtractionCase{"the first bracketed part only", "[one]\t[two]\tcrystal_type=d\r\n", "one\r\n"},
    ExtractionCase{"a second [ before the ] stays in the name", "[a[b]c] crystal_type=d\n",
                   "a[b\r\n"},
    ExtractionCase{"key after or before the name",
                   "crystal_type=d [after]\n[before] crystal_type=d\n", "before\r\nafter\r\n"},
    ExtractionCase{"the key's letter case counts", "[up] CRYSTAL_TYPE=D\n[mixed] Crystal_type=d\n",
                   ""},
    ExtractionCase{"key without [ or [ without key is skipped",
                   "crystal_type=d no bracket\r\n[no key] crystal_type=c\r\n", ""},
    ExtractionCase{"the key is a plain substring", "[x] crystal_type=dragon\r\n", "x\r\n"},
    ExtractionCase{"duplicates are all listed", "[x] crystal_type=d\n[x] crystal_type=d\n",
                   "x\r\nx\r\n"},
    ExtractionCase{"the last line counts without terminator",
                   "[a] crystal_type=d\r\n[b] crystal_type=d", "b\r\na\r\n"},
    ExtractionCase{"LF-only lines", "[a] crystal_type=d\n[b] crystal_type=c\n[c] crystal_type=d\n",
                   "c\r\na\r\n"},
    ExtractionCase{"key and bracket on different lines do not match",
                   "crystal_type=d\r\n[name]\r\n", ""},
    ExtractionCase{"a [ without ] runs to the end of its line, not past it",
                   "crystal_type=d [open\r\n[next] x\r\n", "open\r\n"},
    ExtractionCase{"an open name at the end of the data", "crystal_type=d [open", "open\r\n"},
    ExtractionCase{"an open [ just before CR LF gives an empty name", "crystal_type=d [\r\n",
                   "\r\n"},
    ExtractionCase{"a lone CR is an ordinary byte", "[a\rb] crystal_type=d\r\r\n[c\r", "a\rb\r\n"},
    ExtractionCase{"a CR at the very end is part of the last line", "crystal_type=d [x\r",
                   "x\r\r\n"},
    ExtractionCase{"Ctrl-Z is an ordinary byte",
                   "[a\x1a] crystal_type=d\r\n\x1a\r\n[b] crystal_type=d\r\n", "b\r\na\x1a\r\n"},
    ExtractionCase{"NUL and 8-bit bytes are kept",
                   "[\xe9p\xe9"
                   "e\0x] crystal_type=d\r\n"s,
                   "\xe9p\xe9"
                   "e\0x\r\n"s},
    ExtractionCase{"16-bit text read as 8-bit holds no 8-bit key",
                   "\xff\xfe[\0a\0]\0 \0c\0r\0y\0s\0t\0a\0l\0_\0t\0y\0p\0e\0=\0d\0\r\0\n\0"s, ""},
    ExtractionCase{"the key twice on a line lists it once", "[x] crystal_type=d crystal_type=d\r\n",
                   "x\r\n"},
};

// Random data from `alphabet`, shorter than `size`, with now and then (when `longRun` is
// not 0) a run of up to `longRun` bytes and a "[" put in, for lines longer than a block.
inline std::string RandomData(std::mt19937& random, std::string_view alphabet, std::size_t size,
                              std::size_t longRun) {
    std::string data(random() % size, '\0');
    for (auto& c : data)
        c = alphabet[random() % alphabet.size()];
    if (longRun > 0)
        data.insert(random() % (data.size() + 1),
                    std::string(random() % longRun, 'e') + "[" + std::string(random() % 100, 'y'));
    return data;
}

// Random UTF-16 in `encoding` (LE or BE), shorter than `size` units: units from a small
// alphabet rich in those that matter and in those that hold their bytes (a unit of LF and
// "[", lone surrogates, a byte order mark), now and then with a byte order mark first and
// a unit cut short at the end.
inline std::string RandomUtf16(std::mt19937& random, TextEncoding encoding, std::size_t size) {
    constexpr char16_t kUnits[] = {u'k',   u'k',   u'e',   u'e',   u'y',   u'y',   u'[',   u'[',
                                   u']',   u']',   u'\r',  u'\r',  u'\n',  u'\n',  u'a',   u' ',
                                   0x0A0A, 0x5B00, 0x6B00, 0x0D0A, 0xD800, 0xDC00, 0xFEFF, 0xFFFE};
    const bool bigEndian = encoding == TextEncoding::Utf16Be;
    std::string data;
    const auto put = [&](char16_t unit) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        data += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    if (random() % 3 == 0)
        put(0xFEFF);
    for (std::size_t n = random() % size; n > 0; --n)
        put(kUnits[random() % std::size(kUnits)]);
    if (random() % 4 == 0)
        data += static_cast<char>(random());
    return data;
}

} // namespace sorvale::test
