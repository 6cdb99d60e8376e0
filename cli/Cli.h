// sorvale-cli: makes item lists from the command line.
#pragma once

#include <iosfwd>
#include <string_view>

namespace sorvale {

class ReadEvents;

// Runs the command line `argv` and returns the exit status: 0 on success, 1 when a file
// cannot be read or written, 2 for a usage error. Lists written to "-" go to `out`;
// reports, warnings and errors go to `err`. Each read of an item data file is told to
// `readEvents` where there are any.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           ReadEvents* readEvents = nullptr);

// Says `message` on `err` as the program's own, a line: "sorvale-cli: MESSAGE".
void Error(std::ostream& err, std::string_view message);

} // namespace sorvale
