/*
 * Enters the program; RunSorvale's result becomes the exit code.
 */
#include "MainWindow.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    // Unlike the PWSTR argument, GetCommandLineW keeps the program name.
    return RunSorvale(StartArguments(::GetCommandLineW()), show);
}
