// Logical to device pixels. Also called on the worker of a threaded mouse action: it only reads
// the screens' geometry and ratio, which change on the GUI thread when a screen is reconfigured.
#include "Vel_ScreenPixels.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

namespace {

// A point far off every screen saturates instead of overflowing.
int scaledAxis(int origin, int logical, qreal ratio) {
    const double device = origin + (static_cast<double>(logical) - origin) * ratio;
    if (device >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (device <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::lround(device));
}

} // namespace

namespace Vel_ScreenPixels {

QPoint toDevicePixels(const QPoint& logical) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return logical;
    QScreen* screen = QGuiApplication::screenAt(logical);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return logical;
    const qreal ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    return QPoint(scaledAxis(origin.x(), logical.x(), ratio),
                  scaledAxis(origin.y(), logical.y(), ratio));
}

} // namespace Vel_ScreenPixels
