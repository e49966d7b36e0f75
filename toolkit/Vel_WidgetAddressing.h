// Points of interest for hierarchy names, the exported widget object, and the main window's size.
#pragma once

#include "Vel_ToolkitExport.h"

#include "Rox_PointOfInterest.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <QtGlobal>

// A point of interest that also carries a point in a view's own coordinates and whether the
// target is a child view. Made by host code; the toolkit only copies it.
class VEL_EXPORT Vel_WidgetObject : public Rox_PointOfInterest {
public:
    Vel_WidgetObject();
    Vel_WidgetObject(const Rox_PointOfInterest& pointOfInterest, quint64 opaqueWord,
                     const QPoint& viewLocalCoords, bool targetIsChildView);
    Vel_WidgetObject(const Vel_WidgetObject& other);
    Vel_WidgetObject& operator=(const Vel_WidgetObject& other);
    ~Vel_WidgetObject() override;

    QPoint getViewLocalCoords() const;
    bool isTargetAChildView() const;
    // The host's word, kept as it was given.
    quint64 getOpaqueWord() const;

private:
    quint64 opaqueWord_ = 0;
    QPoint viewLocalCoords_;
    bool targetIsChildView_ = false;
};

namespace Vel_Toolkit {

// The point of interest the host finder gives for `name`, searched below `start` or, when
// `start` is null, from the top-level widgets; the empty value unless its widget is visible.
// When empty, lastFailureReason() says which node matched nothing or that the widget is hidden.
VEL_EXPORT Rox_PointOfInterest find(const QString& name, QWidget* start);

// Shows the host application's main window maximised. An application that is not the host's
// application class, or names no main window, has its only visible QMainWindow maximised;
// nothing happens when it shows none or several.
VEL_EXPORT void maximizeAppMainWindow();

namespace Detail {

// find() without touching the failure reason, for operations that give their own: when the
// result is empty and `whyNot` is given, it is set to the part of a sentence that says why.
VEL_EXPORT Rox_PointOfInterest findTarget(const QString& name, QWidget* start, QString* whyNot);

// findTarget for an operation that points at the target: an item is scrolled into view first
// (a tree item's parents expanded), so that its point is on the screen.
VEL_EXPORT Rox_PointOfInterest findPointerTarget(const QString& name, QWidget* start,
                                                 QString* whyNot);

} // namespace Detail
} // namespace Vel_Toolkit
