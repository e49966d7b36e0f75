/*
 * Keeps the main window in a QPointer, which does not own it and clears itself on deletion.
 */
#include "Rox_Application.h"

Rox_Application::Rox_Application(int& argc, char** argv) : QApplication(argc, argv) {}

Rox_Application::~Rox_Application() = default;

QWidget* Rox_Application::mainWindow() const {
    return mainWindow_.data();
}

void Rox_Application::setMainWindow(QWidget* window) {
    mainWindow_ = window;
}
