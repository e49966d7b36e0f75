// The showcase: a window with a line edit, a sentence typed into it through the keyboard device,
// what arrived printed, and a screenshot saved. Exits non-zero when the text is not exact.
#include "Vel_KeyboardDevice.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

const char* const kSentence = "Vel Toolkit types this: Quick brown foxes jump over 12 lazy dogs! "
                              "Unicode too: über €uro 中文.";

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
    return true;
}

// Without a window manager nothing focuses a new window: ask until the server grants it.
bool activate(QWidget* window) {
    window->show();
    window->raise();
    return waitUntil(
        [window] {
            if (QApplication::activeWindow() == window)
                return true;
            window->activateWindow();
            return false;
        },
        5000);
}

QString outputDirectory(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Vel Toolkit showcase");
    parser.addHelpOption();
    parser.addOption({"out", "Folder for the screenshot (default demo-output).", "dir",
                      "demo-output"});
    parser.process(arguments);
    return parser.value("out");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString outDir = outputDirectory(app.arguments());

    QWidget window;
    window.setWindowTitle("Vel Toolkit showcase");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Typed through real X input events:"));
    auto* edit = new QLineEdit;
    layout->addWidget(edit);
    window.resize(900, 100);
    window.move(40, 40);

    if (!activate(&window)) {
        fprintf(stderr, "showcase: the window did not become active\n");
        return 2;
    }
    edit->setFocus();

    const QString sentence = QString::fromUtf8(kSentence);
    const bool sent = Vel_KeyboardDevice::keyboard().type(
        sentence, false, [] { QCoreApplication::processEvents(); });
    waitUntil([&] { return edit->text() == sentence; }, 10000);
    QCoreApplication::processEvents();

    printf("typed:           %s\n", sentence.toUtf8().constData());
    printf("line edit holds: %s\n", edit->text().toUtf8().constData());

    QDir().mkpath(outDir);
    const QString shot = QDir(outDir).filePath("01-typed-sentence.png");
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(window.winId()).save(shot);
    printf("screenshot:      %s%s\n", qPrintable(shot), saved ? "" : " (could not be saved)");

    const bool exact = sent && edit->text() == sentence;
    printf("result:          %s\n", exact ? "PASS, the text arrived exactly" : "FAIL");
    return exact && saved ? 0 : 1;
}
