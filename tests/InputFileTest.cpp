// Reading item data from a real file, as each system does it.
#include "ItemList.h"
#include "TestSupport.h"

#ifdef _WIN32
#include "SystemInternals.h"
#endif

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace sorvale {
namespace {

using test::ModelList;
using test::ScratchFolder;
using test::WriteFile;

// Counts how often the file is read again, which it must be for a long name that is not
// held while its line is read.
class CountingFile final : public ByteSource {
public:
    explicit CountingFile(const char* path) : file_(path) {}
    std::size_t Read(char* dst, std::size_t capacity) override { return file_.Read(dst, capacity); }
    bool CanReadAgain() const override { return file_.CanReadAgain(); }
    void ReadAgain(std::uint64_t offset, char* dst, std::size_t size) override {
        ++readAgain;
        file_.ReadAgain(offset, dst, size);
    }
    int readAgain = 0;

private:
    InputFile file_;
};

// A name longer than the buffer, with its key after it, is read again from the file at the
// line's end; the reading that goes on after it is not disturbed (on Windows, reading at an
// offset moves the file's position, which is put back).
TEST(InputFile, ALongNameIsReadAgainFromTheFile) {
    ScratchFolder folder;
    const std::string name(5000, 'n');
    const std::string data = "[first] crystal_type=d\r\n[" + name + "] crystal_type=d\r\n" + "[" +
                             name + "x] crystal_type=c\r\n[last] crystal_type=d\r\n";
    WriteFile("long.txt", data);
    const std::string_view key = "crystal_type=d";
    CountingFile file("long.txt");
    EXPECT_EQ(CollectFromStream(file, std::span(&key, 1), {64}).lists.front().Text(),
              ModelList(data, key));
    EXPECT_EQ(file.readAgain, 1) << "the long name was held, or read again for no list";
    // And by ranges, on several threads, each reading at its own offsets.
    ScanOptions options(64);
    options.threads = 3;
    options.minRangeSize = 1;
    EXPECT_EQ(ReadItemLists(std::filesystem::path("long.txt"), std::span(&key, 1), {}, options)
                  .lists.front()
                  .Text(),
              ModelList(data, key));
}

// Reads at offsets, here and on other threads at once, leave the position Read reads from
// alone (on Windows each thread reads through a handle of its own, so that Windows does
// not make the threads take turns).
TEST(InputFile, ReadsAtOffsetsLeaveTheReadingPositionAlone) {
    ScratchFolder folder;
    std::string data;
    for (int i = 0; i < 100000; ++i)
        data += static_cast<char>('a' + i % 26);
    WriteFile("data.txt", data);
    InputFile file(std::filesystem::path("data.txt"));
    char head[10];
    ASSERT_EQ(file.Read(head, sizeof head), sizeof head);

    const auto readAt = [&](std::uint64_t offset) {
        std::string got(1000, '\0');
        file.ReadExactlyAt(offset, got.data(), got.size());
        return got;
    };
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = readAt(20000 * i + 7); });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], data.substr(20000 * i + 7, 1000)) << "thread " << i;
    EXPECT_EQ(readAt(50000), data.substr(50000, 1000));

    char next[10];
    ASSERT_EQ(file.Read(next, sizeof next), sizeof next);
    EXPECT_EQ(std::string(next, sizeof next), data.substr(10, 10));
}

#ifdef _WIN32
// Where the system gives no handle of their own to reads at an offset, they go through the
// one Read uses: its position is put back after each, so that the scan after a look at the
// file's start still reads it from its first byte.
TEST(InputFile, ReadsAtOffsetsThroughTheSharedHandleLeaveTheReadingPositionAlone) {
    ScratchFolder folder;
    std::string data = "[first]\tcrystal_type=d\r\n";
    while (data.size() < 20000)
        data += "[filler]\tcrystal_type=c\r\n";
    data += "[last]\tcrystal_type=d\r\n";
    WriteFile("items.txt", data);
    const std::string_view key = "crystal_type=d";
    hooks::noOwnReadHandles = true;
    const std::string list =
        ReadItemLists(std::filesystem::path("items.txt"), std::span(&key, 1)).lists.front().Text();
    InputFile file(std::filesystem::path("items.txt"));
    char head[10];
    const bool read = file.Read(head, sizeof head) == sizeof head;
    std::string at(100, '\0');
    file.ReadExactlyAt(5000, at.data(), at.size());
    char next[10];
    const bool readNext = file.Read(next, sizeof next) == sizeof next;
    hooks::noOwnReadHandles = false;
    EXPECT_EQ(list, ModelList(data, key));
    ASSERT_TRUE(read && readNext);
    EXPECT_EQ(at, data.substr(5000, 100));
    EXPECT_EQ(std::string(next, sizeof next), data.substr(10, 10));
}
#endif

} // namespace
} // namespace sorvale
