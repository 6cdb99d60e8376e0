// The yardstick for how fast the desktop program's window comes up: a bare Qt window of
// the same size, with nothing in it.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.resize(216, 193);
    window.show();
    return app.exec();
}
