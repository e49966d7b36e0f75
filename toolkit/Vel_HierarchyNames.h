// Hierarchy names: dot-separated paths of object names and quoted button texts, and their
// splitting.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>

namespace Vel_Toolkit {

// Splits off the first node of `name`: `node` is the text before the first "." (the whole name
// when there is none), `remainingName` what follows that "." ("" when there is none). A name
// that begins with "." has an empty first node and keeps its remaining name unchanged, so a
// caller that loops on the remaining name must stop on an empty node. False, with both
// out-parameters untouched, for an empty or null name.
VEL_EXPORT bool parseHierarchyNode(const QString& name, QString& node, QString& remainingName);

} // namespace Vel_Toolkit
