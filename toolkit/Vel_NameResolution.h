// Name resolution: a hierarchy name to the live widget it addresses.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>
#include <QWidget>

namespace Vel_Toolkit {

// The widget addressed by `name`, searched node by node from each top-level widget in the order
// QApplication::topLevelWidgets() gives; the first complete match wins, a partial match is never
// returned. Each node is searched breadth-first from the widget the node before matched, that
// widget itself first. The empty (or null) name gives the first top-level widget; a name with an
// empty node (".b", "a..b", "a.", ".") gives null. The reserved name
// "ShotlistDirtyIndicator_internal" gives a hidden virtual widget, enabled only while
// "SourceClipData.Dirty" or "ShotList.Dirty" is true and both are connected. Null when nothing
// matches. GUI thread only. When the name read node by node as object names and quoted button
// texts finds nothing in any window, its selector nodes (README, Rox_NameEngine.h) are read as
// selectors, which name visible widgets only.
// When it gives null, lastFailureReason() names the node that matched nothing and the deepest
// widget matched before it.
VEL_EXPORT QWidget* fullyResolveNameToWidget(const QString& name);

namespace Detail {

// fullyResolveNameToWidget without touching the failure reason, for operations that give their
// own: when the result is null and `whyNot` is given, it is set to the part of a sentence that
// says which node matched nothing and the deepest widget matched before it.
VEL_EXPORT QWidget* resolveNameToWidget(const QString& name, QString* whyNot);

} // namespace Detail

} // namespace Vel_Toolkit
