// Opening nodes of host tree widgets the way a user does: a click on the expander, then a wait
// until the node's children have loaded.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>

namespace Vel_Toolkit {

// Opens the node at `nodePath` (item texts from the top down, separated by ".") of the host
// tree widget `treeName`. True when the node is open or has no children, or when the click on its
// expander was sent; false when there is no such tree or node, or the click failed.
VEL_EXPORT bool openTreeNode(const QString& treeName, const QString& nodePath);

// Opens every node along `nodePath` from the top down; "\." keeps a dot inside an item text.
// Every level is tried even after a failure; the result is that of the deepest level.
VEL_EXPORT bool openEachNodeInTreeHierarchy(const QString& treeName, const QString& nodePath);

} // namespace Vel_Toolkit
