// The yardstick for how fast the desktop program's window comes up: a bare Qt window of
// the same size, with nothing in it; with --label, one line of text in it, so that it
// also loads the fonts, as any window with text must.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.resize(216, 193);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        (new QLabel("Make List", &window))->move(8, 8);
    window.show();
    return app.exec();
}
