#include "Vel_AutomationDrags.h"

#include "Vel_DragAndDrop.h"
#include "Vel_FailureReason.h"

namespace {

// The toolkit's drags give no result (their signatures are the host's); each sets the task's
// reason, which its worker's failure becomes, and clears it when the drag went through.
bool wentThrough() {
    return Vel_Toolkit::lastFailureReason().isEmpty();
}

} // namespace

namespace Vel_Automation {

bool dragPoints(const QPoint& from, const QPoint& to, bool smoothly) {
    Vel_Toolkit::dragAndDrop(from, to, smoothly);
    return wentThrough();
}

bool dragNames(const QString& name, const QString& destinationName, const QPoint& offset,
               bool smoothly) {
    Vel_Toolkit::dragAndDrop(name, destinationName, offset, smoothly);
    return wentThrough();
}

bool dragNameByOffset(const QString& name, const QPoint& offset, bool smoothly) {
    // No destination: the end may lie anywhere, as when a splitter or a slider is dragged.
    Vel_Toolkit::dragAndDrop(name, offset, smoothly);
    return wentThrough();
}

bool dragNamesSmoothly(const QString& name, const QString& destinationName) {
    Vel_Toolkit::dragAndDropSmoothly(name, destinationName);
    return wentThrough();
}

} // namespace Vel_Automation
