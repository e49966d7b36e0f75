// Splitting hierarchy names node by node, with the name engine's splitting.
#include "Vel_HierarchyNames.h"
#include "Vel_FailureReason.h"

#include "Rox_NameEngine.h"

namespace Vel_Toolkit {

bool parseHierarchyNode(const QString& name, QString& node, QString& remainingName) {
    if (name.isEmpty())
        return Detail::fail("parseHierarchyNode", name, QStringLiteral("the name is empty"));
    Rox_NameEngine::splitFirstNode(name, node, remainingName);
    Detail::clearFailureReason();
    return true;
}

} // namespace Vel_Toolkit
