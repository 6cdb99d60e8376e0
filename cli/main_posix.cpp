// sorvale-cli's entry point on POSIX systems.
#include "Cli.h"
#include "ItemList.h"

#include <clocale>
#include <iostream>

int main(int argc, char** argv) {
    // Messages in the user's language, the system's among them; numbers and everything
    // else stay the C locale's, as scripts read them.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    sorvale::texts::UseUserLanguage();
    // The last line of defence: whatever escaped is said, not an abort.
    try {
        return sorvale::RunCli(argc, argv, std::cout, std::cerr);
    } catch (...) {
        sorvale::Error(std::cerr, sorvale::CurrentErrorMessage());
        return 1;
    }
}
