// The settles that end toolkit actions: fixed numbers of yields so the application catches up.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QPoint>

namespace Vel_Toolkit {
namespace Detail {

// Exported so that host code and tests can call the exact variants the actions use.

// 101 yields; 2000 while the slowdown option is on (read once).
VEL_EXPORT void settle();
// 101 yields; 50000 while the slowdown option is on (read once).
VEL_EXPORT void longSettle();
// Like settle(), but the option is read again after every yield.
VEL_EXPORT void settleRereadingFlag();
// Yields until the cursor is within 1 pixel of `target` on both axes, at most `maxPasses`
// times; while the slowdown option is on it yields all passes without looking.
VEL_EXPORT void pointerWait(const QPoint& target, int maxPasses, bool rereadEachPass);

} // namespace Detail
} // namespace Vel_Toolkit
