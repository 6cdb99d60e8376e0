// Standard output and standard error on Windows. A console shows UTF-16 text given to its
// wide API; bytes written to it are read in the console's code page (437, say), which
// garbles any name outside ASCII. Files and pipes get the bytes as they are.
#pragma once

#include "OutputError.h"

#include <streambuf>
#include <string>

namespace sorvale {

// Whether `handle` (a HANDLE) is a console screen buffer.
bool IsConsole(void* handle);

// A stream buffer that writes to the console `handle` with its wide API, a line at a time
// (and whatever is left when flushed). A line that is valid UTF-8 is taken as UTF-8 (the
// program's own messages and the names of files); any other line as text in the system's
// ANSI code page, the encoding of item data files.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(void* handle) : handle_(handle) {}
    ~ConsoleBuffer() override { sync(); }
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    // Writes the complete lines held; all of it when `all`. False when the console refused.
    bool Drain(bool all);

    void* handle_;
    std::string pending_;
    bool failed_ = false;
};

// A stream buffer that writes bytes to `handle` (a HANDLE: a file, a pipe, a device) with
// WriteFile, as they are. The C library would report a failure as its own error number,
// which loses what Windows said; this keeps it for LastOutputError (OutputError.h).
class HandleBuffer : public std::streambuf {
public:
    struct Options {
        // Text for people: each LF is written as CR LF, as Windows' editors expect.
        bool text = false;
        // Standard output: when the pipe's reader has gone (`| more`, then q), the program
        // ends there, quietly, with status 1, as it does on a SIGPIPE elsewhere.
        bool endWhenReaderGone = false;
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
