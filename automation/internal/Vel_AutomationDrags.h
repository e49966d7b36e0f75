// The drag functions for the automation server, with the result the toolkit's functions leave
// in the failure reason: true when the drag went through. QDrag::exec runs a nested event loop
// that holds the GUI thread's straight-line code, so the toolkit makes each drag on a worker
// while the testing task yields.
#pragma once

#include <QPoint>
#include <QString>

namespace Vel_Automation {

bool dragPoints(const QPoint& from, const QPoint& to, bool smoothly);
bool dragNames(const QString& name, const QString& destinationName, const QPoint& offset,
               bool smoothly);
bool dragNameByOffset(const QString& name, const QPoint& offset, bool smoothly);
bool dragNamesSmoothly(const QString& name, const QString& destinationName);

} // namespace Vel_Automation
