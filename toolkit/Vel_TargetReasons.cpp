#include "Vel_TargetReasons.h"

#include "Vel_FailureReason.h"
#include "Vel_NameResolution.h"

#include "Rox_IPointOfInterestFinder.h"
#include "Rox_WindowOrder.h"

#include <QApplication>

namespace {

const QLatin1String kExpanderPrefix("nodeExpander(");

Rox_PointOfInterest ask(const QString& name, QWidget* start) {
    return start ? Rox_IPointOfInterestFinder::findPoiFromWidget(name, start)
                 : Rox_IPointOfInterestFinder::findPoiFromTopLevel(name);
}

// The node that begins at `from` ("" past the end); an expander node takes the rest, dots and
// all.
QString nodeAt(const QString& name, int from) {
    QString rest = name.mid(from);
    if (rest.startsWith(kExpanderPrefix))
        return rest;
    const int dot = rest.indexOf(QLatin1Char('.'));
    return dot < 0 ? rest : rest.left(dot);
}

} // namespace

namespace Vel_Toolkit {
namespace Detail {

QString describeFinderMiss(const QString& name, QWidget* start) {
    if (name.isEmpty())
        return QStringLiteral("the empty name names no point of interest");
    // Dots inside an expander node are part of its path, not separators.
    const int expander = name.indexOf(kExpanderPrefix);
    const int searchEnd = expander < 0 ? name.size() : expander;
    for (int dot = name.lastIndexOf(QLatin1Char('.'), searchEnd - 1); dot > 0;
         dot = name.lastIndexOf(QLatin1Char('.'), dot - 1)) {
        const QString prefix = name.left(dot);
        const Rox_PointOfInterest partial = ask(prefix, start);
        if (!partial.getWidget())
            continue;
        const QString node = nodeAt(name, dot + 1);
        if (node.isEmpty())
            return QStringLiteral("the name holds an empty node after ") + quoted(prefix);
        return QStringLiteral("node ") + quoted(node) + QStringLiteral(" matched nothing below ") +
               describeObject(partial.getWidget()) + QStringLiteral(", the match of ") +
               quoted(prefix);
    }
    const QString first = nodeAt(name, 0);
    if (first.isEmpty())
        return QStringLiteral("the name begins with an empty node");
    if (start)
        return QStringLiteral("node ") + quoted(first) + QStringLiteral(" matched nothing in ") +
               describeObject(start);
    return QStringLiteral("node ") + quoted(first) +
           QStringLiteral(" matched nothing in any of the ") +
           QString::number(Rox_WindowOrder::topLevelWidgets().size()) +
           QStringLiteral(" top-level widgets");
}

QString describeUnusableTarget(const QString& name, QWidget* start,
                               const Rox_PointOfInterest& found) {
    const QWidget* widget = found.getWidget();
    if (!widget && !start) {
        // The finder passes over hidden widgets; name resolution, which does not, tells
        // whether the name is that of a hidden one.
        widget = resolveNameToWidget(name, nullptr);
        if (!widget || widget->isVisible())
            return describeFinderMiss(name, start);
    }
    if (!widget)
        return describeFinderMiss(name, start);
    if (!widget->testAttribute(Qt::WA_WState_Visible))
        return QStringLiteral("its widget ") + describeObject(widget) +
               QStringLiteral(" is hidden");
    return QString();
}

} // namespace Detail
} // namespace Vel_Toolkit
