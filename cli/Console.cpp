#include "Console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <string_view>

namespace sorvale {

namespace {

// `text` in UTF-16: as UTF-8 when it is valid UTF-8, else in the ANSI code page.
std::wstring Wide(std::string_view text) {
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    int size =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size == 0) {
        codePage = CP_ACP;
        size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), size);
    return wide;
}

} // namespace

bool IsConsole(void* handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

bool ConsoleBuffer::Drain(bool all) {
    std::size_t done = 0;
    while (!failed_ && done < pending_.size()) {
        std::size_t end = pending_.find('\n', done);
        if (end == std::string::npos) {
            if (!all)
                break;
            end = pending_.size();
        } else {
            ++end;
        }
        const std::wstring wide = Wide(std::string_view(pending_).substr(done, end - done));
        // A console takes a limited amount at once: write in parts until all is shown.
        for (std::size_t at = 0; at < wide.size();) {
            DWORD written = 0;
            const DWORD part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            if (!::WriteConsoleW(handle_, wide.data() + at, part, &written, nullptr) ||
                written == 0) {
                failed_ = true;
                break;
            }
            at += written;
        }
        done = end;
    }
    pending_.erase(0, done);
    return !failed_;
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    pending_.push_back(traits_type::to_char_type(c));
    if (c == '\n' && !Drain(false))
        return traits_type::eof();
    return c;
}

std::streamsize ConsoleBuffer::xsputn(const char* s, std::streamsize n) {
    pending_.append(s, static_cast<std::size_t>(n));
    return Drain(false) ? n : 0;
}

int ConsoleBuffer::sync() {
    return Drain(true) ? 0 : -1;
}

} // namespace sorvale
