// Drag and drop with the left button held while the pointer travels, paced by fixed pauses so
// the application's drag machinery keeps up. Meant to run on the worker of a ThreadMouseAction.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QPoint>
#include <QString>

namespace Vel_Toolkit {

// Each form leaves lastFailureReason() empty when the drag went through and a reason when it did
// not: a name that finds no visible widget (nothing is sent), a press that would not land on
// the source, or a drag the application made that no widget took the drop of (where a
// destination is named: the destination or a widget in it). A press, moves and a release the
// application makes no drag of go through, unless the named destination takes drops.

// Presses at `from`, travels to `to` (there, back and there again; walking in small steps while
// the slowdown option is on) and releases. `smoothly` lets a slowed walk process pending events
// between steps, which it does only on the GUI thread.
VEL_EXPORT void dragAndDrop(const QPoint& from, const QPoint& to, bool smoothly);

// From the centre of `name` to the centre of `destinationName` plus `offset`; nothing when
// either name finds no visible widget, or when the press would not land on the source. A drop
// that would not land on the destination is cancelled with Escape before the release.
VEL_EXPORT void dragAndDrop(const QString& name, const QString& destinationName,
                            const QPoint& offset, bool smoothly);

// From the centre of `name` to that point plus `offset`; nothing when the name finds nothing
// or the press would not land on it.
VEL_EXPORT void dragAndDrop(const QString& name, const QPoint& offset, bool smoothly);

// dragAndDrop(name, destinationName, no offset, smoothly).
VEL_EXPORT void dragAndDropSmoothly(const QString& name, const QString& destinationName);

} // namespace Vel_Toolkit
