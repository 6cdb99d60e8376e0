// Standard output and standard error on Windows. A console shows UTF-16 text given to its
// wide API; bytes written to it are read in the console's code page (437, say), which
// garbles any name outside ASCII, and a list in UTF-16 or UTF-32 whole. Files and pipes
// get the bytes as they are.
#pragma once

#include "StandardOutput.h"
#include "WideText.h"

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace sorvale {

// Whether `handle` (a HANDLE) is a console screen buffer.
bool IsConsole(void* handle);

// A stream buffer that shows text on a console with its wide API, a line at a time (and
// whatever is left when flushed). Its text is 8-bit until told otherwise: a line that is
// valid UTF-8 is taken as UTF-8 (the program's own messages and the names of files), any
// other line as text in the system's ANSI code page, the encoding of 8-bit item data. A
// list in UTF-16 or UTF-32 (ListTextFollows) is taken unit by unit in its encoding, its
// byte order mark not shown.
class ConsoleBuffer : public std::streambuf {
public:
    // Shows UTF-16 text, or returns false and leaves Windows' reason in GetLastError. Never
    // given more than 8192 units, nor a pair of surrogates cut in two.
    using Show = std::function<bool(std::wstring_view text)>;

    // Shows the text on the console `handle` (a HANDLE), with WriteConsoleW.
    explicit ConsoleBuffer(void* handle);
    // Shows the text with `show`.
    explicit ConsoleBuffer(Show show) : show_(std::move(show)) {}
    ~ConsoleBuffer() override { sync(); }
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

    // The bytes from here on are the text of a list in `encoding`, from its start.
    void TakeList(TextEncoding encoding);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    // Shows the complete lines held; all of it when `all` (but a unit cut short, which
    // waits for the rest). False when the console refused.
    bool Drain(bool all);
    // Drain for a list in UTF-16 or UTF-32.
    bool DrainUnits(bool all);
    // Shows `text` in parts that the console takes at once.
    bool ShowAll(std::wstring_view text);

    Show show_;
    std::string pending_;
    std::size_t searched_ = 0; // where in pending_ a line end is still to be looked for
    TextEncoding encoding_ = TextEncoding::EightBit;
    bool atStart_ = false; // at the start of a list, where its byte order mark is
    bool failed_ = false;
};

// A stream buffer that writes bytes to `handle` (a HANDLE: a file, a pipe, a device) with
// WriteFile, as they are. The C library would report a failure as its own error number,
// which loses what Windows said; this keeps it for LastOutputError (StandardOutput.h).
class HandleBuffer : public std::streambuf {
public:
    struct Options {
        // Text for people: each LF is written as CR LF, as Windows' editors expect.
        bool Text = false;
        // Standard output: when the pipe's reader has gone (`| more`, then q), the program
        // ends there, quietly, with status 1, as it does on a SIGPIPE elsewhere.
        bool EndWhenReaderGone = false;
    };
    explicit HandleBuffer(void* handle) : HandleBuffer(handle, Options{}) {}
    HandleBuffer(void* handle, Options options);
    ~HandleBuffer() override { sync(); }
    HandleBuffer(const HandleBuffer&) = delete;
    HandleBuffer& operator=(const HandleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool Flush();
    bool Put(char c);

    void* handle_;
    Options options_;
    char buffer_[64 * 1024];
};

} // namespace sorvale
