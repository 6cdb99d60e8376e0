/*
 * Passes the arguments and standard streams to RunCli, whose result becomes the exit status.
 */
#include "Cli.h"

#include <iostream>

int main(int argc, char** argv) {
    return sorvale::RunCli(argc, argv, std::cout, std::cerr);
}
