// Owners for what the windows get from the system and must give back: a font or an icon,
// freed when its owner goes, a block the shell or LocalAlloc handed out, and a COM
// interface, released when its owner goes; all of the one family of Unique.h.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Unique.h"

#include <objbase.h>

using UniqueFont = sorvale::Unique<sorvale::FreedBy<HFONT, &::DeleteObject>>;
using UniqueIcon = sorvale::Unique<sorvale::FreedBy<HICON, &::DestroyIcon>>;
// A block of memory a shell call handed out (a file's name, an item ID list).
template <class Block> using UniqueCoTaskMem = sorvale::Unique<sorvale::FreedBy<Block, &::CoTaskMemFree>>;
// A block of memory that LocalAlloc made (CommandLineToArgvW's words, say).
template <class Block> using UniqueLocal = sorvale::Unique<sorvale::FreedBy<Block, &::LocalFree>>;

template <class Interface> struct ReleasedInterface {
    using Value = Interface*;
    static constexpr Interface* None() { return nullptr; }
    static bool Close(Interface* held) {
        held->Release();
        return true;
    }
};

// Holds one reference to a COM interface, released when the owner goes.
template <class Interface> class ComPtr : public sorvale::Unique<ReleasedInterface<Interface>> {
public:
    Interface* operator->() const { return this->get(); }
    // Where a call that hands out an interface (CoCreateInstance, say) puts it; what was
    // held is released first.
    void** put() {
        return reinterpret_cast<void**>(sorvale::Unique<ReleasedInterface<Interface>>::put());
    }
};
