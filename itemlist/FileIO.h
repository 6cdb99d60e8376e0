// The one place where the operating system shows through: opening the item data file,
// reading it, replacing a list file, and memory for long lists. Everything else is the same code everywhere.
#pragma once

#include "ItemList.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace sorvale {

// An item data file opened for reading. Only regular files are accepted: a folder, a
// device or a FIFO is refused at once, without blocking. A file that ends before the size
// it had when opened (it was cut short while being read) is a failure.
class InputFile final : public ByteSource {
public:
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::size_t Read(char* dst, std::size_t capacity) override;

private:
    int fd_ = -1;
    std::uint64_t expected_ = 0; // size when opened
    std::uint64_t got_ = 0;
};

// Memory for the blocks of a list. Blocks of kLargeBlockSize or more are aligned so that
// the system may back them with huge pages. Throws std::bad_alloc.
inline constexpr std::size_t kLargeBlockSize = 2 * 1024 * 1024;
char* AllocateBlock(std::size_t size);
void FreeBlockMemory(char* bytes) noexcept;

} // namespace sorvale
