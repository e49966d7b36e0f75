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
// Stable nodes come first: object names (never Qt's own "qt_" ones) and button texts without
// digits, then selectors by accessible name, form label, placeholder, text or title, then the
// class with its index (the shortest that leads back); a value the program changes as it runs
// (a digit, an empty text, an HTML or multi-line tool tip, a window title holding a file name or
// "[modified]") is named by only when nothing else reaches the widget, and then `reason` says so
// beside the name.
// A null string, with the reason in `reason` and in lastFailureReason() (which a name clears),
// when no name can address the widget: it is null,
// has neither an object name nor a button text (or only ones holding a "."), or every name made
// from the way down to it reaches another widget first; the reason names a unique object name
// to set. GUI thread only; the cost is linear in the size of the widget tree.
VEL_EXPORT QString hierarchyNameOf(QWidget* widget, QString& reason);
VEL_EXPORT QString hierarchyNameOf(QWidget* widget);

// Items listed below one widget at most (its rows, a tree's items at every level, its tabs or
// entries, a menu's items at every level), in the order shown, each item's children right after
// it; the rest are counted where they were left out.
constexpr int kMaxInspectedItemsPerView = 1000;
// Cells listed below one table row at most: its first shown columns.
constexpr int kMaxInspectedCellsPerRow = 32;
// Levels of items listed below a widget at most (a tree's nodes, a row's cells); the children of
// the deepest level are counted, not listed.
constexpr int kMaxInspectedItemDepth = 24;
// Levels of child widgets listed below a window at most; deeper children are counted.
constexpr int kMaxInspectedWidgetDepth = 64;

// One item of a widget, as the inspector reports it.
struct VEL_EXPORT Vel_InspectedItem {
    // "list item", "tree item", "table row", "table cell", "tab", "combo entry", "menu item"
    QString kind;
    QString text; // as shown: a row's text in the column that names it, a tab's or menu item's
                  // text without its mnemonic "&"
    // A view's item: its full hierarchy name, checked to resolve back to exactly this item (see
    // widgetTree). A menu item: the path ("File.Open", "Edit.Find.Next") that menuBarSelect
    // takes after the node's menuBarName; an item of a context menu: the item contextMenuSelect
    // takes ("ContextMenu.Copy", or "Copy" in a menu without a name). Null when none does.
    QString name;
    QString unnamedReason;             // why, when name is null
    QList<Vel_InspectedItem> children; // a tree item's, a table row's cells, a submenu's items
    int childrenLeftOut = 0;           // children not listed, for the bounds
};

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
    QString hierarchyName; // null when no name can address the widget
    // Why, when hierarchyName is null; beside a name, that only a value the program changes
    // reaches the widget.
    QString unnamedReason;
    QList<Vel_WidgetTreeNode> children; // child widgets that are not windows of their own
    int childrenLeftOut = 0;            // child widgets below kMaxInspectedWidgetDepth
    // The items of a list, tree or table view, a tab widget or tab bar (a tab widget's own bar
    // lists none: the tab widget lists its tabs), a combo box (its popup's view lists none), a
    // menu bar or menu; empty for other widgets.
    QList<Vel_InspectedItem> items;
    int itemsLeftOut = 0; // top-level items not listed, for kMaxInspectedItemsPerView
    // A menu bar or menu: the name menuBarSelect takes as its first argument for its items'
    // paths (the bar's own name, else that of the main window it belongs to; a menu that a menu
    // bar opens goes by that bar, its paths from the bar's titles); null otherwise.
    QString menuBarName;
    // A menu that no menu bar opens: its items are contextMenuSelect's (contextMenu true), on
    // the widget named contextMenuTarget, which opens it; null, with contextMenuReason, when the
    // inspector cannot tell which widget that is.
    bool contextMenu = false;
    QString contextMenuTarget;
    QString contextMenuReason;
};

// Every top-level window (in the order name resolution tries them) with its widgets, each named
// as hierarchyNameOf names it, and their items, bounded. An item's name is the widget's name
// followed by the item's node, then its children's (texts where they name the item back,
// positions "#row" otherwise, as nameAt names them: `Entries.Mail.Username`, `Pages.Advanced`).
// Only an item that has children (the model's hasChildren below its own index, as the view
// asks) lists them, at most kMaxInspectedItemDepth levels deep. An item of a shown view is named
// only when the view has laid it out (it has a rectangle there, or it waits below a collapsed
// node that the pointer operations open).
// A top-level item's name is checked by the name engine: the resolver's reading with items and,
// for a shown widget, the finder's both give exactly that item. A name resolves node by node
// without going back, so the name of a child below a checked item resolves exactly where that
// item's does and then takes the child node: the child is checked there, among its siblings.
// A repeated text names only its first item, so later ones go straight to their positions. A
// model that fetches more rows when asked is never asked: where only a position would name an
// item there (a full search would fetch), its name is null with the reason. GUI thread only;
// empty elsewhere.
VEL_EXPORT QList<Vel_WidgetTreeNode> widgetTree();

// The same tree as variant maps and lists (keys: class, objectName, buttonText, geometry with
// x, y, width, height, visible, enabled, focus, name (null when unnamed), reason, children,
// childrenLeftOut, items, itemsLeftOut, menuBar (null unless a menu bar or a menu it opens),
// contextMenu, contextMenuTarget (null unless known), contextMenuReason), each item a map with
// kind, text, name (null when unnamed), reason, children (its items), itemsLeftOut; ready for
// JSON, nested at most as deep as the bounds above allow.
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
