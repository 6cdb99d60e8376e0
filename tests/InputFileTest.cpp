// Reading item data from a real file, as each system does it.
#include "ItemList.h"
#include "TestSupport.h"

#include "ParallelScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace sorvale {
namespace {

using test::ModelList;
using test::ScratchFolder;
using test::WriteFile;

// Counts how often the file is read again, behind the furthest byte read so far, which it
// must be for a long name that is not held while its line is read.
class CountingFile final : public RandomAccessSource {
public:
    explicit CountingFile(const char* path) : file_(path) {}
    std::uint64_t Size() const override { return file_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) override {
        const std::size_t got = file_.ReadAt(offset, dst, capacity);
        if (offset < furthest_)
            ++readAgain;
        furthest_ = std::max(furthest_, offset + got);
        return got;
    }
    int readAgain = 0;

private:
    InputFile file_;
    std::uint64_t furthest_ = 0;
};

// A name longer than the buffer, with its key after it, is read again from the file at the
// line's end; the reading that goes on after it is not disturbed.
TEST(InputFile, ALongNameIsReadAgainFromTheFile) {
    ScratchFolder folder;
    const std::string name(5000, 'n');
    const std::string data = "[first] crystal_type=d\r\n[" + name + "] crystal_type=d\r\n" + "[" +
                             name + "x] crystal_type=c\r\n[last] crystal_type=d\r\n";
    WriteFile("long.txt", data);
    const std::string_view key = "crystal_type=d";
    CountingFile file("long.txt");
    EXPECT_EQ(CollectInRanges(file, std::span(&key, 1), {64}).Lists.front().Text(),
              ModelList(data, key));
    EXPECT_EQ(file.readAgain, 1) << "the long name was held, or read again for no list";
    // And by ranges, on several threads, each reading at its own offsets.
    ScanOptions options(64);
    options.Threads = 3;
    options.MinRangeSize = 1;
    EXPECT_EQ(ReadItemLists(std::filesystem::path("long.txt"), std::span(&key, 1), {}, options)
                  .Lists.front()
                  .Text(),
              ModelList(data, key));
}

// Reads at offsets, here and on other threads at once, give the bytes there, whatever was
// read before (on Windows the thread that opened the file reads through the handle it
// opened, and each other thread through a handle of its own, so that Windows does not make
// the threads take turns).
TEST(InputFile, ReadsAtOffsetsOnSeveralThreadsAtOnceGiveTheirBytes) {
    ScratchFolder folder;
    std::string data;
    for (int i = 0; i < 100000; ++i)
        data += static_cast<char>('a' + i % 26);
    WriteFile("data.txt", data);
    InputFile file(std::filesystem::path("data.txt"));
    const auto readAt = [&](std::uint64_t offset) {
        std::string got(1000, '\0');
        file.ReadExactlyAt(offset, got.data(), got.size());
        return got;
    };
    EXPECT_EQ(readAt(10), data.substr(10, 1000));

    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = readAt(20000 * i + 7); });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], data.substr(20000 * i + 7, 1000)) << "thread " << i;
    EXPECT_EQ(readAt(50000), data.substr(50000, 1000));
    EXPECT_EQ(readAt(0), data.substr(0, 1000));
}

// A whole file comes out the same whether it is read by one thread (through the handle
// it was opened with, on Windows) or in ranges by several.
TEST(InputFile, OneThreadAndSeveralReadTheSameList) {
    ScratchFolder folder;
    std::string data = "[first]\tcrystal_type=d\r\n";
    while (data.size() < 20000)
        data += "[filler]\tcrystal_type=c\r\n";
    data += "[last]\tcrystal_type=d\r\n";
    WriteFile("items.txt", data);
    const std::string_view key = "crystal_type=d";
    for (const unsigned threads : {1u, 4u}) {
        ScanOptions options(512);
        options.Threads = threads;
        options.MinRangeSize = 1;
        EXPECT_EQ(ReadItemLists(std::filesystem::path("items.txt"), std::span(&key, 1), {}, options)
                      .Lists.front()
                      .Text(),
                  ModelList(data, key))
            << threads << " threads";
    }
}

} // namespace
} // namespace sorvale
