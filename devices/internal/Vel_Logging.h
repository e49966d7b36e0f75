// The toolkit's own diagnostics: one logging category, "vel.toolkit".
#pragma once

#include "Vel_ToolkitExport.h"

#include <QLoggingCategory>

// Info and above by default; QT_LOGGING_RULES="vel.toolkit.debug=true" adds the debug lines,
// among them every failure reason as it is set.
VEL_EXPORT const QLoggingCategory& velToolkitLog();
