// A widget and a point on it in global screen pixels: where a pointer operation aims.
#pragma once

#include "RoxCoreExport.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

class ROXCORE_EXPORT Rox_PointOfInterest {
public:
    // The empty value: no widget, meaning "not found".
    Rox_PointOfInterest();
    Rox_PointOfInterest(QWidget* widget, const QPoint& screenPoint);
    Rox_PointOfInterest(const Rox_PointOfInterest& other);
    Rox_PointOfInterest& operator=(const Rox_PointOfInterest& other);
    virtual ~Rox_PointOfInterest();

    // Null when there is none or when the widget has been deleted since.
    QWidget* getWidget() const;
    QPoint getScreenCoordinates() const;

private:
    QPointer<QWidget> widget_;
    QPoint screenPoint_;
};
