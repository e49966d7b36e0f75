// Widget and cursor positions in Qt are logical pixels; injected input (XTest, SendInput) is in
// the device pixels of the screen. The two differ on a scaled screen: Qt 6 always scales by the
// screen's device pixel ratio, Qt 5 when asked to (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS).
#pragma once

#include "Vel_ToolkitExport.h"

#include <QPoint>
#include <QString>

namespace Vel_ScreenPixels {

// The device pixel that the logical point `logical` covers, on the screen that holds it (the
// primary screen for a point on none): a screen's top-left corner is the same in both, distances
// from it scale by its device pixel ratio. Unchanged without a GUI application or screen.
VEL_EXPORT QPoint toDevicePixels(const QPoint& logical);

// Whether the logical point `logical` lies on the screens that the input system reports (the
// area that absolute moves span); when not, `whyNot` names the point and the screens. True
// when the input system reports no screen size: the move's own send then says what is wrong.
VEL_EXPORT bool onScreen(const QPoint& logical, QString* whyNot);

} // namespace Vel_ScreenPixels
