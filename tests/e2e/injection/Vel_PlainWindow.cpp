// A Qt Widgets program that knows nothing of the toolkit: a window and its event loop, the
// smallest application for the injection library to be preloaded into.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window("a plain window");
    window.show();
    return app.exec();
}
