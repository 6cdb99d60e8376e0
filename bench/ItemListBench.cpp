// Throughput of the engine on a generated file held in memory, so that only the search
// and the list building are measured, not the disk.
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

void Run(benchmark::State& state, std::vector<std::string_view> keys) {
    const std::string& data = Data();
    for (auto _ : state) {
        sorvale::test::MemorySource source(data);
        auto lists =
            sorvale::CollectFromStream(source, keys, {static_cast<std::size_t>(state.range(0))});
        benchmark::DoNotOptimize(lists);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void OneGrade(benchmark::State& state) {
    Run(state, {"crystal_type=d"});
}

void FiveGrades(benchmark::State& state) {
    Run(state,
        {"crystal_type=d", "crystal_type=c", "crystal_type=b", "crystal_type=a", "crystal_type=s"});
}

} // namespace

BENCHMARK(OneGrade)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(
    benchmark::kMillisecond);
BENCHMARK(FiveGrades)->Arg(256 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
