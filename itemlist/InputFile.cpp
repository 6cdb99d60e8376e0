#include "InputFile.h"

#include "Errors.h"

namespace sorvale {

std::size_t InputFile::Read(char* dst, std::size_t capacity) {
    const std::size_t got = ReadNext(dst, capacity);
    got_ += got;
    // An end before the size the file had when opened: it was cut short meanwhile, and a
    // list made from part of it would be wrong.
    if (got == 0 && got_ < expected_)
        ThrowChangedWhileRead();
    return got;
}

std::string ReadHead(const std::filesystem::path& path, std::size_t size) {
    InputFile file(path);
    std::string head(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = file.Read(head.data() + got, size - got);
        if (n == 0)
            break;
        got += n;
    }
    head.resize(got);
    return head;
}

} // namespace sorvale
