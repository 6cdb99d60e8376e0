// The one place where the operating system shows through: opening the item data file,
// reading it, and replacing a list file. Everything else is the same code everywhere.
#pragma once

#include "ItemList.h"

#include <filesystem>
#include <string_view>

namespace sorvale {

// An item data file opened for reading. Only regular files are accepted: a folder, a
// device or a FIFO is refused at once, without blocking.
class InputFile final : public ByteSource {
public:
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::size_t Read(char* dst, std::size_t capacity) override;

private:
    int fd_ = -1;
};

} // namespace sorvale
