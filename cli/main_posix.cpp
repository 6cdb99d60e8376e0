// sorvale-cli's entry point on POSIX systems.
#include "Cli.h"
#include "ItemList.h"

#include <iostream>

int main(int argc, char** argv) {
    // The last line of defence: whatever escaped is said, not an abort.
    try {
        return sorvale::RunCli(argc, argv, std::cout, std::cerr);
    } catch (...) {
        sorvale::Error(std::cerr, sorvale::CurrentErrorMessage());
        return 1;
    }
}
