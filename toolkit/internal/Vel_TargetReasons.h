// The parts of failure reasons that describe a target the host finder did not give.
#pragma once

#include "Vel_ToolkitExport.h"

#include "Rox_PointOfInterest.h"

#include <QString>
#include <QWidget>

namespace Vel_Toolkit {
namespace Detail {

// Why the host finder gives nothing usable for `name` below `start` (from the top-level widgets
// when null): the node that matched nothing and the deepest widget or item matched before it.
// Called on failure paths only; it asks the finder for the name's shorter prefixes, because the
// finder says nothing beyond its result. GUI thread only.
VEL_EXPORT QString describeFinderMiss(const QString& name, QWidget* start);

// Why `found`, the finder's answer for `name`, is no target: it holds no widget (then the miss
// as above), or its widget is hidden. Empty when it is a target. GUI thread only.
VEL_EXPORT QString describeUnusableTarget(const QString& name, QWidget* start,
                                          const Rox_PointOfInterest& found);

} // namespace Detail
} // namespace Vel_Toolkit
