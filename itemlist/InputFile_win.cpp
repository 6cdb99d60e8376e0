#include "InputFile.h"

#include "Errors.h"
#include "System.h"
#include "Texts.h"
#include "SystemInternals.h"
#include "UniqueHandle.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvale {

namespace {

// One ReadFile of at most a gibibyte, at `at` when given; returns how many bytes it gave,
// and 0 at the end of the data (a pipe whose writer closed its end has ended too).
std::size_t ReadSome(HANDLE file, char* dst, std::size_t capacity, OVERLAPPED* at = nullptr) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    if (!::ReadFile(file, dst, want, &got, at)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
            return 0;
        throw ItemListError(SystemReason(static_cast<int>(error)));
    }
    return got;
}

// Windows serialises the reads of a handle opened without FILE_FLAG_OVERLAPPED, whatever
// their offsets: threads reading ranges through one would take turns. The thread that
// opened the file reads through the handle it opened; each other thread that reads gets a
// handle of its own to the file (ReOpenFile), closed with the file.
struct RangeHandle {
    const InputFile* File;
    std::thread::id Thread;
    UniqueHandle Handle;
};
std::mutex rangeHandlesLock;
std::vector<RangeHandle> rangeHandles;

HANDLE HandleOfThisThread(const InputFile* file, HANDLE shared) {
    const std::thread::id thread = std::this_thread::get_id();
    const std::lock_guard lock(rangeHandlesLock);
    for (const RangeHandle& range : rangeHandles) {
        if (range.File == file && range.Thread == thread)
            return range.Handle.get();
    }
    UniqueHandle own(::ReOpenFile(shared, GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
    if (!own)
        return shared; // still right, only slower
    rangeHandles.push_back({file, thread, std::move(own)});
    return rangeHandles.back().Handle.get();
}

void CloseRangeHandles(const InputFile* file) {
    const std::lock_guard lock(rangeHandlesLock);
    std::erase_if(rangeHandles, [file](const RangeHandle& range) { return range.File == file; });
}

} // namespace

struct InputFile::Handle {
    UniqueHandle File;
    std::thread::id Opener; // the thread that opened it, which reads through `File`
};

InputFile::InputFile(const std::filesystem::path& path) {
    const std::wstring name = SystemPath(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw ItemListError(SystemReason(kIsAFolder));
    UniqueHandle file(::CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (NamesADevice(name))
            throw ItemListError(Tr(words::kDevice));
        throw ItemListError(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                ? std::string(Tr(words::kFileNotFound))
                                : SystemReason(static_cast<int>(error)));
    }
    LARGE_INTEGER size{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size))
        throw ItemListError(Tr(words::kDevice));
    handle_ = std::make_unique<Handle>(Handle{std::move(file), std::this_thread::get_id()});
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    opened_ = StampNow();
}

// The size and the time of the last write; Windows keeps no change time to compare.
InputFile::Stamp InputFile::StampNow() const {
    LARGE_INTEGER size{};
    FILETIME written{};
    if (!::GetFileSizeEx(handle_->File.get(), &size) ||
        !::GetFileTime(handle_->File.get(), nullptr, nullptr, &written))
        throw ItemListError(SystemReason(static_cast<int>(::GetLastError())));
    return {static_cast<std::uint64_t>(size.QuadPart),
            static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                      written.dwLowDateTime),
            0};
}

InputFile::~InputFile() {
    CloseRangeHandles(this);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const HANDLE shared = handle_->File.get();
    const HANDLE handle = std::this_thread::get_id() == handle_->Opener
                              ? shared
                              : HandleOfThisThread(this, shared);
    return ReadSome(handle, dst, capacity, &at);
}

std::size_t StandardInput::Read(char* dst, std::size_t capacity) {
    return ReadSome(::GetStdHandle(STD_INPUT_HANDLE), dst, capacity);
}

std::filesystem::path StandardInput::FileName() {
    return {}; // no name: the file it reads is compared by its identity
}

} // namespace sorvale
