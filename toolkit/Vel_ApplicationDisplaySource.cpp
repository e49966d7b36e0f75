// Tells the input service which X display the application's windows are on: the one of the GUI
// library's own connection (an application started with -display need not use $DISPLAY).
#include "Vel_ApplicationDisplay.h"

#ifndef _WIN32
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QX11Info>
#endif

// After Qt's headers: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>

namespace {

const char* qtDisplayName() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
#else
    Display* display = QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
#endif
    return display != nullptr ? DisplayString(display) : nullptr;
}

// Registered when the library is loaded; asked when the input service first opens a display.
const bool registered = (Vel_Platform::setApplicationDisplaySource(&qtDisplayName), true);

} // namespace
#endif
