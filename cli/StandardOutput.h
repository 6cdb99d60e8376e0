// Standard output and standard error, as the system's part of sorvale-cli (Console.cpp on
// Windows, StandardOutput_posix.cpp elsewhere) has them: why a write failed, in the system's
// own terms, and what a console is to show.
#pragma once

#include "WideText.h"

#include <iosfwd>

namespace sorvale {

// Says that what follows on standard output, `out`, is the text of a list in `encoding`,
// from its start: a console shows it decoded so (Windows, Console.cpp); a file or a pipe
// takes its bytes as they are.
void ListTextFollows(std::ostream& out, TextEncoding encoding);

// The system's error code for the last write that failed, for SystemReason: errno on
// POSIX systems (set it to 0 before the write), and on Windows what Windows said, kept by
// the streams of Console.h (the C library's error numbers are not Windows' and must not
// be read as such). 0 when none is known.
int LastOutputError();

} // namespace sorvale
