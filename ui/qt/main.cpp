#include "MainWindow.h"

int main(int argc, char** argv) {
    return RunSorvale(argc, argv);
}
