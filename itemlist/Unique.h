// One owner for what the system hands out and must be given back: a descriptor, a handle,
// a COM interface, a block the system allocated. The one family of owners of the program:
// the engine's descriptors and handles are in private/UniqueHandle.h, the windows' fonts,
// icons and COM interfaces in ui/win32/Owners.h.
#pragma once

#include <utility>

namespace sorvale {

// Owns one value of a kind that Traits describes: `Value`, the value that means none
// (`None()`), and `Close`, which gives it back and returns whether the system did so
// without an error.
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
    // Where a call that hands out a value through a pointer puts it; what was held is
    // closed first.
    Value* put() {
        reset();
        return &value_;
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

// Traits for a pointer `V` that is given back by calling `Free` on it, whatever that
// returns; none is null.
template <class V, auto Free> struct FreedBy {
    using Value = V;
    static constexpr V None() { return nullptr; }
    static bool Close(V value) {
        Free(value);
        return true;
    }
};

} // namespace sorvale
