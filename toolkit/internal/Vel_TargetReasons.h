// The parts of failure reasons that describe a target the finder did not give.
#pragma once

#include "Vel_ToolkitExport.h"

#include "Rox_NameEngine.h"
#include "Rox_PointOfInterest.h"

#include <QString>
#include <QWidget>

namespace Vel_Toolkit {
namespace Detail {

// Why the name engine's finder reading of `name` (parsed as `parsed`) below `start` (from the
// top-level widgets when null) gave `miss`, which found nothing: the node that matched nothing
// and the deepest widget or item matched before it, then the names nearest to the node that are
// below that match (Vel_NameSuggestions). GUI thread only.
VEL_EXPORT QString describeFinderMiss(const QString& name, const Rox_NameEngine::ParsedName& parsed,
                                      const Rox_NameEngine::Result& miss, QWidget* start);

// Why the finder's answer `found` for `name` is no target: it holds nothing (then the miss as
// above), or its widget is hidden. Empty when it is a target. GUI thread only.
VEL_EXPORT QString describeUnusableTarget(const QString& name,
                                          const Rox_NameEngine::ParsedName& parsed,
                                          const Rox_NameEngine::Result& found, QWidget* start);

} // namespace Detail
} // namespace Vel_Toolkit
