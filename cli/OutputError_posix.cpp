/*
 * Reads errno live, so call it before anything else changes it.
 */
#include "OutputError.h"

#include <cerrno>

namespace sorvale {

int LastOutputError() {
    return errno;
}

} // namespace sorvale
