// Items of the widgets that hold them, as name nodes read them: the rows of list views, the
// nodes of tree views, the rows and cells of table views, the tabs of tab bars and the entries
// of combo boxes. The name engine reads item nodes through these; so do the item properties,
// the item texts and the inspector.
#pragma once

#include "RoxCoreExport.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>

class QComboBox;

namespace Rox_ItemNodes {

// The most fetchMore calls one look-up makes on one parent: a lazy model that always has more
// cannot keep a look-up going for ever.
inline constexpr int kMaxFetchRounds = 10000;

enum class Kind { None, ListItem, TreeItem, TableRow, TableCell, Tab, ComboEntry };

struct ROXCORE_EXPORT Item {
    Kind kind = Kind::None;
    QWidget* holder = nullptr;   // the view, the tab bar or the combo box
    QPersistentModelIndex index; // a view's or combo box's item; a tree's or table's row: the
                                 // cell of its rowColumn
    int tab = -1;                // a tab bar's tab
    bool valid() const;
};

// One text test of a node `{text=value}` / `{text~=part}`.
struct TextTest {
    QString value;
    bool contains = false;
};

// What an item node asks for: its text (compared exactly), or text tests, then a position
// `#row` or `#row,column` (from 0), tried only when no text matches.
struct NodeTest {
    QString text;
    bool byTests = false;
    QVector<TextTest> tests;
    int row = -1;
    int column = -1; // -1: the item's own column
};

// Reads a node as an item node; false when it can name no item (an empty or quoted node).
ROXCORE_EXPORT bool readNode(const QString& node, NodeTest& test);

// The widget whose items `widget` gives: a view, a tab bar (a tab widget gives its bar) or a
// combo box; null for any other widget.
ROXCORE_EXPORT QWidget* itemHolder(QWidget* widget);

// The first item of `holder` (as itemHolder gives) that `test` names, in model order; lazy
// models are asked to fetch while it is looked for.
ROXCORE_EXPORT Item findItem(QWidget* holder, const NodeTest& test);

// Below `parent`: a tree item's child (else, for a row, its cell by its column's header text,
// as a tree view drawn as a table shows it), or a table row's cell by its column's header text.
ROXCORE_EXPORT Item findChild(const Item& parent, const NodeTest& test);

// What a tree path reads to: the item (invalid when none), and for a miss how far it went.
struct TreePath {
    Item item;
    int levels = 0;  // the most levels matched on any way down
    Item deepest;    // the last item matched on that way (invalid when no level matched)
    QString missing; // the text of the level that matched nothing there
};
using TreePathAccept = std::function<bool(const QModelIndex&)>;
// The item of a tree view at a tree path's pieces (the path split on every ".", as
// Rox_NameEngine::treePathPieces splits it and as a name's nodes are split). Each level is a
// piece read as an item node (its text, {text~=part}, #row); a piece that ends in "\" is tried
// as it is first, then joined to the next piece with a "." (the "\" dropped). Depth-first, so
// where a text repeats the first complete match wins; `accept`, when given, must take the last
// item. A level's text is its row's in rowColumn; the last level below a row that no child
// takes may be the row's cell by its header, as findChild reads it. Lazy models fetch as for
// findItem. The one path reader of item names below a tree, the
// tree operations and the host's trees.
ROXCORE_EXPORT TreePath readTreePath(QWidget* tree, const QStringList& pieces,
                                     const TreePathAccept& accept = TreePathAccept());

// The model column a row of `holder` is named by, read in and aimed at: a table's or tree's
// first shown column in its header's order (so `#row,column` is the one form that reaches a
// hidden column), a list's or combo box's model column; -1 for any other widget, or when every
// column is hidden.
ROXCORE_EXPORT int rowColumn(const QWidget* holder);

// Whether findChild can find anything below an item of this kind.
ROXCORE_EXPORT bool hasChildren(Kind kind);

// The text the item shows: a model item's display text, a tab's text.
ROXCORE_EXPORT QString itemText(const Item& item);

// The part of the item's visual rectangle inside its view's viewport (a combo entry's: inside
// its open popup's; a tab's: inside its bar), in global screen pixels; a combo entry while its
// popup is closed: where a press opens it, the whole box or an editable box's arrow. Invalid when
// the item is not laid out (a collapsed parent) or no part of it is inside (scrolled out). A
// row wider than its view is aimed at in the part that shows, never off the screen.
ROXCORE_EXPORT QRect globalRect(const Item& item);

// Whether the item is shown: its holder shown, its row and column not hidden, every tree node
// above it expanded, a tab not hidden, a combo entry's popup open. An item that is only
// scrolled out of its view is shown, since a scroll brings it without opening anything; one
// below a collapsed node or in a closed list is not.
ROXCORE_EXPORT bool isShown(const Item& item);

// Why the item is not shown, as a part of a sentence ("the item "Section A" of QTreeView
// "outline" is below the collapsed node "Chapter 2""); empty when it is shown.
ROXCORE_EXPORT QString whyNotShown(const Item& item);

// Why globalRect gives no rectangle: whyNotShown's answer when there is one, else that no part
// of the item is inside its view; empty when it gives one.
ROXCORE_EXPORT QString whyNoRect(const Item& item);

// Scrolls the view so that the item is shown (expanding its parents in a tree).
ROXCORE_EXPORT void reveal(const Item& item);

// An item's pseudo-property: text, selected, current, checked (the check state, 0 to 2), expanded
// (tree items), enabled, row, column, toolTip; invalid for any other name or one the item does
// not have (an item without a check state has no "checked").
ROXCORE_EXPORT QVariant itemProperty(const Item& item, const QByteArray& property);

// The texts below `holder` (parent null) or below the item `parent` (a tree item's children, a
// table row's cells), as shown: each row the texts of its shown columns in the order shown (a
// list, a combo box and a tab bar one text a row); hidden rows left out, nothing fetched. At
// most `maxRows` rows; `more` counts those left out.
ROXCORE_EXPORT QVector<QStringList> childTexts(QWidget* holder, const Item* parent, int maxRows,
                                               int& more);

// The items below `holder` (parent null) or below the item `parent` (a tree item's children, a
// table row's shown cells), those childTexts reads the texts of, in the same order: a view's or
// combo box's rows (a table's as table rows), a tab bar's shown tabs, a row's cells in the order
// shown. At most `maxItems`; `more` counts those left out. Nothing fetched.
ROXCORE_EXPORT QVector<Item> childItems(QWidget* holder, const Item* parent, int maxItems,
                                        int& more);

// The item of `holder` at a point in global screen pixels (a table's cell, a tree's item in the
// column there); an invalid item where there is none.
ROXCORE_EXPORT Item itemAt(QWidget* holder, const QPoint& globalPoint);

// Whether a press on `at` (as itemAt gives it) is a press on `item`: the same tab, list item or
// cell; for a tree item or a table row, any column of its row.
ROXCORE_EXPORT bool isPressOn(const Item& item, const Item& at);
// The nodes that name `item` below its holder: each text as it is where it can be a node (a
// text with a full stop by {text~='part'}), else its position; with `byPosition`, positions
// only. The caller proves them by resolving the name back.
ROXCORE_EXPORT QStringList nodesOf(const Item& item, bool byPosition);

// The one node that names `item` below the item above it (a tree item's parent, a cell's row)
// or, at the top, below its holder: the last of nodesOf's, except that a cell is named by its
// column's header text, or with `byPosition` by "#column". The caller proves it.
ROXCORE_EXPORT QString nodeOf(const Item& item, bool byPosition);

// The tab page a tab widget shows for a tab, else null.
ROXCORE_EXPORT QWidget* tabPage(const Item& item);
// The combo box whose popup's list `view` is, else null.
ROXCORE_EXPORT QComboBox* comboOfPopup(QWidget* view);

} // namespace Rox_ItemNodes
