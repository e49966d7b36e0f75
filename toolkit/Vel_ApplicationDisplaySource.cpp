// Tells the input service which X display the application's windows are on: the one of the GUI
// library's own connection (an application started with -display need not use $DISPLAY).
#include "Vel_ApplicationDisplay.h"

#ifndef _WIN32
#include "Vel_QtCompat.h"

#include <QCoreApplication>
#include <QGuiApplication>

// After Qt's headers: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>

namespace {

const char* qtDisplayName() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        return nullptr;
    Display* display = Vel_QtCompat::nativeX11Display(application);
    return display != nullptr ? DisplayString(display) : nullptr;
}

// Registered when the library is loaded; asked when the input service first opens a display.
const bool registered = (Vel_Platform::setApplicationDisplaySource(&qtDisplayName), true);

} // namespace
#endif
