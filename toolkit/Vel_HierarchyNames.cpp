// Splitting hierarchy names node by node.
#include "Vel_HierarchyNames.h"
#include "Vel_FailureReason.h"

#include <QChar>
#include <QRegularExpression>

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
    // Needs at least one character before the ".": a leading empty node is not removed.
    static const QRegularExpression firstNodeAndSeparator("^[^.]+[.]");
    QString remaining = name;
    return remaining.remove(firstNodeAndSeparator);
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
