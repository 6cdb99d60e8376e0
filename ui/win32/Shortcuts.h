// Shortcuts (.lnk files) given to the program, at start or dropped: taken for the file
// they lead to, as Explorer takes them.
#pragma once

#include <filesystem>

class MainWindow;

// Chooses `file` in `window` as if it were confirmed in the open-file dialog (which follows
// shortcuts itself); a shortcut by the file it leads to, found again by the shell if it was
// moved, without asking anything and without writing into the shortcut. A shortcut that
// leads to no file there chooses nothing: a warning names the shortcut and what it leads
// to. Any other file, also one named .lnk that is no shortcut, is chosen as it is.
void ChooseFollowingShortcut(MainWindow& window, const std::filesystem::path& file);
