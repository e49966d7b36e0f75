// Splitting hierarchy names node by node.
#include "Vel_HierarchyNames.h"
#include "Vel_FailureReason.h"

#include <QChar>

namespace {

const QChar kNodeSeparator('.');

} // namespace

namespace Vel_Toolkit {

QString firstHierarchyNode(const QString& name) {
    return name.section(kNodeSeparator, 0, 0);
}

QString remainingHierarchyName(const QString& name) {
    if (!name.contains(kNodeSeparator, Qt::CaseSensitive))
        return QString("");
    // Removes what "^[^.]+[.]" matches: at least one character before the first ".", so a
    // leading empty node is not removed. Done by position rather than with a regular
    // expression, which matches nothing in a text that is not valid UTF-16 (a lone surrogate)
    // and would then leave the first node in place.
    const int separator = name.indexOf(kNodeSeparator);
    if (separator <= 0)
        return name;
    return name.mid(separator + 1);
}

bool holdsEmptyHierarchyNode(const QString& name) {
    if (name.isEmpty())
        return false;
    return name.startsWith(kNodeSeparator) || name.endsWith(kNodeSeparator) ||
           name.contains(QString(".."));
}

bool parseHierarchyNode(const QString& name, QString& node, QString& remainingName) {
    if (name.isEmpty())
        return Detail::fail("parseHierarchyNode", name, QStringLiteral("the name is empty"));
    node = firstHierarchyNode(name);
    remainingName = remainingHierarchyName(name);
    Detail::clearFailureReason();
    return true;
}

} // namespace Vel_Toolkit
