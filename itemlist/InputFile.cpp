#include "InputFile.h"

#include "Errors.h"

namespace sorvale {

void InputFile::CheckUnchanged() const {
    const Stamp now = StampNow();
    if (now.size != opened_.size || now.written != opened_.written ||
        now.changed != opened_.changed)
        ThrowChangedWhileRead();
}

} // namespace sorvale
