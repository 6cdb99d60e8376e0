#include "Languages.h"
#include "MainWindow.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    UseUserLanguage(); // the user's display language, numbers as the user's settings write them
    return RunSorvale(StartArguments(::GetCommandLineW()), show);
}
