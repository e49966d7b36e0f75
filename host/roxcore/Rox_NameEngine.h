// The one reader of hierarchy names: a name is parsed once into typed nodes and the widget tree
// walked once per window, breadth-first, with one table of node matchers. Name resolution, the
// point-of-interest finder, the waits, the failure reasons, the inspector and the recorder all
// read names through it.
#pragma once

#include "RoxCoreExport.h"
#include "Rox_ItemNodes.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>
#include <QWidget>

class QAbstractButton;
class QAction;

namespace Rox_NameEngine {

// The toolkit's reserved name of its virtual dirty-indicator widget, which no tree search gives.
inline constexpr char kDirtyIndicatorName[] = "ShotlistDirtyIndicator_internal";
// The largest n a selector's [n] takes.
inline constexpr int kMaxSelectorIndex = 1000000;

// One test of a selector's braces: the property's string form equal to, or containing, a value.
struct PropertyTest {
    QByteArray property;
    QString value;
    bool contains = false;
};

// Class[n], Class{prop=value,...}, {prop=value} or Class{...}[n].
struct Selector {
    QByteArray className; // empty: any widget
    QVector<PropertyTest> tests;
    int index = 0; // the n-th visible match, from 0
};

struct Node {
    // Plain: an object name (or a menu action's name or text); Quoted: a button's text;
    // Expander: nodeExpander(PATH), which takes the rest of the name.
    enum Form { Plain, Quoted, Expander };
    Form form = Plain;
    QString text;     // the node as written
    int position = 0; // where it begins in the name
    // Plain nodes that could be selectors: read as selectors only when the name reading of the
    // whole name found nothing.
    bool selectorCandidate = false;
    bool beforeStop = false; // a "." follows the node in its name
};

struct ParsedName {
    QVector<Node> nodes;        // every node, or those before the first empty one
    int emptyNodePosition = -1; // where the first empty node begins, -1 when there is none
    bool holdsEmptyNode() const { return emptyNodePosition >= 0; }
};

// Splits `name` on each "." outside the quoted values of a node's braces ({text='v1.2'} is one
// node; a quoted button node, a bare value and a quote never closed end at the first "." as
// always); with `readExpanders`, a node that begins with "nodeExpander(" takes the rest of the
// name when the name ends with ")". Linear in the name's length.
ROXCORE_EXPORT ParsedName parse(const QString& name, bool readExpanders);

// The first node of `name` and what follows its "."; a name that begins with "." keeps itself
// as the rest, a name without "." has the rest "". The splitting of parseHierarchyNode.
ROXCORE_EXPORT void splitFirstNode(const QString& name, QString& node, QString& rest);

// Reads `text` as a selector; false with `whyNot` (when given) saying what is wrong and at which
// position of the text.
ROXCORE_EXPORT bool readSelector(const QString& text, Selector& selector, QString* whyNot);
// The same for a parsed node: positions are those of its name.
ROXCORE_EXPORT bool readSelectorNode(const Node& node, Selector& selector, QString* whyNot);

// Whether a plain node may be read as a selector: it holds braces or ends with an index. The one
// test of that shape (the item nodes ask it too).
ROXCORE_EXPORT bool couldBeSelector(QStringView node);

// Whether a node is written as a selector: an optional class name right before "{" or "[".
// Such a node that does not read as one is a mistake in the name, not a text that happens to
// hold a brace ("Track [live]" is no selector, "Track[live]" a malformed one).
ROXCORE_EXPORT bool writtenAsSelector(QStringView node);

// The first node of a name that is written as a selector and does not read as one: such a name
// can name nothing that comes later, so a wait on it ends after its first look. node -1: none.
struct Malformation {
    int node = -1;
    QString why; // what is wrong, with its position in the name
    bool found() const { return node >= 0; }
};
ROXCORE_EXPORT Malformation malformation(const ParsedName& parsed);

enum class Visibility {
    AllWidgets, // hidden widgets too, and hidden windows after the visible ones
    ShownOnly   // a hidden widget is passed over with its whole subtree
};

struct Settings {
    Visibility visibility = Visibility::AllWidgets;
    bool menuActions = false; // nodes name actions of a menu bar or menu
    bool expanders = false;   // nodeExpander(PATH) on a Rox_TreeWidget
    // Item nodes below views, tab bars and combo boxes, read only when no widget reading of
    // the whole name finds anything; with revealItems an item is scrolled into view first.
    bool items = false;
    bool revealItems = false;
    // An item is a target only while it is shown (Rox_ItemNodes::isShown): not below a collapsed
    // node nor in a closed list; one only scrolled out of its view still is.
    bool shownItemsOnly = false;
};

// Name resolution's reading: every widget, no actions or expanders.
ROXCORE_EXPORT Settings resolverSettings();
// The finder's: what is on the screen, menu actions, expanders and items.
ROXCORE_EXPORT Settings finderSettings();
// The pointer operations': the finder's, with items scrolled into view. An item (but a tab) that
// has no part inside its view even then is no target.
ROXCORE_EXPORT Settings pointerSettings();
// The waits' and counts': the finder's, with items only while they are shown, so that "there"
// means on the screen (or a scroll away), never below a collapsed node or in a closed list.
ROXCORE_EXPORT Settings shownSettings();

struct Result {
    enum Kind { None, Widget, Action, Expander, Item };
    Kind kind = None;
    QWidget* widget = nullptr; // the widget, the owner of the action or expander, the item's holder
    QAction* action = nullptr;
    // An item: its point is the centre of the part of its visual rectangle inside its view
    // (Rox_ItemNodes::globalRect); the point of its holder while it has no such part (scrolled
    // out, below a collapsed node) and is not revealed (a tab never is: the pointer operations
    // scroll its bar themselves).
    Rox_ItemNodes::Item item;
    QPoint point;                 // in global screen pixels
    bool readAsSelectors = false; // the match, or the miss reported, is of the selector reading
    bool readAsItems = false;     // the match, or the miss reported, is of the item reading

    // On a miss: the deepest match that has a point, in the first window that went that deep
    // (null when the first node matched nothing), and how many nodes it took.
    QWidget* deepest = nullptr;
    int deepestNodes = 0;
    // On a miss: the node that is not a valid selector (-1: none) and why.
    int invalidNode = -1;
    QString invalidWhy;
    // On a miss: why the item that the node after the deepest match names is no target (not
    // shown, or with revealItems no part of it inside its view); empty when no item was named.
    QString itemWhyNot;

    bool found() const { return kind != None; }
};

// Resolves `parsed` from `start` (which the first node may name itself) or, when start is null,
// from each top-level window in Rox_WindowOrder's order, the window itself first; the first
// complete match wins. The name reading (object names, quoted button texts, and with the finder's
// settings menu actions and expanders) is tried over every window first; only when it finds
// nothing, nodes that could be selectors are read as selectors, and only when that finds
// nothing too (and the settings read items), nodes are read as items of the widget before. A parsed
// name holding an empty node names nothing, but is still walked up to that node for the deepest
// match. Linear in the number of nodes, each searched breadth-first from the match before. GUI
// thread only.
ROXCORE_EXPORT Result resolve(const ParsedName& parsed, QWidget* start, const Settings& settings);

// The point a pointer operation aims at on a widget, in global screen pixels: where it takes a
// click (Rox_ButtonClickPoint).
ROXCORE_EXPORT QPoint widgetPointOfInterest(QWidget* widget);

// The node a button answers to: its text, one leading mnemonic "&" left out, in apostrophes.
ROXCORE_EXPORT QString buttonNode(const QAbstractButton* button);

// Whether `node` is the quoted button node of `object`; compared in place, no copies made.
ROXCORE_EXPORT bool matchesButtonNode(const QObject* object, const QString& node);

// The pseudo-property "label": the text of the QLabel whose buddy `widget` is, or of its
// QFormLayout label, with Qt's mnemonic rule applied and a trailing ":" dropped; "" when none.
ROXCORE_EXPORT QString labelOf(const QWidget* widget);

// A window title as shown: Qt's "[*]" placeholder taken out ("[*][*]" shows as "[*]").
ROXCORE_EXPORT QString shownWindowTitle(const QString& title);

// The string form a selector compares for `property` of `widget` (label and windowTitle read
// as above); null when the widget has no such property.
ROXCORE_EXPORT QString propertyText(const QWidget* widget, const QByteArray& property);

// Tree paths: item texts separated by "."; a "." that belongs to a text is written "\.".
inline constexpr char kTreePathEscape = '\\';

// The pieces of a tree path, split on every "." (empty ones kept: "" is one empty piece).
ROXCORE_EXPORT QStringList treePathPieces(const QString& path);

// The item texts of `pieces`: a piece ending in "\" is joined to the next with a "." (the
// backslash dropped). Used where a literal backslash at a text's end is not tried first.
ROXCORE_EXPORT QStringList treePathTexts(const QStringList& pieces);

// The path of each level of `path`, escapes kept: "A\.b.c" gives "A\.b" and "A\.b.c".
ROXCORE_EXPORT QStringList treePathPrefixes(const QString& path);

// `text` as one item text of a tree path: each "." written "\.".
ROXCORE_EXPORT QString escapedTreeText(const QString& text);

} // namespace Rox_NameEngine
