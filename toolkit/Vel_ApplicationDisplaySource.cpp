// Tells the input service which X display the application's windows are on: the one of the GUI
// library's own connection (an application started with -display need not use $DISPLAY).
#include "Vel_ApplicationDisplay.h"

#ifndef _WIN32
#include <QCoreApplication>
#include <QGuiApplication>
#include <QX11Info>

// After Qt's headers: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>

namespace {

const char* qtDisplayName() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
        !QX11Info::isPlatformX11())
        return nullptr;
    Display* display = QX11Info::display();
    return display != nullptr ? DisplayString(display) : nullptr;
}

// Registered when the library is loaded; asked when the input service first opens a display.
const bool registered = (Vel_Platform::setApplicationDisplaySource(&qtDisplayName), true);

} // namespace
#endif
