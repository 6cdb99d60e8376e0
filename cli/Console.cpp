#include "Console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>

namespace sorvale {

namespace {

// Shared by all buffers, on whatever thread they write, hence atomic. A later success does not
// clear it: it keeps the code of the latest failure.
std::atomic<int> lastOutputError{0};

// Remembers why a write failed, for LastOutputError; returns false.
bool Failed() {
    // Has to run before any other system call, which could replace the code.
    lastOutputError = static_cast<int>(::GetLastError());
    return false;
}

// `text` in UTF-16: as UTF-8 when it is valid UTF-8, else in the ANSI code page.
std::wstring Wide(std::string_view text) {
    // MultiByteToWideChar refuses a length of 0, which below would pass for invalid UTF-8.
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    // With MB_ERR_INVALID_CHARS the size comes back as 0 for malformed UTF-8. A byte E9 followed
    // by a line feed, for one, lacks its continuation bytes, so that line is read in the ANSI code
    // page.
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

// Whether an error of a write to a pipe says that its reader has gone: the pipe is closed
// (ERROR_BROKEN_PIPE), being closed (ERROR_NO_DATA), or disconnected by its server
// (ERROR_PIPE_NOT_CONNECTED, which is also what Wine says of a Unix pipe whose reader quit).
bool ReaderGone(DWORD error) {
    return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

// The mode query is what tells a console from other character devices, such as NUL, which have the
// same file type.
bool IsConsole(void* handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

ConsoleBuffer::ConsoleBuffer(void* handle)
    : show_([handle](std::wstring_view text) {
          while (!text.empty()) {
              DWORD written = 0;
              if (!::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written,
                                   nullptr) ||
                  written == 0)
                  return false;
              text.remove_prefix(written);
          }
          return true;
      }) {}

void ConsoleBuffer::TakeList(TextEncoding encoding) {
    Drain(true);
    encoding_ = encoding;
    atStart_ = true;
    searched_ = 0;
}

bool ConsoleBuffer::ShowAll(std::wstring_view text) {
    // A console takes a limited amount at once: shown in parts, none ending between the
    // two halves of a character outside the BMP.
    constexpr std::size_t kPart = 8192;
    while (!failed_ && !text.empty()) {
        std::size_t part = std::min(text.size(), kPart);
        if (part < text.size() && IsHighSurrogate(text[part - 1]))
            --part;
        if (!show_(text.substr(0, part))) {
            failed_ = true;
            Failed();
        }
        text.remove_prefix(part);
    }
    return !failed_;
}

bool ConsoleBuffer::Drain(bool all) {
    if (encoding_ != TextEncoding::EightBit)
        return DrainUnits(all);
    // 8-bit text a line at a time, each line in its own encoding.
    std::size_t done = 0;
    while (!failed_ && done < pending_.size()) {
        std::size_t end = pending_.find('\n', std::max(done, searched_));
        if (end == std::string::npos) {
            if (!all) {
                searched_ = pending_.size(); // the rest holds no line end
                break;
            }
            end = pending_.size();
        } else {
            ++end;
        }
        ShowAll(Wide(std::string_view(pending_).substr(done, end - done)));
        done = end;
    }
    pending_.erase(0, done);
    searched_ = searched_ > done ? searched_ - done : 0;
    return !failed_;
}

bool ConsoleBuffer::DrainUnits(bool all) {
    // Whole units only: a unit's bytes may come in two writes, and so may the two units of
    // a surrogate pair in UTF-16, which wait for each other unless everything is shown.
    const std::size_t width = UnitWidth(encoding_);
    const bool bigEndian = encoding_ == TextEncoding::Utf16Be || encoding_ == TextEncoding::Utf32Be;
    const auto unitAt = [&](std::size_t at) {
        std::uint32_t unit = 0;
        for (std::size_t i = 0; i < width; ++i)
            unit |= std::uint32_t{static_cast<unsigned char>(pending_[at + i])}
                    << (8 * (bigEndian ? width - 1 - i : i));
        return unit;
    };
    std::size_t whole = pending_.size() - pending_.size() % width;
    if (atStart_ && whole > 0) {
        atStart_ = false;
        if (unitAt(0) == 0xFEFF) {
            pending_.erase(0, width);
            whole -= width;
        }
    }
    if (!all && width == 2 && whole > 0 && IsHighSurrogate(static_cast<wchar_t>(unitAt(whole - 2))))
        whole -= 2;
    std::wstring wide;
    wide.reserve(whole / width);
    for (std::size_t at = 0; at < whole; at += width) {
        const std::uint32_t unit = unitAt(at);
        if (width == 2 || (unit < 0x10000 && (unit < 0xD800 || unit > 0xDFFF))) {
            wide.push_back(static_cast<wchar_t>(unit));
        } else if (unit >= 0x10000 && unit <= 0x10FFFF) {
            wide.push_back(static_cast<wchar_t>(0xD800 + ((unit - 0x10000) >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + ((unit - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(L'\uFFFD'); // no character
        }
    }
    pending_.erase(0, whole);
    return ShowAll(wide);
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    pending_.push_back(traits_type::to_char_type(c));
    if ((c == '\n' || encoding_ != TextEncoding::EightBit) && !Drain(false))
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

void ListTextFollows(std::ostream& out, TextEncoding encoding) {
    if (auto* console = dynamic_cast<ConsoleBuffer*>(out.rdbuf()))
        console->TakeList(encoding);
}

HandleBuffer::HandleBuffer(void* handle, Options options) : handle_(handle), options_(options) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

bool HandleBuffer::Flush() {
    const char* at = pbase();
    while (at < pptr()) {
        DWORD written = 0;
        const auto part = static_cast<DWORD>(std::min<std::ptrdiff_t>(pptr() - at, 1 << 30));
        // No standard handle at all (a program started without them): Windows' word for it.
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
            ::SetLastError(ERROR_INVALID_HANDLE);
            return Failed();
        }
        if (!::WriteFile(handle_, at, part, &written, nullptr)) {
            const DWORD error = ::GetLastError();
            if (options_.EndWhenReaderGone && ReaderGone(error))
                ::ExitProcess(1); // nothing else is being written: no file is left half done
            return Failed();
        }
        at += written;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
}

// A full array is flushed first, so there is room for the byte; if that fails, the byte is not
// stored.
bool HandleBuffer::Put(char c) {
    if (pptr() == epptr() && !Flush())
        return false;
    *pptr() = c;
    pbump(1);
    return true;
}

HandleBuffer::int_type HandleBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return Flush() ? traits_type::not_eof(c) : traits_type::eof();
    const char byte = traits_type::to_char_type(c);
    if (options_.Text && byte == '\n' && !Put('\r'))
        return traits_type::eof();
    return Put(byte) ? c : traits_type::eof();
}

std::streamsize HandleBuffer::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    if (options_.Text) {
        // A byte at a time: text is short (help, the version).
        for (; done < n; ++done) {
            if ((s[done] == '\n' && !Put('\r')) || !Put(s[done]))
                break;
        }
        return done;
    }
    while (done < n) {
        if (pptr() == epptr() && !Flush())
            return done;
        const std::streamsize part = std::min<std::streamsize>(n - done, epptr() - pptr());
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(part));
        pbump(static_cast<int>(part));
        done += part;
    }
    return done;
}

int HandleBuffer::sync() {
    return Flush() ? 0 : -1;
}

int LastOutputError() {
    return lastOutputError;
}

} // namespace sorvale
