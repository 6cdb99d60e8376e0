// Writing a list file so that nothing is lost.
#pragma once

#include "NameList.h"

#include <filesystem>

namespace sorvale {

// Writes the text of `list` to `target`, replacing what it held. A regular file (or a new one) is
// replaced atomically: either the old content stays or the new one is complete. A target
// that exists and is not a regular file (a device, a FIFO) is written to directly.
// Symbolic links are followed. Messages name the file as `target` is given.
void WriteListFile(const std::filesystem::path& target, const NameList& list);

} // namespace sorvale
