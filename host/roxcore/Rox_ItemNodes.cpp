/*
 * Finds the tabs, rows, cells and entries of Qt's tab bars, combo boxes, lists, tables and trees
 * by text or position, and turns them back into such names. A node is first read into a NodeTest;
 * the search for the widget's kind then compares texts and falls back to a position. The resulting
 * Item, a holder with a model index or a tab number, is what the other functions work on: they
 * report its rectangle, properties, children and the reason it cannot be seen. Searches may make a
 * model fetch more rows; listing children does not.
 */
#include "Rox_ItemNodes.h"

#include "Rox_ActionMatching.h"
#include "Rox_NameEngine.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <functional>

namespace {

using Rox_ItemNodes::Item;
using Rox_ItemNodes::Kind;
using Rox_ItemNodes::NodeTest;

const QLatin1Char kPositionMark('#');
const QLatin1Char kPositionSeparator(',');
const QByteArray kTextProperty("text");

// Where a press opens a closed combo box's popup, in the box's coordinates: anywhere on it, but
// only on the arrow of an editable one, whose text field keeps presses for itself.
QRect comboOpenerRect(const QComboBox& combo) {
    if (!combo.isEditable())
        return combo.rect();
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = true;
    option.frame = combo.hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect arrow =
        combo.style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo)
            .intersected(combo.rect());
    // A style that reports no arrow, or one outside the box, leaves the whole box as the target,
    // so the caller gets a place to press either way.
    return arrow.isEmpty() ? combo.rect() : arrow;
}

// With literal set, or for a node without tests, the text must equal the whole node; otherwise
// each test must hold. A node asking for a text that contains "Sec" accepts "Section A" in the
// second way and only its own written form in the first.
bool textMatches(const NodeTest& test, const QString& text, bool literal) {
    if (!test.byTests || literal)
        return text == test.text;
    for (const Rox_ItemNodes::TextTest& one : test.tests) {
        if (one.contains ? !text.contains(one.value) : text != one.value)
            return false;
    }
    return true;
}

bool readNumber(QStringView digits, int& number) {
    if (digits.isEmpty())
        return false;
    // Only ASCII digits pass, which keeps out signs and spaces that toInt would accept; a number
    // too large for int fails in the conversion. The number is to be used only on true.
    for (QChar c : digits) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    bool ok = false;
    number = digits.toString().toInt(&ok);
    return ok;
}

// #row or #row,column.
void readPosition(const QString& node, NodeTest& test) {
    if (!node.startsWith(kPositionMark))
        return;
    const QStringView rest = QStringView(node).mid(1);
    const int comma = rest.indexOf(kPositionSeparator);
    int row = -1;
    int column = -1;
    if (comma < 0) {
        if (readNumber(rest, row))
            test.row = row;
        return;
    }
    // Both numbers must be readable or neither is stored: "#2,1" gives row 2 and column 1, while
    // "#2,x" and "#2," leave the test without a position.
    if (readNumber(rest.left(comma), row) && readNumber(rest.mid(comma + 1), column)) {
        test.row = row;
        test.column = column;
    }
}

using Hidden = std::function<bool(int row)>;

// Each row below `parent` whose text in `column` passes `test` and is not hidden, in order,
// the model fetching more as the search reaches its end, until `take` takes one (its row) or
// there are no more (-1).
int eachRowByText(QAbstractItemModel* model, const QModelIndex& parent, int column,
                  const NodeTest& test, const Hidden& hidden, bool literal,
                  const std::function<bool(int row)>& take) {
    // Kept across the fetch rounds, so that each row is offered once and a round after a fetch
    // goes on with the new rows.
    int row = 0;
    for (int rounds = 0;; ++rounds) {
        const int count = model->rowCount(parent);
        for (; row < count; ++row) {
            // The order matters: take sees only rows that match and are not hidden, and since it
            // may search a whole subtree it is asked last. Its false sends the search on to the
            // next row.
            if (textMatches(test, model->index(row, column, parent).data().toString(), literal) &&
                !(hidden && hidden(row)) && take(row))
                return row;
        }
        if (rounds >= Rox_ItemNodes::kMaxFetchRounds || !model->canFetchMore(parent))
            return -1;
        model->fetchMore(parent);
        if (model->rowCount(parent) == count)
            return -1; // a model that fetches later: a wait asks again
    }
}

// The first such row; -1 when none.
int findRowByText(QAbstractItemModel* model, const QModelIndex& parent, int column,
                  const NodeTest& test, const Hidden& hidden, bool literal) {
    return eachRowByText(model, parent, column, test, hidden, literal, [](int) { return true; });
}

// Whether `row` exists below `parent`, fetching until it does or the model has no more.
bool rowExists(QAbstractItemModel* model, const QModelIndex& parent, int row) {
    // Expects a row of at least 0. With 100 rows loaded and row 120 asked for, the model is told
    // to fetch until more than 120 are there, the round limit is reached or a fetch adds nothing.
    for (int rounds = 0;; ++rounds) {
        const int count = model->rowCount(parent);
        if (row < count)
            return true;
        if (rounds >= Rox_ItemNodes::kMaxFetchRounds || !model->canFetchMore(parent))
            return false;
        model->fetchMore(parent);
        if (model->rowCount(parent) == count)
            return false;
    }
}

struct Row {
    int row = -1;
    bool byPosition = false; // found by #row rather than by its text
};

// A row of a model-backed holder: by text first, then by position where `positions` allows.
Row findRow(QAbstractItemModel* model, const QModelIndex& parent, int column, const NodeTest& test,
            const Hidden& hidden, bool positions) {
    // A missing model or a column of -1, which stands for a view with no shown column, finds
    // nothing; the row stays -1, and the callers' index for it is invalid and becomes an empty
    // Item.
    Row found;
    if (!model || column < 0)
        return found;
    // A text that reads as tests is first looked for as it is written.
    if (test.byTests)
        found.row = findRowByText(model, parent, column, test, hidden, true);
    if (found.row < 0)
        found.row = findRowByText(model, parent, column, test, hidden, false);
    // The position comes last, so a row whose text is "#3" wins over the row numbered 3. Hidden
    // rows are passed over by text but not by number; shownState names the obstacle later.
    if (found.row < 0 && positions && test.row >= 0 && rowExists(model, parent, test.row)) {
        found.row = test.row;
        found.byPosition = true;
    }
    return found;
}

// The column a row of a table or tree is read by and aimed at: its first shown one in the
// header's order, so that a hidden key column or a moved section names no row.
int firstShownColumn(const QHeaderView* header) {
    // Visual positions are walked and logical ones returned: with the sections shown in the order
    // 2, 0, 1 the answer is 2, or 0 if section 2 is hidden. With no shown section it is -1.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

int firstShownColumn(const QTableView* table) {
    return firstShownColumn(table->horizontalHeader());
}

int firstShownColumn(const QTreeView* tree) {
    return firstShownColumn(tree->header());
}

// An invalid index gives the empty Item, so the searches can pass on the index of a row they did
// not find without testing it first.
Item modelItem(Kind kind, QWidget* holder, const QModelIndex& index) {
    Item item;
    if (!index.isValid())
        return item;
    item.kind = kind;
    item.holder = holder;
    item.index = index;
    return item;
}

Item findTab(QTabBar* bar, const NodeTest& test) {
    Item item;
    int found = -1;
    // Hidden tabs are passed over by text, and a tab labelled "&General" is compared as "General".
    // The first match ends the loop.
    for (int i = 0; i < bar->count() && found < 0; ++i) {
        if (bar->isTabVisible(i) &&
            textMatches(test, Rox_ActionMatching::textWithoutMnemonic(bar->tabText(i)), false))
            found = i;
    }
    // A number may name a hidden tab, and it counts from 0 with hidden tabs included. A node with
    // a column, such as "#1,2", names no tab by position.
    if (found < 0 && test.column < 0 && test.row >= 0 && test.row < bar->count())
        found = test.row;
    if (found < 0)
        return item;
    item.kind = Kind::Tab;
    item.holder = bar;
    item.tab = found;
    return item;
}

Item findInView(QAbstractItemView* view, const NodeTest& test) {
    QAbstractItemModel* model = view->model();
    if (!model)
        return Item();
    const QModelIndex root = view->rootIndex();
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        const int first = firstShownColumn(tree);
        const Row found = findRow(
            model, root, first, test, [tree, &root](int r) { return tree->isRowHidden(r, root); },
            true);
        // A column is honoured only when the row was found by its number: "#2,1" names the cell in
        // column 1 of row 2, while a row found by its text is aimed at in the first shown column.
        const int column = found.byPosition && test.column >= 0 ? test.column : first;
        return modelItem(Kind::TreeItem, tree, model->index(found.row, column, root));
    }
    if (auto* table = qobject_cast<QTableView*>(view)) {
        const int first = firstShownColumn(table);
        const Row found = findRow(
            model, root, first, test, [table](int r) { return table->isRowHidden(r); }, true);
        if (found.byPosition && test.column >= 0)
            return modelItem(Kind::TableCell, table, model->index(found.row, test.column, root));
        return modelItem(Kind::TableRow, table, model->index(found.row, first, root));
    }
    if (auto* list = qobject_cast<QListView*>(view)) {
        // A list shows one column, so a node with a column is refused as a position, though it can
        // still match a row's text.
        const Row found = findRow(
            model, root, list->modelColumn(), test, [list](int r) { return list->isRowHidden(r); },
            test.column < 0);
        return modelItem(Kind::ListItem, list, model->index(found.row, list->modelColumn(), root));
    }
    return Item();
}

Item findEntry(QComboBox* combo, const NodeTest& test) {
    QAbstractItemModel* model = combo->model();
    const QModelIndex root = combo->rootModelIndex();
    // No hidden test is given, since hidden rows are known only to the popup's view, which may not
    // exist yet; shownState checks them once the list is open.
    const Row found = findRow(model, root, combo->modelColumn(), test, nullptr, test.column < 0);
    return modelItem(Kind::ComboEntry, combo, model->index(found.row, combo->modelColumn(), root));
}

// A table row's cell by its column's header text, in the order shown, else by `#column`.
Item findCell(const Item& row, const NodeTest& test) {
    auto* table = qobject_cast<QTableView*>(row.holder);
    const QAbstractItemModel* model = row.index.model();
    // Below a row a lone number is a column, held in test.row: "#2" is the cell in column 2.
    // "#2,1" has no meaning here and is refused before the headers are read.
    if (!table || !model || test.column >= 0)
        return Item();
    const QHeaderView* header = table->horizontalHeader();
    const QModelIndex parent = row.index.parent();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!table->isColumnHidden(logical) &&
            textMatches(test, model->headerData(logical, Qt::Horizontal).toString(), false))
            return modelItem(Kind::TableCell, table, row.index.sibling(row.index.row(), logical));
    }
    if (test.row >= 0 && test.row < model->columnCount(parent))
        return modelItem(Kind::TableCell, table, row.index.sibling(row.index.row(), test.row));
    return Item();
}

// A tree row's cell by its column's header text, in the order shown, as a table's: a tree view
// drawn as a table names its cells so.
Item findTreeCell(QTreeView* tree, const QModelIndex& row, const NodeTest& test) {
    const QAbstractItemModel* model = row.model();
    // An empty text would otherwise match a column that has no header text.
    if (!model || test.text.isEmpty())
        return Item();
    const QHeaderView* header = tree->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) &&
            textMatches(test, model->headerData(logical, Qt::Horizontal).toString(), false))
            return modelItem(Kind::TreeItem, tree, row.sibling(row.row(), logical));
    }
    return Item();
}

// A child row first; where none has the text, the row's cell by its header.
Item findTreeChild(const Item& parent, const NodeTest& test) {
    auto* tree = qobject_cast<QTreeView*>(parent.holder);
    if (!tree || !parent.index.isValid())
        return Item();
    // Child rows hang below column 0 by Qt's convention, whichever cell of the row the parent item
    // stands for. The cast is needed because the search may call fetchMore, which is not const.
    const QModelIndex node = parent.index.sibling(parent.index.row(), 0);
    auto* model = const_cast<QAbstractItemModel*>(node.model());
    const int first = firstShownColumn(tree);
    const Row found = findRow(
        model, node, first, test, [tree, &node](int r) { return tree->isRowHidden(r, node); },
        true);
    // Only a row has cells: a cell reached by its header has none of its own.
    if (found.row < 0)
        return parent.index.column() == first ? findTreeCell(tree, node, test) : Item();
    const int column = found.byPosition && test.column >= 0 ? test.column : first;
    return modelItem(Kind::TreeItem, tree, model->index(found.row, column, node));
}

// A null QVariant stands for a property that a tab does not have, as in modelProperty. A bar has
// one current tab, which is also the selected one.
QVariant tabProperty(const QTabBar* bar, int tab, const QByteArray& property) {
    if (property == "selected" || property == "current")
        return bar->currentIndex() == tab;
    if (property == "enabled")
        return bar->isTabEnabled(tab);
    if (property == "row")
        return tab;
    if (property == "toolTip")
        return bar->tabToolTip(tab);
    return QVariant();
}

// A table row stands for its first shown cell: selected when that cell or the whole row is,
// current when the current cell is in the row.
QVariant modelProperty(const Item& item, const QByteArray& property) {
    const QModelIndex index = item.index;
    const bool row = item.kind == Kind::TableRow;
    if (auto* combo = qobject_cast<const QComboBox*>(item.holder)) {
        if (property == "selected" || property == "current")
            return combo->currentIndex() == index.row();
    } else if (auto* view = qobject_cast<const QAbstractItemView*>(item.holder)) {
        const QItemSelectionModel* selection = view->selectionModel();
        if (property == "selected")
            return selection && (selection->isSelected(index) ||
                                 (row && selection->isRowSelected(index.row(), index.parent())));
        if (property == "current")
            return row ? view->currentIndex().row() == index.row() &&
                             view->currentIndex().parent() == index.parent()
                       : view->currentIndex() == index;
    }
    if (property == "checked") {
        // An item without a check state gives no value rather than 0, which would read as
        // unchecked; otherwise 0, 1 and 2 are Qt's unchecked, partly checked and checked.
        const QVariant state = index.data(Qt::CheckStateRole);
        return state.isValid() ? QVariant(state.toInt()) : QVariant();
    }
    if (property == "expanded") {
        // Expansion belongs to the row and is asked for column 0, so a cell in another column
        // answers for its row.
        auto* tree = qobject_cast<const QTreeView*>(item.holder);
        return tree ? QVariant(tree->isExpanded(index.sibling(index.row(), 0))) : QVariant();
    }
    if (property == "enabled")
        return index.flags().testFlag(Qt::ItemIsEnabled);
    if (property == "row")
        return index.row();
    if (property == "column")
        return row ? QVariant() : QVariant(index.column());
    if (property == "toolTip")
        return index.data(Qt::ToolTipRole).toString();
    return QVariant();
}

// The shown columns of a view in the order shown; a list or combo box shows one.
QVector<int> shownColumns(QWidget* holder) {
    QVector<int> columns;
    const QHeaderView* header = nullptr;
    const QAbstractItemView* view = qobject_cast<QAbstractItemView*>(holder);
    if (auto* table = qobject_cast<QTableView*>(holder))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(holder))
        header = tree->header();
    if (header) {
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                columns.append(logical);
        }
    } else if (auto* list = qobject_cast<const QListView*>(view)) {
        columns.append(list->modelColumn());
    } else if (auto* combo = qobject_cast<QComboBox*>(holder)) {
        columns.append(combo->modelColumn());
    }
    return columns;
}

// The parent matters only for a tree; tables and lists are asked by row number alone. A combo box
// itself gives false, so its popup's view has to be passed to learn about hidden entries.
bool rowHidden(QWidget* holder, int row, const QModelIndex& parent) {
    if (auto* tree = qobject_cast<QTreeView*>(holder))
        return tree->isRowHidden(row, parent);
    if (auto* table = qobject_cast<QTableView*>(holder))
        return table->isRowHidden(row);
    if (auto* list = qobject_cast<QListView*>(holder))
        return list->isRowHidden(row);
    return false;
}

// The view of a combo box's popup, null while it was never made: QComboBox::view() makes it,
// and a look-up must not add widgets to the tree it reads.
QAbstractItemView* madePopupView(QComboBox* combo) {
    return combo->findChild<QAbstractItemView*>() ? combo->view() : nullptr;
}

// Of parts of equal length the first is kept: "ab.cd.e" gives "ab". A text of stops alone gives an
// empty result.
QString longestPartWithoutStop(const QString& text) {
    QString longest;
    for (const QString& part : text.split(QLatin1Char('.'))) {
        if (part.size() > longest.size())
            longest = part;
    }
    return longest;
}

// A text as one node: as it is, or as a test on its longest part without a stop; a null string
// where neither can be (an empty text, or one read as something else).
QString textNode(const QString& text) {
    // These beginnings and endings have a meaning of their own in readNode or the name engine, so
    // a text with one of them cannot stand for itself.
    if (text.isEmpty() || text.startsWith(kPositionMark) || text.startsWith(QLatin1Char('{')) ||
        text.startsWith(QLatin1Char('\'')) || text.endsWith(QLatin1Char(']')))
        return QString();
    // As it is only where the engine does not take it for a selector first ("a{b" would be).
    if (!text.contains(QLatin1Char('.')))
        return Rox_NameEngine::couldBeSelector(text) ? QString() : text;
    // A stop would split the node, so a text with stops is named by a piece of it: "v1.25 beta"
    // becomes {text~='25 beta'}. The search then takes the first row whose text holds that part.
    const QString part = longestPartWithoutStop(text);
    if (part.isEmpty())
        return QString();
    QString escaped = part;
    // Backslashes go first; done after the quotes, this would double the ones put before them.
    // "it's" becomes "it\'s".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QStringLiteral("{text~='") + escaped + QStringLiteral("'}");
}

QString positionNode(int row, int column = -1) {
    QString node = kPositionMark + QString::number(row);
    if (column >= 0)
        node += kPositionSeparator + QString::number(column);
    return node;
}

QString nodeFor(const QString& text, int row, bool byPosition) {
    const QString node = byPosition ? QString() : textNode(text);
    // A null string from textNode is the sign that the text cannot be used: row 4 with an empty
    // text is then named "#4".
    return node.isNull() ? positionNode(row) : node;
}

// ---- Shown items and their reasons ---------------------------------------------------------

// What keeps an item off the screen, in the order asked.
enum class Obstacle { No, Holder, Row, Column, Collapsed, Tab, ListClosed };

struct ShownState {
    Obstacle hidden = Obstacle::No;
    QModelIndex collapsed; // the outermost collapsed node above a tree item: opened first
};

ShownState shownState(const Item& item) {
    ShownState state;
    // Needs a valid item. The checks go from the holder inwards and stop at the first obstacle, so
    // a hidden holder is reported even when the row is hidden too.
    if (!item.holder->isVisible()) {
        state.hidden = Obstacle::Holder;
        return state;
    }
    if (item.kind == Kind::Tab) {
        if (!static_cast<const QTabBar*>(item.holder)->isTabVisible(item.tab))
            state.hidden = Obstacle::Tab;
        return state;
    }
    const QModelIndex index = item.index;
    if (auto* combo = qobject_cast<QComboBox*>(item.holder)) {
        QAbstractItemView* popup = madePopupView(combo);
        // An entry can only be seen in the popup, so a popup never made and one made but closed
        // count alike.
        if (!popup || !popup->isVisible())
            state.hidden = Obstacle::ListClosed;
        else if (rowHidden(popup, index.row(), index.parent()))
            state.hidden = Obstacle::Row;
        return state;
    }
    if (rowHidden(item.holder, index.row(), index.parent())) {
        state.hidden = Obstacle::Row;
        return state;
    }
    if (auto* table = qobject_cast<QTableView*>(item.holder)) {
        if (table->isColumnHidden(index.column()))
            state.hidden = Obstacle::Column;
        return state;
    }
    auto* tree = qobject_cast<QTreeView*>(item.holder);
    if (!tree)
        return state;
    if (tree->isColumnHidden(index.column())) {
        state.hidden = Obstacle::Column;
        return state;
    }
    const QModelIndex root = tree->rootIndex();
    // The loop climbs from the parent to the root and overwrites collapsed at each collapsed node,
    // so the outermost one remains: with A and B below it both collapsed, A is kept. A hidden row
    // on the way up ends it, as expanding nodes would not show the item.
    for (QModelIndex up = index.parent(); up.isValid() && up != root; up = up.parent()) {
        if (rowHidden(tree, up.row(), up.parent())) {
            state.hidden = Obstacle::Row;
            return state;
        }
        if (!tree->isExpanded(up))
            state.collapsed = up;
    }
    if (state.collapsed.isValid())
        state.hidden = Obstacle::Collapsed;
    return state;
}

QString quotedText(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A widget as the toolkit's reasons show one: its class and its quoted object name.
QString describeWidget(const QWidget* widget) {
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    if (widget->objectName().isEmpty())
        return QStringLiteral("an unnamed ") + className;
    return className + QLatin1Char(' ') + quotedText(widget->objectName());
}

// The widget an item's name goes through: a tab widget for the tabs of its own bar.
const QWidget* namedHolder(const Item& item) {
    if (item.kind == Kind::Tab) {
        auto* tabs = qobject_cast<const QTabWidget*>(item.holder->parentWidget());
        if (tabs && tabs->tabBar() == item.holder)
            return tabs;
    }
    return item.holder;
}

QString kindWord(Kind kind) {
    switch (kind) {
    case Kind::TableRow:
        return QStringLiteral("row");
    case Kind::TableCell:
        return QStringLiteral("cell");
    case Kind::Tab:
        return QStringLiteral("tab");
    case Kind::ComboEntry:
        return QStringLiteral("entry");
    default:
        return QStringLiteral("item");
    }
}

// "the item "Section A" of QTreeView "outline"".
QString describeItem(const Item& item) {
    return QStringLiteral("the ") + kindWord(item.kind) + QLatin1Char(' ') +
           quotedText(Rox_ItemNodes::itemText(item)) + QStringLiteral(" of ") +
           describeWidget(namedHolder(item));
}

// What the item is clipped to, as its reasons name it.
QString viewWord(Kind kind) {
    switch (kind) {
    case Kind::Tab:
        return QStringLiteral("its bar");
    case Kind::ComboEntry:
        return QStringLiteral("its list");
    default:
        return QStringLiteral("its view");
    }
}

// Whether the item has a rectangle at all, inside its view or not.
bool laidOut(const Item& item) {
    // Does not clip, unlike globalRect: this tells an item scrolled out of sight from one that has
    // no place yet.
    if (item.kind == Kind::Tab)
        return static_cast<const QTabBar*>(item.holder)->tabRect(item.tab).isValid();
    QAbstractItemView* view = qobject_cast<QAbstractItemView*>(item.holder);
    if (auto* combo = qobject_cast<QComboBox*>(item.holder))
        view = madePopupView(combo);
    return view && view->visualRect(item.index).isValid();
}

// A tree path, level by level, trying every item a level's node names before giving up on it.
class TreePathReader {
public:
    // Pieces and accept are kept by reference, so both must outlive the reader; readTreePath uses
    // it within one expression.
    TreePathReader(QTreeView* tree, const QStringList& pieces,
                   const Rox_ItemNodes::TreePathAccept& accept)
        : tree_(tree), model_(tree->model()), column_(firstShownColumn(tree)), pieces_(pieces),
          accept_(accept) {}

    Rox_ItemNodes::TreePath read() {
        if (!model_ || pieces_.isEmpty())
            return path_;
        if (below(tree_->rootIndex(), 0, 0, Item()))
            return path_;
        // Rows first along every way down (an escaped stop, a namesake further on), and only
        // then a row's cell by its header at the end; a miss is told as the rows read it.
        Rox_ItemNodes::TreePath miss = path_;
        cells_ = true;
        if (below(tree_->rootIndex(), 0, 0, Item()))
            return path_;
        // The second run may have overwritten path_ with its own miss, so the copy taken after the
        // first is returned.
        return miss;
    }

private:
    // The level whose first piece is pieces_[first], below `parent` (column 0).
    bool below(const QModelIndex& parent, int first, int level, const Item& parentItem) {
        // A piece ending in the escape character may have been cut at a stop that belongs to the
        // text. Each round tries the text as it stands, then drops the escape and joins the next
        // piece: with E as the escape, "v1E" and "2" are tried as "v1E" and then as "v1.2". The
        // shorter reading goes first.
        QString text = pieces_.at(first);
        for (int next = first + 1;; ++next) {
            const bool last = next == pieces_.size();
            NodeTest test;
            if (!Rox_ItemNodes::readNode(text, test)) {
                test = NodeTest();
                test.text = text; // an empty or quoted text is a text all the same
            }
            if (rows(parent, test, next, last, level))
                return true;
            if (last || !text.endsWith(QLatin1Char(Rox_NameEngine::kTreePathEscape)))
                break;
            text.chop(1);
            text += QLatin1Char('.') + pieces_.at(next);
        }
        // The deepest miss is the one reported, the latest among equals: levels counts the levels
        // matched above it, deepest is the row they ended at and missing the first text still to
        // be found.
        if (level >= path_.levels && !path_.item.valid()) {
            path_.levels = level;
            path_.deepest = parentItem;
            path_.missing = Rox_NameEngine::treePathTexts(pieces_.mid(first)).value(0);
        }
        return false;
    }

    // The rows the node names, as findRow orders them (the literal text of tests first, then
    // the tests, then the position), each tried with the rest of the path below it.
    bool rows(const QModelIndex& parent, const NodeTest& test, int next, bool last, int level) {
        if (column_ < 0)
            return false; // every column hidden: no row shows a text
        const Hidden hidden = [this, &parent](int r) { return tree_->isRowHidden(r, parent); };
        // Works as the callback of eachRowByText, so false does not end the search but asks for
        // the next row. With two rows "A" and the path A.B, where only the second has a child "B",
        // the first is tried, fails below and the second is taken.
        const auto take = [&](int row, bool byPosition) {
            // Only the last level may keep a written column; on the way down the position serves
            // just to pick the row.
            const int column = byPosition && test.column >= 0 && last ? test.column : column_;
            const QModelIndex index = model_->index(row, column, parent);
            if (!index.isValid())
                return false;
            const Item here = modelItem(Kind::TreeItem, tree_, index);
            if (last)
                return reached(here, level);
            return below(index.sibling(row, 0), next, level + 1, here);
        };
        const auto byText = [&](int row) { return take(row, false); };
        if (test.byTests && eachRowByText(model_, parent, column_, test, hidden, true, byText) >= 0)
            return true;
        if (eachRowByText(model_, parent, column_, test, hidden, false, byText) >= 0)
            return true;
        if (test.row >= 0 && rowExists(model_, parent, test.row) && take(test.row, true))
            return true;
        // The last level below a row that no child takes: the row's cell by its header.
        if (!cells_ || !last || level == 0)
            return false;
        // The parent is a row here, since at level 0 it would be the view's root, which has no
        // cells.
        const Item cell = findTreeCell(tree_, parent, test);
        return cell.valid() && reached(cell, level);
    }

    // The filter has the last word: a refused item counts as no match and the search continues
    // with other rows. On success levels includes the final one, so a match of A.B gives 2, and
    // the notes of earlier misses are cleared.
    bool reached(const Item& item, int level) {
        if (accept_ && !accept_(item.index))
            return false;
        path_.item = item;
        path_.levels = level + 1;
        path_.deepest = Item();
        path_.missing.clear();
        return true;
    }

    QTreeView* tree_;
    QAbstractItemModel* model_;
    int column_;         // the column a level's text is read in
    bool cells_ = false; // whether the last level may be a row's cell
    const QStringList& pieces_;
    const Rox_ItemNodes::TreePathAccept& accept_;
    Rox_ItemNodes::TreePath path_;
};

} // namespace

namespace Rox_ItemNodes {

bool Item::valid() const {
    if (kind == Kind::None || !holder)
        return false;
    // A tab number is compared with the bar's present count, so an item past the end goes invalid
    // when tabs are removed. Kind Tab must come with a QTabBar as holder, on which the cast
    // relies.
    if (kind == Kind::Tab)
        return tab >= 0 && tab < static_cast<const QTabBar*>(holder)->count();
    return index.isValid();
}

bool readNode(const QString& node, NodeTest& test) {
    test = NodeTest();
    if (node.isEmpty() || (node.size() >= 2 && node.startsWith(QLatin1Char('\'')) &&
                           node.endsWith(QLatin1Char('\''))))
        return false;
    // The whole node is kept as text even when it also reads as tests or a position, which lets an
    // item whose text is written just like that be found first.
    test.text = node;
    Rox_NameEngine::Selector selector;
    if (node.startsWith(QLatin1Char('{')) &&
        Rox_NameEngine::readSelector(node, selector, nullptr)) {
        // Only tests on the text fit an item. A class, another property or a written index makes
        // the braces plain text again; the check for "]" also catches an index of 0, which looks
        // the same as none.
        bool onlyText = selector.className.isEmpty() && selector.index == 0;
        for (const Rox_NameEngine::PropertyTest& one : selector.tests) {
            onlyText = onlyText && one.property == kTextProperty;
            test.tests.append(TextTest{one.value, one.contains});
        }
        if (onlyText && !node.endsWith(QLatin1Char(']')))
            test.byTests = true;
        else
            test.tests.clear();
    }
    readPosition(node, test);
    return true;
}

// The searches below expect the widget returned here: a QTabWidget keeps its tabs in its bar, and
// passing the tab widget itself to findItem finds nothing.
QWidget* itemHolder(QWidget* widget) {
    if (auto* tabs = qobject_cast<QTabWidget*>(widget))
        return tabs->tabBar();
    if (qobject_cast<QTabBar*>(widget) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QListView*>(widget) || qobject_cast<QTreeView*>(widget) ||
        qobject_cast<QTableView*>(widget))
        return widget;
    return nullptr;
}

Item findItem(QWidget* holder, const NodeTest& test) {
    if (!holder)
        return Item();
    if (auto* bar = qobject_cast<QTabBar*>(holder))
        return findTab(bar, test);
    if (auto* combo = qobject_cast<QComboBox*>(holder))
        return findEntry(combo, test);
    if (auto* view = qobject_cast<QAbstractItemView*>(holder))
        return findInView(view, test);
    return Item();
}

Item findChild(const Item& parent, const NodeTest& test) {
    if (!parent.valid())
        return Item();
    if (parent.kind == Kind::TreeItem)
        return findTreeChild(parent, test);
    if (parent.kind == Kind::TableRow)
        return findCell(parent, test);
    return Item();
}

TreePath readTreePath(QWidget* tree, const QStringList& pieces, const TreePathAccept& accept) {
    auto* view = qobject_cast<QTreeView*>(tree);
    return view ? TreePathReader(view, pieces, accept).read() : TreePath();
}

// The column in which a row's text is read, or -1 for a table or tree with no shown column and for
// other widgets, tab bars included.
int rowColumn(const QWidget* holder) {
    if (auto* tree = qobject_cast<const QTreeView*>(holder))
        return firstShownColumn(tree);
    if (auto* table = qobject_cast<const QTableView*>(holder))
        return firstShownColumn(table);
    if (auto* list = qobject_cast<const QListView*>(holder))
        return list->modelColumn();
    if (auto* combo = qobject_cast<const QComboBox*>(holder))
        return combo->modelColumn();
    return -1;
}

bool hasChildren(Kind kind) {
    return kind == Kind::TreeItem || kind == Kind::TableRow;
}

QString itemText(const Item& item) {
    if (!item.valid())
        return QString();
    if (item.kind == Kind::Tab)
        return Rox_ActionMatching::textWithoutMnemonic(
            static_cast<QTabBar*>(item.holder)->tabText(item.tab));
    return item.index.data().toString();
}

QRect globalRect(const Item& item) {
    if (!item.valid())
        return QRect();
    if (item.kind == Kind::Tab) {
        auto* bar = static_cast<QTabBar*>(item.holder);
        // A tab scrolled partly out of the bar keeps only its inner part, and one fully outside
        // gives the invalid rectangle.
        const QRect rect = bar->tabRect(item.tab).intersected(bar->rect());
        return rect.isEmpty() ? QRect() : QRect(bar->mapToGlobal(rect.topLeft()), rect.size());
    }
    QAbstractItemView* view = qobject_cast<QAbstractItemView*>(item.holder);
    if (auto* combo = qobject_cast<QComboBox*>(item.holder)) {
        view = madePopupView(combo);
        // While the list is closed the entry has no place of its own, so the answer is the part of
        // the box that opens it. A caller that needs the entry itself has to ask isShown first.
        if (!view || !view->isVisible()) {
            const QRect opener = comboOpenerRect(*combo);
            return QRect(combo->mapToGlobal(opener.topLeft()), opener.size());
        }
    }
    if (!view)
        return QRect();
    // In viewport coordinates, which is why the viewport and not the view does the clipping and
    // mapping below.
    const QRect rect = view->visualRect(item.index);
    if (!rect.isValid())
        return QRect();
    // A row as wide as its model says (a page list's 32767 px, a combo entry wider than its
    // popup) is only seen, and only takes presses, where its viewport shows it.
    QWidget* viewport = view->viewport();
    const QRect inside = rect.intersected(viewport->rect());
    if (inside.isEmpty())
        return QRect();
    return QRect(viewport->mapToGlobal(inside.topLeft()), inside.size());
}

// An item scrolled out of its view still counts as shown; globalRect tells whether a part of it is
// in sight.
bool isShown(const Item& item) {
    return item.valid() && shownState(item).hidden == Obstacle::No;
}

QString whyNotShown(const Item& item) {
    if (!item.valid())
        return QStringLiteral("the item is gone");
    const ShownState state = shownState(item);
    const QString described = describeItem(item);
    switch (state.hidden) {
    case Obstacle::No:
        return QString();
    case Obstacle::Holder:
        return described + QStringLiteral(" is not shown: ") + describeWidget(item.holder) +
               QStringLiteral(" is hidden");
    case Obstacle::Row:
        return described + QStringLiteral(" is in a hidden row");
    case Obstacle::Column:
        return described + QStringLiteral(" is in a hidden column");
    case Obstacle::Collapsed:
        return described + QStringLiteral(" is below the collapsed node ") +
               quotedText(state.collapsed.data().toString());
    case Obstacle::Tab:
        return described + QStringLiteral(" is hidden");
    case Obstacle::ListClosed:
        return described + QStringLiteral(" is not shown: its list is closed");
    }
    return QString();
}

QString whyNoRect(const Item& item) {
    // The reasons are asked in order: hidden, then not laid out, then out of sight. An entry of a
    // closed combo box normally ends here, because globalRect answers with the box's opener
    // although whyNotShown would give a reason.
    if (globalRect(item).isValid())
        return QString();
    QString hidden = whyNotShown(item);
    if (!hidden.isEmpty())
        return hidden;
    if (!laidOut(item))
        return describeItem(item) + QStringLiteral(" is not laid out");
    return QStringLiteral("no part of ") + describeItem(item) + QStringLiteral(" is inside ") +
           viewWord(item.kind);
}

void reveal(const Item& item) {
    if (!item.valid())
        return;
    // Only scrolls: a closed list stays closed, and tabs are left alone.
    if (auto* view = qobject_cast<QAbstractItemView*>(item.holder)) {
        view->scrollTo(item.index);
    } else if (auto* combo = qobject_cast<QComboBox*>(item.holder)) {
        if (QAbstractItemView* popup = madePopupView(combo); popup && popup->isVisible())
            popup->scrollTo(item.index);
    }
}

QVariant itemProperty(const Item& item, const QByteArray& property) {
    if (!item.valid())
        return QVariant();
    if (property == "text") {
        // A cell with no text, or with no item behind it, still is a cell: its text is "", not
        // a null string that reads as "no value".
        const QString text = itemText(item);
        return text.isNull() ? QString(QLatin1String("")) : text;
    }
    if (item.kind == Kind::Tab)
        return tabProperty(static_cast<const QTabBar*>(item.holder), item.tab, property);
    return modelProperty(item, property);
}

// Rows past maxRows are counted in more instead of returned: 10 shown rows with a limit of 3 give
// 3 and more = 7. Rows the model has not fetched yet are not counted, as nothing here asks for
// them.
QVector<QStringList> childTexts(QWidget* holder, const Item* parent, int maxRows, int& more) {
    QVector<QStringList> rows;
    more = 0;
    if (parent) {
        if (!parent->valid() || !hasChildren(parent->kind))
            return rows;
        // A parent decides the holder, so the argument may then be anything, null included.
        holder = parent->holder;
    }
    if (auto* bar = qobject_cast<QTabBar*>(holder)) {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            if (rows.size() < maxRows)
                rows.append(QStringList{Rox_ActionMatching::textWithoutMnemonic(bar->tabText(i))});
            else
                ++more;
        }
        return rows;
    }
    const QAbstractItemModel* model = nullptr;
    QModelIndex root;
    if (auto* combo = qobject_cast<QComboBox*>(holder)) {
        model = combo->model();
        root = combo->rootModelIndex();
    } else if (auto* view = qobject_cast<QAbstractItemView*>(holder)) {
        model = view->model();
        root = view->rootIndex();
    }
    if (!model)
        return rows;
    const QVector<int> columns = shownColumns(holder);
    const auto textsOf = [&](const QModelIndex& parentIndex, int row) {
        QStringList texts;
        for (int column : columns)
            texts.append(model->index(row, column, parentIndex).data().toString());
        return texts;
    };
    // A table row gives a single line with the texts of its shown cells, and the limit does not
    // apply to it.
    if (parent && parent->kind == Kind::TableRow) {
        rows.append(textsOf(parent->index.parent(), parent->index.row()));
        return rows;
    }
    if (parent)
        root = parent->index.sibling(parent->index.row(), 0);
    const int count = model->rowCount(root);
    for (int row = 0; row < count; ++row) {
        if (rowHidden(holder, row, root))
            continue;
        if (rows.size() < maxRows)
            rows.append(textsOf(root, row));
        else
            ++more;
    }
    return rows;
}

// Walks the holder as childTexts does, with the same limit and count, but gives items that can be
// searched or named further. A table row gives one item for each shown cell, and here the limit
// does apply to them.
QVector<Item> childItems(QWidget* holder, const Item* parent, int maxItems, int& more) {
    QVector<Item> items;
    more = 0;
    const auto add = [&](const Item& item) {
        if (items.size() < maxItems)
            items.append(item);
        else
            ++more;
    };
    if (parent) {
        if (!parent->valid() || !hasChildren(parent->kind))
            return items;
        holder = parent->holder;
    }
    if (auto* bar = qobject_cast<QTabBar*>(holder)) {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            Item tab;
            tab.kind = Kind::Tab;
            tab.holder = bar;
            tab.tab = i;
            add(tab);
        }
        return items;
    }
    if (parent && parent->kind == Kind::TableRow) {
        for (int column : shownColumns(holder))
            add(modelItem(Kind::TableCell, holder,
                          parent->index.sibling(parent->index.row(), column)));
        return items;
    }
    const QAbstractItemModel* model = nullptr;
    QModelIndex root;
    int column = -1;
    Kind kind = Kind::None;
    if (auto* combo = qobject_cast<QComboBox*>(holder)) {
        model = combo->model();
        root = combo->rootModelIndex();
        column = combo->modelColumn();
        kind = Kind::ComboEntry;
    } else if (auto* tree = qobject_cast<QTreeView*>(holder)) {
        model = tree->model();
        root = parent ? parent->index.sibling(parent->index.row(), 0) : tree->rootIndex();
        column = firstShownColumn(tree);
        kind = Kind::TreeItem;
    } else if (auto* table = qobject_cast<QTableView*>(holder)) {
        model = table->model();
        root = table->rootIndex();
        column = firstShownColumn(table);
        kind = Kind::TableRow;
    } else if (auto* list = qobject_cast<QListView*>(holder)) {
        model = list->model();
        root = list->rootIndex();
        column = list->modelColumn();
        kind = Kind::ListItem;
    }
    if (!model || column < 0)
        return items;
    const int count = model->rowCount(root);
    for (int row = 0; row < count; ++row) {
        if (rowHidden(holder, row, root))
            continue;
        if (items.size() < maxItems)
            items.append(modelItem(kind, holder, model->index(row, column, root)));
        else
            ++more;
    }
    return items;
}

Item itemAt(QWidget* holder, const QPoint& globalPoint) {
    Item item;
    if (auto* bar = qobject_cast<QTabBar*>(holder)) {
        const int tab = bar->tabAt(bar->mapFromGlobal(globalPoint));
        if (tab >= 0) {
            item.kind = Kind::Tab;
            item.holder = bar;
            item.tab = tab;
        }
        return item;
    }
    auto* view = qobject_cast<QAbstractItemView*>(holder);
    if (!view || qobject_cast<QComboBox*>(holder))
        return item;
    // indexAt works in the viewport's coordinates, which exclude headers and frame. A point on no
    // item gives an invalid index and thus an empty Item.
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(globalPoint));
    if (qobject_cast<QTreeView*>(view))
        return modelItem(Kind::TreeItem, view, index);
    if (qobject_cast<QTableView*>(view))
        return modelItem(Kind::TableCell, view, index);
    if (qobject_cast<QListView*>(view))
        return modelItem(Kind::ListItem, view, index);
    return item;
}

bool isPressOn(const Item& item, const Item& at) {
    if (!item.valid() || !at.valid() || item.holder != at.holder)
        return false;
    switch (item.kind) {
    case Kind::Tab:
        return at.kind == Kind::Tab && at.tab == item.tab;
    case Kind::TreeItem:
    case Kind::TableRow:
        // Any cell of the row will do, so the kinds are not compared: a TableRow target matches
        // the TableCell that itemAt reports. The parents are compared too, because the same row
        // number can occur below several nodes.
        return at.index.row() == item.index.row() && at.index.parent() == item.index.parent();
    default:
        return at.index == item.index;
    }
}

QStringList nodesOf(const Item& item, bool byPosition) {
    QStringList nodes;
    if (!item.valid())
        return nodes;
    if (item.kind == Kind::Tab) {
        nodes.append(nodeFor(itemText(item), item.tab, byPosition));
        return nodes;
    }
    const QModelIndex index = item.index;
    switch (item.kind) {
    case Kind::TreeItem: {
        auto* tree = static_cast<const QTreeView*>(item.holder);
        const int first = firstShownColumn(tree);
        // The climb goes over column 0, while each level's text is read from the first shown
        // column; nodes are put in front, so the outermost comes first: "Root", "Child".
        QModelIndex level = index.sibling(index.row(), 0);
        const QModelIndex root = tree->rootIndex();
        for (; level.isValid() && level != root; level = level.parent())
            nodes.prepend(nodeFor(level.sibling(level.row(), first).data().toString(), level.row(),
                                  byPosition));
        if (index.column() == first || nodes.isEmpty())
            return nodes;
        // Another cell of the row: by its column's header below the row, as a table's cell.
        const QString header =
            byPosition
                ? QString()
                : textNode(index.model()->headerData(index.column(), Qt::Horizontal).toString());
        // With no usable header the cell is named by numbers in the row's own node: for row 2 and
        // column 3 the last node becomes "#2,3" instead of the row's text.
        if (header.isNull())
            nodes.last() = positionNode(index.row(), index.column());
        else
            nodes.append(header);
        return nodes;
    }
    case Kind::TableRow:
    case Kind::TableCell: {
        auto* table = static_cast<const QTableView*>(item.holder);
        const int first = firstShownColumn(table);
        if (byPosition) {
            nodes.append(item.kind == Kind::TableRow ? positionNode(index.row())
                                                     : positionNode(index.row(), index.column()));
            return nodes;
        }
        nodes.append(
            nodeFor(index.sibling(index.row(), first).data().toString(), index.row(), false));
        // The second node names the column by its header, such as "Bolt" and then "Price". Without
        // a usable header it is a number like "#2", which findCell reads as the column.
        if (item.kind == Kind::TableCell)
            nodes.append(
                nodeFor(index.model()->headerData(index.column(), Qt::Horizontal).toString(),
                        index.column(), false));
        return nodes;
    }
    default:
        nodes.append(nodeFor(index.data().toString(), index.row(), byPosition));
        return nodes;
    }
}

QString nodeOf(const Item& item, bool byPosition) {
    if (!item.valid())
        return QString();
    if (item.kind != Kind::TableCell) {
        const QStringList nodes = nodesOf(item, byPosition);
        return nodes.isEmpty() ? QString() : nodes.last();
    }
    const QModelIndex index = item.index;
    // Relative to the row, unlike the single node of nodesOf: by position the cell in row 4 and
    // column 2 is "#2" here.
    return nodeFor(index.model()->headerData(index.column(), Qt::Horizontal).toString(),
                   index.column(), byPosition);
}

QWidget* tabPage(const Item& item) {
    if (item.kind != Kind::Tab || !item.valid())
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(item.holder->parentWidget());
    // Only the bar that the tab widget itself uses has pages; its tab numbers are the page
    // numbers.
    if (!tabs || tabs->tabBar() != item.holder)
        return nullptr;
    return tabs->widget(item.tab);
}

QComboBox* comboOfPopup(QWidget* view) {
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        // The nearest combo box above decides, and the widget must be its list: the line edit of
        // an editable box is below it too, but gives null.
        if (auto* combo = qobject_cast<QComboBox*>(up))
            return static_cast<QWidget*>(combo->view()) == view ? combo : nullptr;
    }
    return nullptr;
}

} // namespace Rox_ItemNodes
