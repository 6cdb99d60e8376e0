// Bytes put aside on the disk: the long name of a line that may never join a list, from
// data that cannot be read again. SpillFile_posix.cpp and SpillFile_win.cpp hold the
// system's part.
#pragma once

#include "UniqueHandle.h"

#include <cstddef>
#include <cstdint>

namespace sorvale {

// A file without a name in the folder for temporary files ($TMPDIR, else /tmp; on Windows
// one that is deleted when closed), made at the first Append. Nothing is left of it when
// the program ends, however it ends. Failures throw ItemListError.
class SpillFile {
public:
    SpillFile() = default;
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Adds `size` bytes at the end.
    void Append(const char* bytes, std::size_t size);
    // Reads back the first `size` bytes (no more than were appended).
    void ReadBack(char* dst, std::size_t size);
    // Empties the file, giving its room back to the disk.
    void Clear();

private:
    void Open();

    UniqueFile file_; // none until the first Append
    std::uint64_t size_ = 0;
};

} // namespace sorvale
