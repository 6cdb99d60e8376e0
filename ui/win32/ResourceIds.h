// The numbers of the desktop program's resources besides its icon, for the resource script
// and the code. The program's icon is the named MAINICON: named resources come before
// numbered ones, and Explorer shows the first icon as the program's, so every other icon
// has a number.
#pragma once

#define CLOSEGLYPH 101 // the About window's close button
