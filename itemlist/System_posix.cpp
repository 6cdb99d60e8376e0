#include "System.h"
#include "Errors.h"
#include "SystemInternals.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvale {

namespace fs = std::filesystem;

std::string SystemReason(int error) {
    // The failures that read the same on every system, in the program's words.
    switch (error) {
    case EISDIR:
        return Tr(words::kFolder);
    case ENOENT:
        return Tr(words::kFolderNotFound); // a missing input says so itself
    case ENOTDIR:
        return Tr(words::kNotAFolder);
    default:
        return std::strerror(error);
    }
}

std::string DisplayName(const fs::path& path) {
    return path.native();
}

fs::path ArgPath(const std::string& arg) {
    return fs::path(arg);
}

unsigned AvailableCores() {
#ifdef __linux__
    // The affinity mask counts only cores this process may run on; hardware_concurrency may return
    // 0, hence the floor of 1 below.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// Read as the program is loaded, while it has one thread: set to 077 for a moment, and back.
const mode_t umaskAtStart = [] {
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}();

} // namespace

unsigned ProcessUmask() {
    return umaskAtStart;
}

char* AllocateBlock(std::size_t size) {
    void* bytes = nullptr;
    if (size >= kLargeBlockSize) {
        // aligned_alloc wants a multiple of the alignment: kLargeBlockSize + 1 bytes become two
        // large blocks.
        size = (size + kLargeBlockSize - 1) / kLargeBlockSize * kLargeBlockSize;
        bytes = std::aligned_alloc(kLargeBlockSize, size);
#ifdef MADV_HUGEPAGE
        if (bytes != nullptr)
            ::madvise(bytes, size, MADV_HUGEPAGE); // a hint; nothing is lost if refused
#endif
    } else {
        bytes = std::malloc(size);
    }
    if (bytes == nullptr)
        throw std::bad_alloc();
    return static_cast<char*>(bytes);
}

} // namespace sorvale
