// The inspector: the shortest hierarchy name of a widget, checked to resolve back to it, the
// application's widget tree as data, the name at a screen point, and picking a widget by a click.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace Vel_Toolkit {

// The shortest hierarchy name that fullyResolveNameToWidget resolves to exactly `widget`: fewest
// nodes first, then fewest characters, then the name that sorts first. Its nodes are object
// names and quoted button texts ('Apply'; a single leading "&" left out) of the widget and of
// widgets above it, so every name the resolution rules and the top-level order allow is
// considered. An object name that no other widget of the application answers to is the whole
// name, even where a button text would be shorter: object names do not change with the
// language. Before it is returned the name is resolved again, by fullyResolveNameToWidget and,
// for a visible widget, by find (the pointer operations' look-up); both must give `widget`.
// A null string, with the reason in `reason` and in lastFailureReason() (which a name clears),
// when no name can address the widget: it is null,
// has neither an object name nor a button text (or only ones holding a "."), or every name made
// from the way down to it reaches another widget first; the reason names a unique object name
// to set. GUI thread only; the cost is linear in the size of the widget tree.
VEL_EXPORT QString hierarchyNameOf(QWidget* widget, QString& reason);
VEL_EXPORT QString hierarchyNameOf(QWidget* widget);

// One widget of the tree, as the inspector reports it.
struct VEL_EXPORT Vel_WidgetTreeNode {
    QString className;
    QString objectName;
    bool isButton = false;
    QString buttonText; // the button's text as set, "&" included; empty for other widgets
    QRect screenGeometry;
    bool visible = false;
    bool enabled = false;
    bool hasFocus = false;
    QString hierarchyName;              // null when no name can address the widget
    QString unnamedReason;              // why, when hierarchyName is null
    QList<Vel_WidgetTreeNode> children; // child widgets that are not windows of their own
};

// Every top-level window (in the order name resolution tries them) with its widgets, each named
// as hierarchyNameOf names it. GUI thread only; empty elsewhere.
VEL_EXPORT QList<Vel_WidgetTreeNode> widgetTree();

// The same tree as variant maps and lists (keys: class, objectName, buttonText, geometry with
// x, y, width, height, visible, enabled, focus, name (null when unnamed), reason, children),
// ready for JSON.
VEL_EXPORT QVariantList widgetTreeData();

// Each function below, like hierarchyNameOf, also leaves its reason in lastFailureReason().

// The name of the widget at the screen point (x, y), or of the nearest widget above it that has
// a name; null, with the reason in `reason`, when no window of this application is there or
// nothing on the way up can be named. A view's viewport is named as the view, and the item there
// (a list or tree item, a table cell, a tab) by its item name when one resolves back to it.
// GUI thread only.
VEL_EXPORT QString nameAt(int x, int y, QString& reason);
VEL_EXPORT QString nameAt(int x, int y);

// Waits, at most `timeoutMs` milliseconds, for the next mouse button press that a person makes
// in a window of this application, swallows it (and the release and double-click that follow
// it), so the click triggers nothing, and returns the name of the widget pressed, as nameAt
// names it. Inside a scheduler task the task waits without being ready, so other tasks run and
// no core spins; outside a task it runs the event loop. Null, with the reason in `reason`, at
// the bound, for a bound outside 0..kMaxPickTimeoutMs, or when the press is on nothing
// nameable. GUI thread only.
VEL_EXPORT QString pickWidget(int timeoutMs, QString& reason);
VEL_EXPORT QString pickWidget(int timeoutMs);

// The longest wait pickWidget accepts: ten minutes.
constexpr int kMaxPickTimeoutMs = 10 * 60 * 1000;

} // namespace Vel_Toolkit
