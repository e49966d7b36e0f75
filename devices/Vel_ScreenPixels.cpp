// Logical to device pixels. Also called on the worker of a threaded mouse action: it only reads
// the screens' geometry and ratio, which change on the GUI thread when a screen is reconfigured.
#include "Vel_ScreenPixels.h"

#include "Vel_InputRecords.h"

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

bool onScreen(const QPoint& logical, QString* whyNot) {
    const int width = Vel_Platform::GetSystemMetrics(Vel_Platform::VEL_SM_CXSCREEN);
    const int height = Vel_Platform::GetSystemMetrics(Vel_Platform::VEL_SM_CYSCREEN);
    if (width <= 0 || height <= 0)
        return true;
    const QPoint pixel = toDevicePixels(logical);
    if (pixel.x() >= 0 && pixel.x() < width && pixel.y() >= 0 && pixel.y() < height)
        return true;
    if (whyNot) {
        const auto text = [](const QPoint& p) {
            return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
        };
        *whyNot = QStringLiteral("no screen holds the point %1").arg(text(logical));
        if (pixel != logical)
            *whyNot += QStringLiteral(" (pixel %1)").arg(text(pixel));
        *whyNot += QStringLiteral(": the screens span (0, 0) to %1 pixels; nothing was sent")
                       .arg(text(QPoint(width - 1, height - 1)));
    }
    return false;
}

} // namespace Vel_ScreenPixels
