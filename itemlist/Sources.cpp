/*
 * Defaults for data sources: rereading is refused, and an exact read loops over short ones.
 */
#include "Sources.h"

#include "Errors.h"
#include "Texts.h"

namespace sorvale {

void ByteSource::ReadAgain(std::uint64_t, char*, std::size_t) {
    throw ItemListError(Tr("The data cannot be read again"));
}

void RandomAccessSource::ReadExactlyAt(std::uint64_t offset, char* dst, std::size_t size) {
    while (size > 0) {
        const std::size_t got = ReadAt(offset, dst, size);
        // Zero means the end, so trying again would never finish.
        if (got == 0)
            ThrowChangedWhileRead();
        dst += got;
        size -= got;
        offset += got;
    }
}

} // namespace sorvale
