/*
 * Tells whether an open file changed by comparing its stamps.
 */
#include "InputFile.h"

#include "Errors.h"

namespace sorvale {

void InputFile::CheckUnchanged() const {
    const Stamp now = StampNow();
    // On Windows, Changed is 0 in both stamps.
    if (now.Size != opened_.Size || now.Written != opened_.Written ||
        now.Changed != opened_.Changed)
        ThrowChangedWhileRead();
}

} // namespace sorvale
