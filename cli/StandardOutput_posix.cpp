#include "StandardOutput.h"

#include <cerrno>

namespace sorvale {

int LastOutputError() {
    return errno;
}

// A terminal shows bytes: the list's are written as they are.
void ListTextFollows(std::ostream&, TextEncoding) {}

} // namespace sorvale
