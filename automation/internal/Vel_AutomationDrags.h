// The drag functions for the automation server. QDrag::exec runs a nested event loop that holds
// the GUI thread's straight-line code, so each drag is a threaded mouse action: the worker
// drags while the testing task yields, and it readies the task when it is done.
#pragma once

#include <QPoint>
#include <QString>

namespace Vel_Automation {

void dragPoints(const QPoint& from, const QPoint& to, bool smoothly);
void dragNames(const QString& name, const QString& destinationName, const QPoint& offset,
               bool smoothly);
void dragNameByOffset(const QString& name, const QPoint& offset, bool smoothly);
void dragNamesSmoothly(const QString& name, const QString& destinationName);

} // namespace Vel_Automation
