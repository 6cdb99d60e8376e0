// A system handle with one owner, closed when the owner goes: a file descriptor on POSIX
// systems (UniqueFd), a HANDLE on Windows (UniqueHandle).
#pragma once

#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace sorvale {

// Owns one value of a kind that Traits describes: `Value`, the value that means none
// (`None()`), and `Close`, which returns whether the system closed it without an error.
template <typename Traits> class Unique {
public:
    using Value = typename Traits::Value;

    Unique() = default;
    explicit Unique(Value value) : value_(value) {}
    ~Unique() { reset(); }
    Unique(Unique&& other) noexcept : value_(other.release()) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;

    Value get() const { return value_; }
    explicit operator bool() const { return value_ != Traits::None(); }

    // Gives the value up, unclosed, to the caller.
    Value release() { return std::exchange(value_, Traits::None()); }
    // Closes what is held (a failure to close goes unsaid) and holds `value` instead.
    void reset(Value value = Traits::None()) {
        if (*this)
            Traits::Close(value_);
        value_ = value;
    }
    // Closes what is held; false when the system said the close failed (its error is then
    // the last one, errno or GetLastError). Nothing held is no failure.
    bool close() {
        if (!*this)
            return true;
        return Traits::Close(release());
    }

private:
    Value value_ = Traits::None();
};

#ifdef _WIN32
struct HandleTraits {
    using Value = HANDLE;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE handle) { return ::CloseHandle(handle) != FALSE; }
};
using UniqueHandle = Unique<HandleTraits>;
// An open file, as the system hands it out.
using UniqueFile = UniqueHandle;
#else
struct FdTraits {
    using Value = int;
    static constexpr int None() { return -1; }
    static bool Close(int fd) { return ::close(fd) == 0; }
};
using UniqueFd = Unique<FdTraits>;
// An open file, as the system hands it out.
using UniqueFile = UniqueFd;
#endif

} // namespace sorvale
