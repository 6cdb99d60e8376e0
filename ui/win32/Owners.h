// Owners for what the windows get from the system and must give back: a font or an icon,
// freed when its owner goes, and a COM interface, released when its owner goes.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <utility>

// Owns one `Handle`, given back with `Free` when the owner goes or holds another.
template <class Handle, auto Free> class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Frees what is held and holds `handle` instead.
    void reset(Handle handle = nullptr) {
        if (handle_ != nullptr)
            Free(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

using UniqueFont = Owned<HFONT, &::DeleteObject>;
using UniqueIcon = Owned<HICON, &::DestroyIcon>;

// Holds one reference to a COM interface, released when the owner goes.
template <class Interface> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& other) noexcept : interface_(std::exchange(other.interface_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            interface_ = std::exchange(other.interface_, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface* get() const { return interface_; }
    Interface* operator->() const { return interface_; }
    explicit operator bool() const { return interface_ != nullptr; }
    // Where a call that hands out an interface (CoCreateInstance, say) puts it; what was
    // held is released first.
    void** put() {
        reset();
        return reinterpret_cast<void**>(&interface_);
    }
    void reset() {
        if (interface_ != nullptr)
            std::exchange(interface_, nullptr)->Release();
    }

private:
    Interface* interface_ = nullptr;
};
