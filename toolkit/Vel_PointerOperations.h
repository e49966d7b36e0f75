// Exported pointer functions: move onto widgets by name, point of interest or screen point, and
// press, release, click or double-click there, each with its settle.
#pragma once

#include "Vel_MouseDevice.h"
#include "Vel_ToolkitExport.h"

#include "Rox_PointOfInterest.h"

#include <QPoint>
#include <QString>

namespace Vel_Toolkit {

using MouseButton = Vel_MouseDevice::MouseButton;

// Each returns true when every injected event was accepted; a target without a widget is false,
// and so is a screen point that no screen holds (nothing is sent then).
VEL_EXPORT bool mouseMove(Rox_PointOfInterest poi);
VEL_EXPORT bool AMouseMove(QPoint point);
VEL_EXPORT bool mouseMove(const QString& name);

VEL_EXPORT bool mouseClick(Rox_PointOfInterest poi, MouseButton button, short count);
VEL_EXPORT bool AMouseClick(QPoint point, MouseButton button, short count);
VEL_EXPORT bool mouseClick(const QString& name, MouseButton button, short count);

VEL_EXPORT bool mouseDoubleClick(Rox_PointOfInterest poi, MouseButton button);
VEL_EXPORT bool mouseDoubleClick(const QString& name, MouseButton button);

// The button stays down until mouseRelease; neither settles.
VEL_EXPORT bool mousePress(Rox_PointOfInterest poi, MouseButton button);
VEL_EXPORT bool mouseRelease(MouseButton button);

VEL_EXPORT bool mouseLeftClick(const QString& name);
VEL_EXPORT bool mouseRightClick(const QString& name);
VEL_EXPORT bool mouseLeftDoubleClick(const QString& name);
VEL_EXPORT bool mouseRightDoubleClick(const QString& name);

// Clicks the reveal button `name` unless its panel is already revealed.
VEL_EXPORT bool revealWidget(const QString& name);

} // namespace Vel_Toolkit
