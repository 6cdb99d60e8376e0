// Differential fuzzing of the engine: random bytes and grade choices go through the real
// scan, with small blocks and every inner loop, read as 8-bit text or as UTF-16 of either
// byte order, and each list must equal the one the plain line-by-line model makes. Any
// difference aborts.
//
// Input: byte 0 picks the block size and the encoding, byte 1 the inner loop and keys, the
// rest is the data.
#include "ItemList.h"
#include "ParallelScan.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t block = 1 + bytes[0] % 97;
    const std::uint8_t choice = bytes[1];
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 2, size - 2);

    constexpr sorvale::ScanKernel kernels[] = {
        sorvale::ScanKernel::Fastest, sorvale::ScanKernel::Sse2, sorvale::ScanKernel::Plain};
    const sorvale::ScanKernel kernel = kernels[choice % 3];
    constexpr sorvale::TextEncoding encodings[] = {sorvale::TextEncoding::EightBit,
                                                   sorvale::TextEncoding::Utf16Le,
                                                   sorvale::TextEncoding::Utf16Be};
    sorvale::ScanOptions options(block, kernel);
    options.Encoding = encodings[bytes[0] / 97];

    // Either a set of grades from the table, or short keys cut from the data itself.
    std::vector<std::string> keys;
    if (choice & 0x80) {
        // A key holds no line break: those bytes stand for others in the keys.
        for (std::size_t i = 0; i < 3 && i * 4 < data.size(); ++i) {
            std::string key(data.substr(i * 4, 1 + (choice >> (2 * i)) % 4));
            std::replace(key.begin(), key.end(), '\n', 'k');
            std::replace(key.begin(), key.end(), '\r', 'y');
            keys.push_back(std::move(key));
        }
    } else {
        for (std::size_t i = 0; i < sorvale::GradeTable.size(); ++i) {
            if ((choice >> 2) & (1u << (i % 5)) || i == 1)
                keys.push_back(sorvale::GradeTable[i].Key);
        }
    }
    std::vector<std::string_view> views(keys.begin(), keys.end());

    // Now and then the data is cut into ranges, at places the input picks.
    std::vector<sorvale::NameList> lists;
    if ((choice & 0x20) != 0 && !data.empty()) {
        std::vector<std::uint64_t> cuts;
        for (std::size_t i = 0; i < 1 + choice % 5; ++i)
            cuts.push_back((bytes[0] * 131u + i * 977u) % (data.size() + 1));
        std::sort(cuts.begin(), cuts.end());
        sorvale::test::MemorySource ranges(data, 1 + (bytes[0] >> 4) * 7);
        lists = sorvale::CollectInRanges(ranges, views, options, cuts).Lists;
    } else {
        sorvale::test::MemorySource source(data, 1 + (bytes[0] >> 4) * 7, (choice & 0x40) != 0);
        lists = sorvale::CollectFromStream(source, views, options).Lists;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const bool wide = options.Encoding != sorvale::TextEncoding::EightBit;
        const std::string expected =
            wide ? sorvale::test::WideModelList(data, keys[i], options.Encoding)
                 : sorvale::test::ModelList(data, keys[i]);
        const std::string got = lists[i].Text();
        // Each entry of 8-bit text ends with the one LF byte in it.
        const auto entries =
            static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n'));
        if (got != expected || (!wide && lists[i].Count() != entries)) {
            std::fprintf(stderr, "list of key %zu differs: block %zu, kernel %d, encoding %d\n", i,
                         block, static_cast<int>(kernel), static_cast<int>(options.Encoding));
            std::abort();
        }
    }
    return 0;
}
