/*
 * Splits a dotted name into nodes and resolves them one after another, from one given widget or
 * from the visible top-level windows in turn. A node is looked for breadth-first among the visible
 * objects; the match is kept in a Target, which gives both the place where the next node is
 * searched and, after the last node, the screen point. Tree expanders get their point while
 * matching, since an arrow without one is no match. The first match of a node is final: a later
 * node that fails does not make the search go back.
 */
#include "Rox_IPointOfInterestFinder.h"

#include "Rox_ActionMatching.h"
#include "Rox_ButtonClickPoint.h"
#include "Rox_TreeWidget.h"
#include "Rox_TreeWidgetItem.h"
#include "Rox_WindowOrder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QQueue>
#include <QStringList>

namespace {

const QString kExpanderPrefix = QStringLiteral("nodeExpander(");
const QLatin1Char kSeparator('.');
const QLatin1Char kQuote('\'');

bool isExpanderNode(const QString& rest) {
    return rest.startsWith(kExpanderPrefix) && rest.endsWith(QLatin1Char(')'));
}

// Needs a node that isExpanderNode accepted: "nodeExpander(a.b)" has 17 characters, 13 of them
// prefix, so 17 - 13 - 1 = 3 are kept, "a.b".
QString expanderPath(const QString& node) {
    return node.mid(kExpanderPrefix.size(), node.size() - kExpanderPrefix.size() - 1);
}

// False for an empty name or one holding an empty node; an expander node takes the rest.
bool splitName(const QString& name, QStringList& nodes) {
    QString rest = name;
    // The test runs again on the rest after each cut, so the stops inside an expander's path stay:
    // "tree.nodeExpander(a.b)" gives "tree" and "nodeExpander(a.b)". On false, nodes may already
    // hold earlier parts and must be dropped.
    while (!isExpanderNode(rest)) {
        const int dot = rest.indexOf(kSeparator);
        const QString node = dot < 0 ? rest : rest.left(dot);
        if (node.isEmpty())
            return false;
        nodes.append(node);
        if (dot < 0)
            return true;
        rest = rest.mid(dot + 1);
    }
    nodes.append(rest);
    return true;
}

struct Target {
    enum Kind { None, Widget, Action, Expander };
    Kind kind = None;
    QWidget* widget = nullptr; // the widget itself, or the owner of the action or expander
    QAction* action = nullptr;
    QPoint screenPoint; // an expander's point, known once it matched
};

bool buttonTextMatches(QWidget* widget, const QString& node) {
    if (!node.startsWith(kQuote))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button)
        return false;
    QString label = button->text();
    if (label.startsWith(QLatin1Char('&')))
        label.remove(0, 1);
    return node == kQuote + label + kQuote;
}

QAction* findMenuAction(QWidget* widget, const QString& node) {
    if (!qobject_cast<QMenuBar*>(widget) && !qobject_cast<QMenu*>(widget))
        return nullptr;
    for (QAction* action : widget->actions()) {
        if (action->isVisible() && Rox_ActionMatching::actionMatchesNode(action, node))
            return action;
    }
    return nullptr;
}

QRect actionGeometry(QWidget* owner, QAction* action) {
    if (auto* bar = qobject_cast<QMenuBar*>(owner))
        return bar->actionGeometry(action);
    if (auto* menu = qobject_cast<QMenu*>(owner))
        return menu->actionGeometry(action);
    return QRect();
}

// Top-level items show no arrow while the tree's root is undecorated, whatever their indicator
// policy says; otherwise the policy decides, and by default an arrow needs children.
bool hasExpander(const QTreeWidget* tree, const QTreeWidgetItem* item) {
    if (!item->parent() && !tree->rootIsDecorated())
        return false;
    switch (item->childIndicatorPolicy()) {
    case QTreeWidgetItem::ShowIndicator:
        return true;
    case QTreeWidgetItem::DontShowIndicator:
        return false;
    default:
        return item->childCount() > 0;
    }
}

// The arrow sits half an indentation left of the item's visual rectangle, at its middle.
bool expanderPoint(Rox_TreeWidget* tree, const QString& path, QPoint& screenPoint) {
    Rox_TreeWidgetItem* item = tree->findItemByPath(path.split(kSeparator));
    if (!item || !hasExpander(tree, item))
        return false;
    const QRect rect = tree->visualItemRect(item);
    if (!rect.isValid())
        return false;
    // With a rectangle starting at x = 40 and an indentation of 20, the arrow is aimed at x = 30,
    // in viewport coordinates. An arrow scrolled out of the viewport is refused below.
    const QPoint arrow(rect.left() - tree->indentation() / 2, rect.center().y());
    if (!tree->viewport()->rect().contains(arrow))
        return false;
    screenPoint = tree->viewport()->mapToGlobal(arrow);
    return true;
}

Target matchObject(QObject* object, const QString& node) {
    Target target;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return target;
    // Set before any match is known, so a Target may hold a widget and still mean nothing; callers
    // test kind.
    target.widget = widget;
    if (widget->objectName() == node || buttonTextMatches(widget, node)) {
        target.kind = Target::Widget;
    } else if (QAction* action = findMenuAction(widget, node)) {
        target.kind = Target::Action;
        target.action = action;
    } else if (auto* tree = qobject_cast<Rox_TreeWidget*>(widget)) {
        if (isExpanderNode(node) && expanderPoint(tree, expanderPath(node), target.screenPoint))
            target.kind = Target::Expander;
    }
    return target;
}

// A hidden widget hides its whole subtree: nothing in it has a point on the screen.
bool isHiddenWidget(const QObject* object) {
    return object->isWidgetType() && !static_cast<const QWidget*>(object)->isVisible();
}

Target searchNode(QWidget* from, const QString& node) {
    QQueue<QObject*> queue;
    // The start itself is tested first, so two nodes in a row may name the same object. Children
    // that are not widgets, such as layouts, never match but are still walked through.
    queue.enqueue(from);
    while (!queue.isEmpty()) {
        QObject* object = queue.dequeue();
        if (isHiddenWidget(object))
            continue;
        const Target target = matchObject(object, node);
        if (target.kind != Target::None)
            return target;
        for (QObject* child : object->children())
            queue.enqueue(child);
    }
    return Target();
}

// Where the search for the next node starts: below a widget, or in an action's sub-menu.
QWidget* continuationOf(const Target& target) {
    switch (target.kind) {
    case Target::Widget:
        return target.widget;
    case Target::Action:
        // Null when the action opens no menu, which ends findFrom if another node follows; a menu
        // that is closed is passed to searchNode and skipped there as hidden.
        return target.action->menu();
    default:
        return nullptr;
    }
}

Rox_PointOfInterest pointOf(const Target& target) {
    switch (target.kind) {
    case Target::Widget:
        return Rox_PointOfInterest(
            target.widget,
            target.widget->mapToGlobal(Rox_ButtonClickPoint::clickPoint(*target.widget)));
    case Target::Action: {
        // An empty rectangle, as of an action that its menu has not laid out, gives the empty
        // value rather than a point at the owner's corner.
        const QRect geometry = actionGeometry(target.widget, target.action);
        if (geometry.isEmpty())
            return Rox_PointOfInterest();
        return Rox_PointOfInterest(target.widget, target.widget->mapToGlobal(geometry.center()));
    }
    case Target::Expander:
        return Rox_PointOfInterest(target.widget, target.screenPoint);
    default:
        return Rox_PointOfInterest();
    }
}

Rox_PointOfInterest findFrom(QWidget* start, const QStringList& nodes) {
    Target target;
    QWidget* from = start;
    for (const QString& node : nodes) {
        if (!from)
            return Rox_PointOfInterest();
        target = searchNode(from, node);
        if (target.kind == Target::None)
            return Rox_PointOfInterest();
        from = continuationOf(target);
    }
    return pointOf(target);
}

} // namespace

Rox_PointOfInterest Rox_IPointOfInterestFinder::findPoiFromWidget(const QString& name,
                                                                  QWidget* start) {
    QStringList nodes;
    if (!start || !splitName(name, nodes))
        return Rox_PointOfInterest();
    return findFrom(start, nodes);
}

Rox_PointOfInterest Rox_IPointOfInterestFinder::findPoiFromTopLevel(const QString& name) {
    QStringList nodes;
    if (!splitName(name, nodes))
        return Rox_PointOfInterest();
    for (QWidget* window : Rox_WindowOrder::topLevelWidgets()) {
        if (!window->isVisible())
            break; // the hidden ones come last
        Rox_PointOfInterest found = findFrom(window, nodes);
        // Only a hit carries a widget, so it is what tells a hit from the empty value.
        if (found.getWidget())
            return found;
    }
    return Rox_PointOfInterest();
}
