#include "InputFile.h"

#include "Errors.h"

#include <atomic>
#include <mutex>

namespace sorvale {

namespace {

std::atomic<bool> hookArmed{false};
std::mutex hookMutex;
std::function<void()> hookAct;

void RunReadHook() {
    std::function<void()> act;
    {
        const std::lock_guard lock(hookMutex);
        act = std::move(hookAct);
        hookAct = nullptr;
        hookArmed = false;
    }
    if (act)
        act();
}

} // namespace

void hooks::AfterNextInputRead(std::function<void()> act) {
    const std::lock_guard lock(hookMutex);
    hookArmed = static_cast<bool>(act);
    hookAct = std::move(act);
}

std::size_t InputFile::Read(char* dst, std::size_t capacity) {
    const std::size_t got = ReadNext(dst, capacity);
    if (hookArmed.load(std::memory_order_relaxed))
        RunReadHook();
    got_ += got;
    // An end before the size the file had when opened: it was cut short meanwhile, and a
    // list made from part of it would be wrong.
    if (got == 0 && got_ < expected_)
        ThrowChangedWhileRead();
    if (got == 0)
        CheckUnchanged();
    return got;
}

std::size_t InputFile::ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) {
    const std::size_t got = ReadAtOffset(offset, dst, capacity);
    if (hookArmed.load(std::memory_order_relaxed))
        RunReadHook();
    return got;
}

void InputFile::CheckUnchanged() const {
    const Stamp now = StampNow();
    if (now.size != opened_.size || now.written != opened_.written ||
        now.changed != opened_.changed)
        ThrowChangedWhileRead();
}

} // namespace sorvale
