// Why a write to standard output (or standard error) failed, in the system's own terms.
// Console.cpp keeps what Windows said; OutputError_posix.cpp reads errno.
#pragma once

namespace sorvale {

// The system's error code for the last write that failed, for SystemReason: errno on
// POSIX systems (set it to 0 before the write), and on Windows what Windows said, kept by
// the streams of Console.h (the C library's error numbers are not Windows' and must not
// be read as such). 0 when none is known.
int LastOutputError();

} // namespace sorvale
