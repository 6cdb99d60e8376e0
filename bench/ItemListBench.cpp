// Throughput of the engine on a generated file held in memory, so that only the search
// and the list building are measured, not the disk: as 8-bit text, and the same text as
// UTF-16 (with its byte order mark, as Windows saves "Unicode"). Each prints its time per
// byte read ("per_byte"), to compare the two.
#include "ItemList.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const std::string& Data() {
    static const std::string data = [] {
        std::string text;
        FILE* in = popen(SORVALE_MAKE_ITEMDATA " 64M 7", "r");
        char block[1 << 16];
        for (std::size_t n; in != nullptr && (n = std::fread(block, 1, sizeof block, in)) > 0;)
            text.append(block, n);
        if (in != nullptr)
            pclose(in);
        return text;
    }();
    return data;
}

const std::string& Utf16Data() {
    static const std::string data = [] {
        std::string text = "\xff\xfe";
        text.reserve(2 + 2 * Data().size());
        for (const char c : Data()) {
            text += c;
            text += '\0';
        }
        return text;
    }();
    return data;
}

void Run(benchmark::State& state, const std::string& data, std::vector<std::string_view> keys) {
    sorvale::ScanOptions options(static_cast<std::size_t>(state.range(0)));
    options.Encoding = sorvale::TextEncodingOf(std::string_view(data).substr(0, 4096));
    for (auto _ : state) {
        sorvale::test::MemorySource source(data);
        auto lists = sorvale::CollectFromStream(source, keys, options);
        benchmark::DoNotOptimize(lists);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["per_byte"] = benchmark::Counter(static_cast<double>(data.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

const std::vector<std::string_view> kOne = {"crystal_type=d"};
const std::vector<std::string_view> kFive = {"crystal_type=d", "crystal_type=c", "crystal_type=b",
                                             "crystal_type=a", "crystal_type=s"};

void OneGrade(benchmark::State& state) {
    Run(state, Data(), kOne);
}

void FiveGrades(benchmark::State& state) {
    Run(state, Data(), kFive);
}

void OneGradeUtf16(benchmark::State& state) {
    Run(state, Utf16Data(), kOne);
}

void FiveGradesUtf16(benchmark::State& state) {
    Run(state, Utf16Data(), kFive);
}

} // namespace

BENCHMARK(OneGrade)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(
    benchmark::kMillisecond);
BENCHMARK(FiveGrades)->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(OneGradeUtf16)->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(FiveGradesUtf16)->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
