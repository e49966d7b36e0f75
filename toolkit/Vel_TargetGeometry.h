// Where a name's target is on the screen: for evidence (a trace's highlight, a screenshot's
// crop) and for scripts that check a layout.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QRect>
#include <QString>

namespace Vel_Toolkit {

// The rectangle, in global screen pixels, of the visible target that `name` gives as the pointer
// operations find it (nothing is scrolled or expanded): a widget's whole rectangle, an item's
// visual rectangle (a combo box's entry: what opens its popup while it is closed), a menu item's in
// its open menu. Invalid, with the reason in lastFailureReason(), when the name finds nothing
// visible. GUI thread or any other (the look-up runs on the GUI thread).
VEL_EXPORT QRect targetGeometry(const QString& name);

} // namespace Vel_Toolkit
