// What can go wrong in a run, and the words the user reads for it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvale {

// Every expected failure of a run: the message is what the user reads.
class ItemListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Data that ended before the size it had when it was opened, or moved while it was read:
// a list made from it would be wrong.
[[noreturn]] void ThrowChangedWhileRead();

// Where a usage error sends the user, as the GNU tools do: "Try 'PROGRAM --help' for more
// information."
std::string TryHelp(std::string_view program);

// The message for the exception being handled; only to be called inside a catch block.
// Any std::exception says its own text, running out of memory is "Not enough memory", and
// anything else is "An unknown error occurred."
std::string CurrentErrorMessage();

} // namespace sorvale
