#include "Errors.h"

#include <exception>
#include <new>

namespace sorvale {

void ThrowChangedWhileRead() {
    throw ItemListError("The file was changed while it was read");
}

std::string CannotWriteStandardOutput(std::string_view reason) {
    std::string message = "Cannot write to standard output";
    if (!reason.empty())
        message.append(": ").append(reason);
    return message;
}

std::string TryHelp(std::string_view program) {
    return "Try '" + std::string(program) + " --help' for more information.";
}

std::string CurrentErrorMessage() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        // Most often a name too long to hold, say in a line of gigabytes after a "[".
        return "Not enough memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unknown error occurred.";
    }
}

} // namespace sorvale
