// What can go wrong in a run, and the words the user reads for it.
#pragma once

#include "Texts.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvale {

// Every expected failure of a run: the message is what the user reads.
class ItemListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The words of failures that read the same on every path and on every system, whichever
// call found them: what stands at a name where a file is wanted, for an input and for a
// list alike, and what is missing. Marked for the catalogue; shown through Tr.
namespace words {
inline constexpr const char* kFolder = TrMark("It is a folder, not a file.");
inline constexpr const char* kSocket = TrMark("It is a socket, not a file.");
inline constexpr const char* kFifo = TrMark("It is a pipe (FIFO), not a file.");
inline constexpr const char* kDevice = TrMark("It is a device, not a file.");
// An input that is not there, or whose folder is not.
inline constexpr const char* kFileNotFound = TrMark("File not found");
// The folder a list is to be written to is not there.
inline constexpr const char* kFolderNotFound = TrMark("Folder not found");
// A name on the way to a list is a file's, not a folder's.
inline constexpr const char* kNotAFolder = TrMark("A part of its path is a file, not a folder.");
} // namespace words

// A write to the program's standard output that failed, whatever name it was given ("-",
// /dev/stdout, /proc/self/fd/1): "Cannot write to standard output", and ": " and `reason`
// where there is one.
std::string CannotWriteStandardOutput(std::string_view reason);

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
