/*
 * Holds a guarded widget pointer beside a screen point kept as given, not recomputed when the
 * widget moves.
 */
#include "Rox_PointOfInterest.h"

Rox_PointOfInterest::Rox_PointOfInterest() = default;

Rox_PointOfInterest::Rox_PointOfInterest(QWidget* widget, const QPoint& screenPoint)
    : widget_(widget), screenPoint_(screenPoint) {}

Rox_PointOfInterest::Rox_PointOfInterest(const Rox_PointOfInterest& other) = default;

Rox_PointOfInterest& Rox_PointOfInterest::operator=(const Rox_PointOfInterest& other) = default;

Rox_PointOfInterest::~Rox_PointOfInterest() = default;

QWidget* Rox_PointOfInterest::getWidget() const {
    return widget_.data();
}

// Still returns the stored point after the widget has been deleted.
QPoint Rox_PointOfInterest::getScreenCoordinates() const {
    return screenPoint_;
}
