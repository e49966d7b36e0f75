/*
 * Turns a failed name look-up into a sentence that says what went wrong. describeUnusableTarget
 * first checks whether a hidden widget explains the failure; where none does, it hands over to
 * describeFinderMiss, which gives the first reason that applies, from the most specific to the
 * most general. The name, its parse and the result must belong together, since node positions from
 * the parse are used to cut the name.
 */
#include "Vel_TargetReasons.h"

#include "Vel_FailureReason.h"
#include "Vel_NameResolution.h"
#include "Vel_NameSuggestions.h"

#include "Rox_WindowOrder.h"

namespace Vel_Toolkit {
namespace Detail {

QString describeFinderMiss(const QString& name, const Rox_NameEngine::ParsedName& parsed,
                           const Rox_NameEngine::Result& miss, QWidget* start) {
    if (name.isEmpty())
        return QStringLiteral("the empty name names no point of interest");
    // An item that was found but is not where a press could reach it says why.
    if (!miss.itemWhyNot.isEmpty())
        return miss.itemWhyNot;
    if (miss.invalidNode >= 0)
        return QStringLiteral("node ") + quoted(parsed.nodes.at(miss.invalidNode).text) +
               QStringLiteral(" is no name of anything and no valid selector: ") + miss.invalidWhy;
    // deepestNodes counts the matched nodes, so it is also the index of the first that failed. For
    // "a.b.c" with just "a" matched it is 1: the node is "b" at position 2, and name.left(1)
    // quotes "a" without the dot.
    if (miss.deepest) {
        const int next = miss.deepestNodes;
        // Every node before the empty one matched.
        if (next >= parsed.nodes.size())
            return QStringLiteral("the name holds an empty node after ") +
                   quoted(name.left(parsed.emptyNodePosition - 1));
        const Rox_NameEngine::Node& node = parsed.nodes.at(next);
        return QStringLiteral("node ") + quoted(node.text) +
               QStringLiteral(" matched nothing below ") + describeObject(miss.deepest) +
               QStringLiteral(", the match of ") + quoted(name.left(node.position - 1)) +
               nearestBelow(node.text, miss.deepest);
    }
    if (parsed.nodes.isEmpty())
        return QStringLiteral("the name begins with an empty node");
    const QString& first = parsed.nodes.first().text;
    if (start)
        return QStringLiteral("node ") + quoted(first) + QStringLiteral(" matched nothing in ") +
               describeObject(start);
    return QStringLiteral("node ") + quoted(first) +
           QStringLiteral(" matched nothing in any of the ") +
           QString::number(Rox_WindowOrder::topLevelWidgets().size()) +
           QStringLiteral(" top-level widgets");
}

QString describeUnusableTarget(const QString& name, const Rox_NameEngine::ParsedName& parsed,
                               const Rox_NameEngine::Result& found, QWidget* start) {
    const QWidget* widget = found.widget;
    // With a start this look-up is skipped: it takes no start, so it could report a widget outside
    // it.
    if (!widget && !start) {
        // The finder passes over hidden widgets; name resolution, which does not, tells
        // whether the name is that of a hidden one.
        widget = resolveNameToWidget(name, nullptr);
        if (!widget || widget->isVisible())
            return describeFinderMiss(name, parsed, found, start);
    }
    if (!widget)
        return describeFinderMiss(name, parsed, found, start);
    // Qt leaves this attribute unset below a hidden parent too, so the widget described may not
    // itself be the one that was hidden.
    if (!widget->testAttribute(Qt::WA_WState_Visible))
        return QStringLiteral("its widget ") + describeObject(widget) +
               QStringLiteral(" is hidden");
    // Empty means the widget is visible and there is nothing to explain.
    return QString();
}

} // namespace Detail
} // namespace Vel_Toolkit
