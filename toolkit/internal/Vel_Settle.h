// The settles that end toolkit actions: fixed numbers of yields so the application catches up.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QPoint>

namespace Vel_Toolkit {
namespace Detail {

// Yields of a settle while the slowdown option is off.
constexpr int kSettleYields = 101;
// Yields of a settle while it is on, and of a long settle (the one after a click).
constexpr int kSlowSettleYields = 2000;
constexpr int kSlowLongSettleYields = 50000;

// Exported so that host code and tests can call the exact variants the actions use.

// kSettleYields yields; kSlowSettleYields while the slowdown option is on (read once).
VEL_EXPORT void settle();
// kSettleYields yields; kSlowLongSettleYields while the slowdown option is on (read once).
VEL_EXPORT void longSettle();
// Like settle(), but the option is read again after every yield.
VEL_EXPORT void settleRereadingFlag();
// Yields until the cursor is within 1 pixel of `target` on both axes, at most `maxPasses`
// times; while the slowdown option is on it yields all passes without looking.
VEL_EXPORT void pointerWait(const QPoint& target, int maxPasses, bool rereadEachPass);

} // namespace Detail
} // namespace Vel_Toolkit
