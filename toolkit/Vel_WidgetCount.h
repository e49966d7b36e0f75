// Counting what a name matches: a selector names several widgets, [0], [1], ... each.
#pragma once

#include "Vel_ToolkitExport.h"
#include "Vel_Waits.h"

#include <QString>

namespace Vel_Toolkit {

// The most targets widgetCount counts; a name that matches more gives this number.
inline constexpr int kMaxCountedTargets = 1000;

// How many visible targets `name` has, as the pointer operations find them. A name whose last
// node is a selector without an index counts each of [0], [1], ... that finds a target of its
// own (up to the first that finds none); any other name counts its one target, or none. Never
// fails: 0 is an answer, with the reason for the miss in lastFailureReason() (a valid count
// clears it, 0 included when the name itself is sound). An empty name gives 0 with a reason.
VEL_EXPORT int widgetCount(const QString& name);

// True as soon as widgetCount(name) equals `count`; false at the bound with the count seen
// last in lastFailureReason(). A count below 0 or above kMaxCountedTargets gives false at once.
VEL_EXPORT bool waitForWidgetCount(const QString& name, int count,
                                   int timeoutMs = kDefaultWaitTimeoutMs);

} // namespace Vel_Toolkit
