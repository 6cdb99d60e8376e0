#include "Errors.h"

#include "Texts.h"

#include <exception>
#include <new>

namespace sorvale {

void ThrowChangedWhileRead() {
    throw ItemListError(Tr("The file was changed while it was read"));
}

std::string CannotWriteStandardOutput(std::string_view reason) {
    if (reason.empty())
        return Tr("Cannot write to standard output");
    // TRANSLATORS: why, in the system's words or the program's.
    return TrFormat("Cannot write to standard output: %s", reason);
}

std::string TryHelp(std::string_view program) {
    return TrFormat("Try '%s --help' for more information.", program);
}

std::string CurrentErrorMessage() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        // Most often a name too long to hold, say in a line of gigabytes after a "[".
        return Tr("Not enough memory");
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return Tr("An unknown error occurred.");
    }
}

} // namespace sorvale
