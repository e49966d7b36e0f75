// Item nodes read by the name engine: one table per kind of holder, next to the widget
// readings that always come first.
#include <Rox_ItemNodes.h>
#include <Rox_NameEngine.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Rox_ItemNodes::Kind;
using Rox_NameEngine::Result;

// Checks how a dotted name is read beyond widgets, down to the rows, cells, tabs and combo box
// entries that widgets hold, and how such an item is turned back into a name. The tests go through
// find, which parses a name and resolves it under given settings: finder settings look only,
// pointer settings bring the item into view first, shown settings accept only shown items and
// resolver settings read no items. Three fixtures build and show a window of item widgets, and
// process events so that geometry exists before a name is resolved.
Result find(const QString& name,
            const Rox_NameEngine::Settings& settings = Rox_NameEngine::finderSettings()) {
    return Rox_NameEngine::resolve(Rox_NameEngine::parse(name, true), nullptr, settings);
}

// Rows "Row 0".."Row 99", handed out ten at a time as a view asks for more.
class LazyModel : public QAbstractListModel {
public:
    static constexpr int kRows = 100;
    static constexpr int kBatch = 10;
    // Reports only the rows handed out so far, so a row not yet fetched has no index until
    // fetchMore is called.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : fetched;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return QVariant();
        return QStringLiteral("Row %1").arg(index.row());
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && fetched < kRows;
    }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid())
            return;
        // The new rows are announced as an inclusive range before the count changes: with 50
        // fetched, rows 50 to 59 are inserted and fetched becomes 60. The view relies on the old
        // count until beginInsertRows has returned. As 100 is a multiple of 10, the last batch
        // ends exactly at kRows.
        beginInsertRows(QModelIndex(), fetched, fetched + kBatch - 1);
        fetched += kBatch;
        endInsertRows();
        ++fetches;
    }
    int fetched = 0;
    int fetches = 0;
};

struct Expected {
    const char* name;
    Kind kind;
    const char* text; // the item's text; nullptr: the name names no item
    // Left at -1, the row is not checked, as for tabs, which are held by a tab number and not by a
    // model index.
    int row = -1;
    int column = -1;
};

// Each holder carries awkward items next to plain ones, such as repeated texts, a text that looks
// like a position, an empty text, a text with a full stop, and hidden rows and columns. Tests may
// change the widgets freely, since the fixture is built anew for each of them.
class ItemNodes : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("itemWindow");
        window->resize(600, 900);
        auto* layout = new QVBoxLayout(window.get());

        clips = new QListWidget(window.get());
        clips->setObjectName("clips");
        // Rows are counted from 0 and the hidden one keeps its number: these are rows 0 to 6, the
        // forty fillers are 7 to 46 and "Last" is 47, far enough down to need a scroll.
        clips->addItems({"Clip A", "Clip B", "v1.2 notes", "#1", "", "Clip A", "Hidden"});
        for (int i = 0; i < 40; ++i)
            clips->addItem(QStringLiteral("Filler %1").arg(i));
        clips->addItem("Last");
        clips->setRowHidden(6, true);
        // A real child widget with the text of row 1 as its object name, which makes the name
        // "clips.Clip B" readable both ways.
        auto* childWidget = new QPushButton("inside", clips);
        childWidget->setObjectName("Clip B");
        layout->addWidget(clips);

        groups = new QTreeWidget(window.get());
        groups->setObjectName("groups");
        groups->setColumnCount(2);
        // "Banking" is both a child of Root and the second top-level item, so a reading that
        // searched the whole tree instead of one level would be noticed.
        auto* root = new QTreeWidgetItem(groups, {"Root", "r"});
        new QTreeWidgetItem(root, {"Banking", "b"});
        new QTreeWidgetItem(root, {"Mail", "m"});
        new QTreeWidgetItem(groups, {"Banking", "top"});
        layout->addWidget(groups);

        entries = new QTableWidget(3, 3, window.get());
        entries->setObjectName("entries");
        entries->setHorizontalHeaderLabels({"Id", "Title", "Username"});
        const char* cells[3][3] = {
            {"1", "MyBank", "alice"}, {"2", "Mail", "bob"}, {"3", "", "eve"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                entries->setItem(r, c, new QTableWidgetItem(cells[r][c]));
        entries->setColumnHidden(0, true); // the first shown column is Title
        layout->addWidget(entries);

        tabs = new QTabWidget(window.get());
        tabs->setObjectName("mainTab");
        // In a tab label a single ampersand marks the mnemonic and is not shown, while a doubled
        // one shows as one; names use the shown form.
        tabs->addTab(new QWidget, "&Browse Data");
        auto* sqlPage = new QWidget;
        auto* run = new QPushButton("Run", sqlPage);
        run->setObjectName("runButton");
        tabs->addTab(sqlPage, "Execute SQL");
        tabs->addTab(new QWidget, "Salt && Pepper");
        layout->addWidget(tabs);

        mode = new QComboBox(window.get());
        mode->setObjectName("mode");
        mode->addItems({"Fast", "Slow", "v2.0"});
        layout->addWidget(mode);

        lazyView = new QListView(window.get());
        lazyView->setObjectName("lazyView");
        lazyView->setModel(&lazy);
        layout->addWidget(lazyView);

        window->show();
        // Lets the window be laid out, since item rectangles and points are read from the real
        // geometry.
        QApplication::processEvents();
    }

    // Checks one row of a table: the kind of result, the item's text and position, and that the
    // result's widget is the item's holder. A null text only demands that no item is found, so a
    // name read as a widget would pass too.
    void expect(const Expected& c) {
        SCOPED_TRACE(c.name);
        const Result found = find(c.name);
        if (!c.text) {
            EXPECT_NE(found.kind, Result::Item);
            return;
        }
        ASSERT_EQ(found.kind, Result::Item);
        EXPECT_TRUE(found.readAsItems);
        EXPECT_EQ(found.item.kind, c.kind);
        EXPECT_EQ(Rox_ItemNodes::itemText(found.item), QString::fromUtf8(c.text));
        if (c.row >= 0) {
            EXPECT_EQ(found.item.index.row(), c.row);
        }
        if (c.column >= 0) {
            EXPECT_EQ(found.item.index.column(), c.column);
        }
        EXPECT_EQ(found.widget, found.item.holder);
        // An item scrolled out of its view has no valid rectangle; its point is then taken from
        // elsewhere, so the centre is compared only when there is one.
        const QRect rect = Rox_ItemNodes::globalRect(found.item);
        if (rect.isValid()) {
            EXPECT_EQ(found.point, rect.center());
        }
    }

    std::unique_ptr<QWidget> window;
    QListWidget* clips = nullptr;
    QTreeWidget* groups = nullptr;
    QTableWidget* entries = nullptr;
    QTabWidget* tabs = nullptr;
    QComboBox* mode = nullptr;
    QListView* lazyView = nullptr;
    LazyModel lazy;
};

TEST_F(ItemNodes, ListItemsByTextTestsAndPosition) {
    // A text is tried before a position: "#1" finds the item whose text is "#1" in row 3, while
    // "#5" and "#4" match no text and count rows from 0. A test in braces compares the text, ~=
    // for a part of it and = for the whole, so v1 finds "v1.2 notes" only with ~=.
    const Expected cases[] = {
        {"clips.Clip A", Kind::ListItem, "Clip A", 0},         // texts repeat: the first in order
        {"clips.#5", Kind::ListItem, "Clip A", 5},             // the repeat by its position
        {"clips.#1", Kind::ListItem, "#1", 3},                 // a text "#1" wins over row 1
        {"clips.#4", Kind::ListItem, "", 4},                   // an empty text by its position
        {"clips.{text~=v1}", Kind::ListItem, "v1.2 notes", 2}, // a text with a full stop
        {"clips.{text='v1'}", Kind::None, nullptr},
        {"clips.Hidden", Kind::None, nullptr}, // a hidden row is not shown
        {"clips.#4,0", Kind::None, nullptr},   // a list has no columns to choose
        {"clips.Last", Kind::ListItem, "Last"},
        {"clips.'Clip A'", Kind::None, nullptr}, // a quoted node stays a button's
        {"clips.Nothing", Kind::None, nullptr},
        {"clips.Clip A.more", Kind::None, nullptr},
        {"itemWindow.clips.Clip A", Kind::ListItem, "Clip A", 0},
        {"QListWidget[0].Clip A", Kind::ListItem, "Clip A", 0}, // below a selector node
    };
    for (const Expected& c : cases)
        expect(c);
}

TEST_F(ItemNodes, TreeItemsAreTopLevelThenChildren) {
    // Each node chooses among the children of the item before it, so "groups.Mail" fails while
    // "groups.Root.#1" finds Mail. A position may add a column after a comma: "#1,1" is row 1,
    // column 1, the text "m".
    const Expected cases[] = {
        {"groups.Root", Kind::TreeItem, "Root", 0, 0},
        {"groups.Root.Banking", Kind::TreeItem, "Banking", 0, 0},
        {"groups.Root.#1", Kind::TreeItem, "Mail", 1, 0},
        {"groups.Root.#1,1", Kind::TreeItem, "m", 1, 1},
        {"groups.Banking", Kind::TreeItem, "Banking", 1, 0}, // the top-level one
        {"groups.Mail", Kind::None, nullptr},                // not top-level
        {"groups.Root.Banking.Deeper", Kind::None, nullptr},
    };
    for (const Expected& c : cases)
        expect(c);
}

TEST_F(ItemNodes, TableRowsByFirstShownColumnCellsByHeader) {
    // With column 0 hidden, a row goes by its Title, and a further node picks a cell by header or
    // by model column. "entries.Mail.#0" still reaches the hidden Id, 2, because positions count
    // hidden columns, whereas the header "Id" is not matched. Row 2 has an empty Title and needs
    // "#2".
    const Expected cases[] = {
        {"entries.MyBank", Kind::TableRow, "MyBank", 0, 1},
        {"entries.MyBank.Username", Kind::TableCell, "alice", 0, 2},
        {"entries.Mail.Id", Kind::None, nullptr}, // a hidden column is not shown
        {"entries.Mail.#0", Kind::TableCell, "2", 1, 0},
        {"entries.#2.Username", Kind::TableCell, "eve", 2, 2},
        {"entries.#1,2", Kind::TableCell, "bob", 1, 2},
        {"entries.1", Kind::None, nullptr}, // the hidden first column is not read
        {"entries.MyBank.Username.more", Kind::None, nullptr},
        {"entries.#7", Kind::None, nullptr},
    };
    for (const Expected& c : cases)
        expect(c);
}

TEST_F(ItemNodes, TabsByShownTextAndTheirPages) {
    const Expected cases[] = {
        {"mainTab.Browse Data", Kind::Tab, "Browse Data"}, // Qt's mnemonic rule
        {"mainTab.Execute SQL", Kind::Tab, "Execute SQL"},
        {"mainTab.Salt & Pepper", Kind::Tab, "Salt & Pepper"},
        {"mainTab.#2", Kind::Tab, "Salt & Pepper"},
        {"mainTab.'Execute SQL'", Kind::None, nullptr},
        {"QTabBar[0].Execute SQL", Kind::Tab, "Execute SQL"},
    };
    for (const Expected& c : cases)
        expect(c);
    const Result found = find("mainTab.Execute SQL");
    ASSERT_EQ(found.kind, Result::Item);
    EXPECT_EQ(found.item.tab, 1);
    // The tab's page continues the name, like the widget it shows.
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    // runButton sits on the second page. The node that names the tab leads on to that page, so the
    // result is the button itself and its kind is Widget.
    const Result run = find("mainTab.Execute SQL.runButton");
    ASSERT_EQ(run.kind, Result::Widget);
    EXPECT_EQ(run.widget->objectName(), "runButton");
}

TEST_F(ItemNodes, ComboEntriesAndLazyModels) {
    const Expected cases[] = {
        {"mode.Slow", Kind::ComboEntry, "Slow", 1},
        {"mode.#0", Kind::ComboEntry, "Fast", 0},
        {"mode.{text~=v2}", Kind::ComboEntry, "v2.0", 2},
        {"mode.Medium", Kind::None, nullptr},
    };
    for (const Expected& c : cases)
        expect(c);
    // While the list is closed the entry has no place of its own, so the point is where a press on
    // the box opens it.
    EXPECT_EQ(find("mode.Slow").point, Rox_NameEngine::widgetPointOfInterest(mode));
    // With the pointer's settings too, the closed popup is not made by looking.
    EXPECT_EQ(find("mode.Slow", Rox_NameEngine::pointerSettings()).kind, Result::Item);
    EXPECT_FALSE(mode->findChild<QAbstractItemView*>()) << "a look-up made the popup";

    const int before = lazy.fetched;
    // Row 57 must not be there yet, or the next look-up would not have to fetch. At ten rows a
    // batch it needs 60 fetched, and "#80" needs 90; only the search for the absent "Row 100" has
    // to go on to the end of the model.
    EXPECT_LT(before, 58);
    expect({"lazyView.Row 57", Kind::ListItem, "Row 57", 57});
    EXPECT_GE(lazy.fetched, 58);
    expect({"lazyView.#80", Kind::ListItem, "Row 80", 80});
    expect({"lazyView.Row 100", Kind::None, nullptr});
    EXPECT_EQ(lazy.fetched, LazyModel::kRows);
}

TEST_F(ItemNodes, AnEditableComboBoxsEntryIsReachedByTheArrowThatOpensItsPopup) {
    // The centre of an editable box is its text field, where a press only places the caret.
    QWidget holder;
    auto* colour = new QComboBox(&holder);
    colour->setObjectName("colour");
    colour->setEditable(true);
    colour->addItems({"navy", "white"});
    colour->resize(200, colour->sizeHint().height());
    holder.show();
    QApplication::processEvents();
    const Result entry = find("colour.white");
    ASSERT_EQ(entry.kind, Result::Item);
    const QPoint local = colour->mapFromGlobal(entry.point);
    EXPECT_TRUE(colour->rect().contains(local));
    // No child widget at the point means it is on the box itself, beside the line edit that an
    // editable box contains.
    EXPECT_EQ(colour->childAt(local), nullptr) << "the point is on the box's text field";

    // A press there, as the pointer would give it to the box, opens the popup.
    QMouseEvent press(QEvent::MouseButtonPress, local, entry.point, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(colour, &press);
    EXPECT_TRUE(colour->view()->isVisible());
    colour->hidePopup();
}

TEST_F(ItemNodes, WidgetReadingsComeFirstAndResolutionReadsNoItems) {
    // A child widget named like an item is the widget.
    const Result child = find("clips.Clip B");
    ASSERT_EQ(child.kind, Result::Widget);
    EXPECT_EQ(child.widget->objectName(), "Clip B");

    // A widget path in a later window wins over an item of the first.
    QWidget later;
    // The second window holds entries and MyBank as real widgets, so the name can be completed
    // without items there, while in the first window it needs a table row.
    later.setObjectName("laterWindow");
    auto* namesake = new QWidget(&later);
    namesake->setObjectName("entries");
    auto* row = new QWidget(namesake);
    row->setObjectName("MyBank");
    later.show();
    // Raises the first window again, so the later one does not win merely by being in front.
    window->raise();
    QApplication::processEvents();
    const Result widget = find("entries.MyBank");
    ASSERT_EQ(widget.kind, Result::Widget);
    EXPECT_EQ(widget.widget, row);

    // Name resolution reads no items; a miss in the item reading says so.
    EXPECT_FALSE(find("clips.Clip A", Rox_NameEngine::resolverSettings()).found());
    const Result miss = find("groups.Root.Nothing");
    EXPECT_FALSE(miss.found());
    EXPECT_TRUE(miss.readAsItems);
    // Two nodes were read, groups and Root; the deepest widget stays the tree, since Root is an
    // item and no widget.
    EXPECT_EQ(miss.deepestNodes, 2);
    EXPECT_EQ(miss.deepest, groups);
}

TEST_F(ItemNodes, PointerSettingsRevealTheItemFirst) {
    // The list has to start at the top, or the scroll bar check at the end would not show that the
    // look-up scrolled.
    ASSERT_EQ(clips->verticalScrollBar()->value(), 0);
    const Result last = find("clips.Last", Rox_NameEngine::pointerSettings());
    ASSERT_EQ(last.kind, Result::Item);
    const QRect viewport(clips->viewport()->mapToGlobal(QPoint(0, 0)), clips->viewport()->size());
    EXPECT_TRUE(viewport.contains(last.point));
    EXPECT_GT(clips->verticalScrollBar()->value(), 0);

    groups->collapseAll();
    // Mail is below a collapsed Root; the pointer's look-up expands that node, which the finder's
    // would leave as it is.
    const Result inside = find("groups.Root.Mail", Rox_NameEngine::pointerSettings());
    ASSERT_EQ(inside.kind, Result::Item);
    EXPECT_TRUE(groups->isExpanded(groups->model()->index(0, 0)));
    EXPECT_EQ(inside.point, Rox_ItemNodes::globalRect(inside.item).center());
}

// QTreeWidget::itemFromIndex is protected in Qt 5.
struct TreeItems : QTreeWidget {
    static QTreeWidgetItem* at(QTreeWidget* tree, const QModelIndex& index) {
        // Naming the protected member through TreeItems satisfies the access rule, and the
        // pointer's type still belongs to QTreeWidget, so it can be called on any tree without a
        // cast to TreeItems.
        return (tree->*(&TreeItems::itemFromIndex))(index);
    }
};

TEST_F(ItemNodes, TreePathsAreReadLevelByLevelAsItemNodes) {
    // A text that looks like a test in braces; it is matched as text first, although as a test it
    // would find Banking.
    auto* literal = new QTreeWidgetItem(groups->topLevelItem(0), {"{text~=Ban}"});
    // Namesakes: the path goes on below the next one when the first has no such child.
    new QTreeWidgetItem(groups, {"Dup"});
    auto* dupChild = new QTreeWidgetItem(new QTreeWidgetItem(groups, {"Dup"}), {"C"});
    auto* dotted = new QTreeWidgetItem(groups, {"v1.2"});
    auto* backslash = new QTreeWidgetItem(groups, {"v1\\"});
    const struct {
        QStringList pieces;
        QTreeWidgetItem* expected;
        int levels;
        const char* missing;
    } cases[] = {
        {{"Root", "Mail"}, groups->topLevelItem(0)->child(1), 2, ""},
        {{"Root", "#0"}, groups->topLevelItem(0)->child(0), 2, ""},
        {{"Root", "{text~=Ban}"}, literal, 2, ""}, // the text as written first
        {{"Root", "{text~=ail}"}, groups->topLevelItem(0)->child(1), 2, ""},
        {{"Dup", "C"}, dupChild, 2, ""},
        {{"v1\\", "2"}, dotted, 1, ""}, // an escaped stop joins two pieces
        {{"v1\\"}, backslash, 1, ""},   // the literal text is tried first
        {{"Root", "Nope", "More"}, nullptr, 1, "Nope"},
        {{"Dup", "Nope"}, nullptr, 1, "Nope"},
        {{"Mail"}, nullptr, 0, "Mail"},
        {{}, nullptr, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces.join('/').toStdString());
        // The pieces "v1\" and "2" are read as the one text "v1.2" and count as one level. When a
        // path breaks off, the levels already matched are kept: Root, Nope, More gives 1 level and
        // names Nope as missing, not More.
        const Rox_ItemNodes::TreePath path = Rox_ItemNodes::readTreePath(groups, c.pieces);
        EXPECT_EQ(path.levels, c.levels);
        EXPECT_EQ(path.missing, QString(c.missing));
        // Items are compared as tree items and not by text, since two of them here share the text
        // "Dup".
        EXPECT_EQ(path.item.valid() ? TreeItems::at(groups, path.item.index) : nullptr, c.expected);
        // A name reaches the same item through its nodes.
        if (c.expected && !c.pieces.isEmpty()) {
            const Result named =
                find("groups." + c.pieces.join('.'), Rox_NameEngine::finderSettings());
            ASSERT_EQ(named.kind, Result::Item);
            EXPECT_EQ(TreeItems::at(groups, named.item.index), c.expected);
        }
    }
    // What the last item must be: the first complete match that is accepted.
    QTreeWidgetItem* secondDup = dupChild->parent();
    // Without the callback the first Dup would be taken; it is refused here, so the search goes on
    // to the second.
    const Rox_ItemNodes::TreePath accepted =
        Rox_ItemNodes::readTreePath(groups, {"Dup"}, [&](const QModelIndex& index) {
            return TreeItems::at(groups, index) == secondDup;
        });
    EXPECT_EQ(TreeItems::at(groups, accepted.item.index), secondDup);
    // A table is no tree: it gives no path, even for a text that one of its rows has.
    EXPECT_FALSE(Rox_ItemNodes::readTreePath(entries, {"MyBank"}).item.valid());
}

TEST_F(ItemNodes, ChildTextsAreBoundedWithTheRestCounted) {
    int more = -1;
    const QVector<QStringList> first = Rox_ItemNodes::childTexts(clips, nullptr, 5, more);
    EXPECT_EQ(first, (QVector<QStringList>{{"Clip A"}, {"Clip B"}, {"v1.2 notes"}, {"#1"}, {""}}));
    // 48 rows less the 5 given and the hidden one leaves 42.
    EXPECT_EQ(more, clips->count() - 5 - 1); // the hidden row is neither given nor counted
    // The hidden Id column is left out of each row's texts.
    EXPECT_EQ(Rox_ItemNodes::childTexts(entries, nullptr, 10, more),
              (QVector<QStringList>{{"MyBank", "alice"}, {"Mail", "bob"}, {"", "eve"}}));
    EXPECT_EQ(more, 0);
    EXPECT_EQ(Rox_ItemNodes::childTexts(tabs->tabBar(), nullptr, 2, more),
              (QVector<QStringList>{{"Browse Data"}, {"Execute SQL"}}));
    EXPECT_EQ(more, 1);
    const Result root = find("groups.Root");
    EXPECT_EQ(Rox_ItemNodes::childTexts(nullptr, &root.item, 10, more),
              (QVector<QStringList>{{"Banking", "b"}, {"Mail", "m"}}));
    const Result leaf = find("groups.Root.Mail");
    EXPECT_TRUE(Rox_ItemNodes::childTexts(nullptr, &leaf.item, 10, more).isEmpty());
    EXPECT_EQ(Rox_ItemNodes::childTexts(mode, nullptr, 10, more),
              (QVector<QStringList>{{"Fast"}, {"Slow"}, {"v2.0"}}));
}

// childItems gives the items whose texts childTexts reads, in the same order and bound; nodeOf
// the one node of each below the item above it.
TEST_F(ItemNodes, ChildItemsAreThoseChildTextsReadsEachWithItsOneNode) {
    const Result root = find("groups.Root");
    const Result mailRow = find("entries.Mail");
    // Cells are listed below a row, so the table relies on this kind.
    ASSERT_EQ(mailRow.item.kind, Kind::TableRow);
    const struct {
        // Either the widget whose top items are listed or, when it is null, parent is the item
        // whose children are.
        QWidget* holder;
        const Rox_ItemNodes::Item* parent;
        int bound;
        Kind kind;
        // A node is the text where it can stand in a name. One with a full stop becomes a test on
        // a part free of stops, '2 notes' for "v1.2 notes", and a text such as "#1" or an empty
        // one falls back to the row's position.
        QStringList byText;
        QStringList byPosition;
    } cases[] = {
        {clips,
         nullptr,
         6,
         Kind::ListItem,
         {"Clip A", "Clip B", "{text~='2 notes'}", "#3", "#4", "Clip A"},
         {"#0", "#1", "#2", "#3", "#4", "#5"}},
        {groups, nullptr, 10, Kind::TreeItem, {"Root", "Banking"}, {"#0", "#1"}},
        {nullptr, &root.item, 10, Kind::TreeItem, {"Banking", "Mail"}, {"#0", "#1"}},
        {entries, nullptr, 10, Kind::TableRow, {"MyBank", "Mail", "#2"}, {"#0", "#1", "#2"}},
        // A row's shown cells by their headers, or by "#column" (the hidden Id is column 0).
        {nullptr, &mailRow.item, 10, Kind::TableCell, {"Title", "Username"}, {"#1", "#2"}},
        {tabs->tabBar(), nullptr, 2, Kind::Tab, {"Browse Data", "Execute SQL"}, {"#0", "#1"}},
        {mode, nullptr, 10, Kind::ComboEntry, {"Fast", "Slow", "{text~='v2'}"}, {"#0", "#1", "#2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byText.join('|').toStdString());
        int more = -1;
        int textsMore = -1;
        const QVector<Rox_ItemNodes::Item> items =
            Rox_ItemNodes::childItems(c.holder, c.parent, c.bound, more);
        const QVector<QStringList> texts =
            Rox_ItemNodes::childTexts(c.holder, c.parent, c.bound, textsMore);
        EXPECT_EQ(more, textsMore);
        QStringList byText;
        QStringList byPosition;
        QStringList shown;
        for (const Rox_ItemNodes::Item& item : items) {
            EXPECT_EQ(item.kind, c.kind);
            byText << Rox_ItemNodes::nodeOf(item, false);
            byPosition << Rox_ItemNodes::nodeOf(item, true);
            shown << Rox_ItemNodes::itemText(item);
        }
        EXPECT_EQ(byText, c.byText);
        EXPECT_EQ(byPosition, c.byPosition);
        // The cells of one row come as a single list of texts, whereas for the other kinds here
        // each item has a list of its own, of which the first text is the one the item goes by.
        if (c.kind == Kind::TableCell) {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_EQ(shown, texts.first());
        } else {
            QStringList firsts;
            for (const QStringList& row : texts)
                firsts << row.value(0);
            EXPECT_EQ(shown, firsts);
        }
    }
    EXPECT_EQ(Rox_ItemNodes::nodeOf(Rox_ItemNodes::Item(), false), QString());
}

TEST_F(ItemNodes, NodesOfAnItemNameItBack) {
    const auto nameOf = [](const QString& holder, const Rox_ItemNodes::Item& item,
                           bool byPosition) {
        // nodesOf gives the nodes below the holder, so the holder's own name is put in front.
        return holder + "." + Rox_ItemNodes::nodesOf(item, byPosition).join('.');
    };
    // Builds an item by hand, so that naming is tested without relying on find to have found the
    // right one.
    const auto modelItem = [](Kind kind, QWidget* holder, const QModelIndex& index) {
        Rox_ItemNodes::Item item;
        item.kind = kind;
        item.holder = holder;
        item.index = index;
        return item;
    };
    // Which of the two names resolves back to the item: 't' the texts, 'p' the positions.
    const struct {
        Rox_ItemNodes::Item item;
        const char* byText;
        const char* byPosition;
        // An empty string means that neither name leads back: for row 1 the child button takes
        // "Clip B" and the row with the text "#1" takes its position. The repeated "Clip A" in row
        // 5 comes back by position only, since its text finds row 0.
        const char* back;
    } cases[] = {
        {modelItem(Kind::ListItem, clips, clips->model()->index(47, 0)), "clips.Last", "clips.#47",
         "tp"},
        {modelItem(Kind::ListItem, clips, clips->model()->index(2, 0)), "clips.{text~='2 notes'}",
         "clips.#2", "tp"},
        // The text "#1" is no node of its own (it reads as a position): row 3 by its position.
        {modelItem(Kind::ListItem, clips, clips->model()->index(3, 0)), "clips.#3", "clips.#3",
         "tp"},
        {modelItem(Kind::ListItem, clips, clips->model()->index(4, 0)), "clips.#4", "clips.#4",
         "tp"},
        // The repeat and the row whose position an item's text takes: positions only, or nothing.
        {modelItem(Kind::ListItem, clips, clips->model()->index(5, 0)), "clips.Clip A", "clips.#5",
         "p"},
        {modelItem(Kind::ListItem, clips, clips->model()->index(1, 0)), "clips.Clip B", "clips.#1",
         ""},
        {modelItem(Kind::TreeItem, groups,
                   groups->model()->index(1, 0, groups->model()->index(0, 0))),
         "groups.Root.Mail", "groups.#0.#1", "tp"},
        {modelItem(Kind::TableCell, entries, entries->model()->index(0, 2)),
         "entries.MyBank.Username", "entries.#0,2", "tp"},
        {modelItem(Kind::TableCell, entries, entries->model()->index(2, 2)), "entries.#2.Username",
         "entries.#2,2", "tp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byText);
        // The part before the first full stop is the holder's object name.
        const QString holder = QString(c.byText).section('.', 0, 0);
        EXPECT_EQ(nameOf(holder, c.item, false), c.byText);
        EXPECT_EQ(nameOf(holder, c.item, true), c.byPosition);
        for (const char form : {'t', 'p'}) {
            const Result back = find(form == 't' ? c.byText : c.byPosition);
            const bool same = back.kind == Result::Item && back.item.index == c.item.index;
            // Both directions are tested: a form missing from back must not find the item, whether
            // the name leads to a widget, another item or nothing.
            EXPECT_EQ(same, std::strchr(c.back, form) != nullptr) << form;
        }
    }
    Rox_ItemNodes::Item tab;
    tab.kind = Kind::Tab;
    tab.holder = tabs->tabBar();
    // A tab is identified by this number; its model index stays unset.
    tab.tab = 2;
    EXPECT_EQ(Rox_ItemNodes::nodesOf(tab, false), QStringList{"Salt & Pepper"});
    EXPECT_EQ(Rox_ItemNodes::nodesOf(tab, true), QStringList{"#2"});

    // The item under a point: a cell, a tab, nothing on an empty part of a view.
    const QRect cell = Rox_ItemNodes::globalRect(find("entries.Mail.Username").item);
    const Rox_ItemNodes::Item at = Rox_ItemNodes::itemAt(entries, cell.center());
    EXPECT_EQ(at.kind, Kind::TableCell);
    EXPECT_EQ(at.index, entries->model()->index(1, 2));
    const QRect tabRect = Rox_ItemNodes::globalRect(find("mainTab.Execute SQL").item);
    EXPECT_EQ(Rox_ItemNodes::itemAt(tabs->tabBar(), tabRect.center()).tab, 1);
    // With its model gone the view has no items, so the point a few pixels inside it hits nothing.
    lazyView->setModel(nullptr);
    EXPECT_FALSE(Rox_ItemNodes::itemAt(lazyView, lazyView->mapToGlobal(QPoint(5, 5))).valid());
}

TEST_F(ItemNodes, PseudoPropertiesOfEachKind) {
    clips->item(1)->setFlags(clips->item(1)->flags() | Qt::ItemIsUserCheckable);
    clips->item(1)->setCheckState(Qt::Checked);
    clips->item(1)->setToolTip("second");
    clips->item(0)->setFlags(clips->item(0)->flags() & ~Qt::ItemIsEnabled);
    // Making row 1 current also selects it under the list's single selection.
    clips->setCurrentRow(1);
    groups->expandItem(groups->topLevelItem(0));
    entries->setCurrentCell(1, 2);
    tabs->setTabToolTip(2, "seasoning");
    mode->setCurrentIndex(1);
    // An invalid value is expected where the property does not apply: a list item is not
    // expandable, a row has no single column, and "Clip A" was given no check state, which is not
    // the same as unchecked. The row Mail counts as current though the current cell is its
    // Username, and "Clip A" is disabled by its flags, not by its widget.
    const struct {
        const char* name;
        const char* property;
        QVariant value; // invalid: the item has no such property
    } cases[] = {
        {"clips.{text='Clip B'}", "text", "Clip B"},
        {"clips.{text='Clip B'}", "checked", int(Qt::Checked)},
        {"clips.{text='Clip B'}", "current", true},
        {"clips.{text='Clip B'}", "selected", true},
        {"clips.{text='Clip B'}", "toolTip", "second"},
        {"clips.Clip A", "enabled", false},
        {"clips.Clip A", "current", false},
        {"clips.Clip A", "checked", QVariant()},
        {"clips.Clip A", "expanded", QVariant()},
        {"clips.Last", "row", 47},
        {"clips.{text='Clip B'}", "nothing", QVariant()},
        {"groups.Root", "expanded", true},
        {"groups.Banking", "expanded", false},
        {"groups.Root.#1,1", "column", 1},
        {"entries.Mail", "current", true},
        {"entries.Mail", "column", QVariant()},
        {"entries.Mail.Username", "current", true},
        {"entries.MyBank.Username", "selected", false},
        {"mainTab.Salt & Pepper", "toolTip", "seasoning"},
        {"mainTab.Browse Data", "current", true},
        {"mainTab.Execute SQL", "enabled", true},
        {"mode.Slow", "current", true},
        {"mode.Fast", "selected", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.property);
        const Result found = find(c.name);
        ASSERT_EQ(found.kind, Result::Item);
        EXPECT_EQ(Rox_ItemNodes::itemProperty(found.item, c.property), c.value);
    }
}

// ---- Shown items and the part of an item inside its view -----------------------------------

// Items that are there but not on the screen, next to ones that are: a tree with collapsed nodes
// (and one that cannot expand), a list scrolled away from most rows, a closed and an editable
// narrow combo box, a hidden tab and page, a hidden column, a view that shows nothing, and a
// list of items far wider than itself.
class ShownItems : public testing::Test {
protected:
    // An item this wide puts its own centre thousands of pixels to the right of a view 200 wide,
    // so an unclipped aim would miss.
    static constexpr int kWideItemWidth = 32767;
    static constexpr int kWideViewWidth = 200;
    static constexpr int kNarrowComboWidth = 70;
    static constexpr int kShortViewHeight = 120;
    static constexpr int kNotes = 50;
    static constexpr int kPages = 100;
    static constexpr int kHiddenPage = 5;

    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("shownWindow");
        window->resize(500, 1000);
        auto* layout = new QVBoxLayout(window.get());

        outline = new QTreeWidget;
        outline->setObjectName("outline");
        // Kept short so that later notes need a scroll; the 50 children of the expanded Chapter 1
        // do not fit in 120 pixels.
        outline->setFixedHeight(kShortViewHeight);
        chapter1 = new QTreeWidgetItem(outline, {"Chapter 1"});
        for (int i = 0; i < kNotes; ++i)
            new QTreeWidgetItem(chapter1, {QStringLiteral("Note %1").arg(i)});
        chapter2 = new QTreeWidgetItem(outline, {"Chapter 2"});
        section = new QTreeWidgetItem(chapter2, {"Section A"});
        new QTreeWidgetItem(section, {"Detail"});
        auto* chapter3 = new QTreeWidgetItem(outline, {"Chapter 3"});
        part = new QTreeWidgetItem(chapter3, {"Part"});
        new QTreeWidgetItem(part, {"Leaf"});
        // Two top-level rows share the text Twin, at rows 3 and 4, and only the second of them is
        // expanded below.
        auto* first = new QTreeWidgetItem(outline, {"Twin"});
        new QTreeWidgetItem(first, {"Kid"});
        auto* second = new QTreeWidgetItem(outline, {"Twin"});
        new QTreeWidgetItem(second, {"Kid"});
        outline->expandItem(chapter1);
        outline->expandItem(chapter3);
        outline->expandItem(second);
        layout->addWidget(outline);

        fixed = new QTreeWidget;
        fixed->setObjectName("fixed");
        auto* locked = new QTreeWidgetItem(fixed, {"Locked"});
        new QTreeWidgetItem(locked, {"Inside"});
        // The tree's items can then not be expanded interactively, so Inside stays below a closed
        // node even when it is aimed at.
        fixed->setItemsExpandable(false);
        layout->addWidget(fixed);

        pages = new QListWidget;
        pages->setObjectName("pages");
        pages->setFixedHeight(kShortViewHeight);
        for (int i = 0; i < kPages; ++i)
            pages->addItem(QStringLiteral("Row %1").arg(i));
        pages->setRowHidden(kHiddenPage, true);
        layout->addWidget(pages);

        wide = new QListWidget;
        wide->setObjectName("wide");
        wide->setFixedSize(kWideViewWidth, kShortViewHeight);
        for (const char* page : {"page 1", "page 2", "page 3"})
            (new QListWidgetItem(page, wide))->setSizeHint(QSize(kWideItemWidth, 24));
        layout->addWidget(wide);

        squashed = new QListWidget;
        squashed->setObjectName("squashed");
        squashed->addItem("Only");
        // A view without height has no part in which a row could show, however it is scrolled.
        squashed->setFixedHeight(0);
        layout->addWidget(squashed);

        mode = new QComboBox;
        mode->setObjectName("mode");
        mode->addItems({"Fast", "Slow"});
        layout->addWidget(mode);

        narrow = new QComboBox;
        narrow->setObjectName("narrow");
        narrow->setEditable(true);
        narrow->setFixedWidth(kNarrowComboWidth);
        narrow->addItems({"a long entry number one", "a long entry number two", "short"});
        // The popup stays as narrow as the box and its entries run beyond its edge.
        narrow->view()->setMinimumWidth(0);
        narrow->view()->setTextElideMode(Qt::ElideNone);
        layout->addWidget(narrow);

        tabs = new QTabWidget;
        tabs->setObjectName("tabs");
        tabs->addTab(new QWidget, "First");
        auto* page = new QWidget;
        (new QPushButton("Run", page))->setObjectName("runButton");
        tabs->addTab(page, "Second");
        tabs->addTab(new QWidget, "Third");
        // A hidden tab keeps its index, so "#2" still names it.
        tabs->setTabVisible(2, false);
        layout->addWidget(tabs);

        entries = new QTableWidget(2, 2);
        entries->setObjectName("entries");
        entries->setHorizontalHeaderLabels({"Id", "Title"});
        const char* cells[2][2] = {{"1", "MyBank"}, {"2", "Mail"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                entries->setItem(r, c, new QTableWidgetItem(cells[r][c]));
        entries->setColumnHidden(0, true);
        layout->addWidget(entries);

        window->show();
        QApplication::processEvents();
    }

    // An open popup is a window of its own, so one left open by a test is closed before the
    // fixture goes.
    void TearDown() override {
        mode->hidePopup();
        narrow->hidePopup();
    }

    static QRect globalViewport(const QAbstractItemView* view) {
        // Item points are global, so the viewport is mapped to global coordinates before they are
        // compared; the viewport is the area without headers, frame and scroll bars.
        return QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
    }

    std::unique_ptr<QWidget> window;
    QTreeWidget* outline = nullptr;
    QTreeWidgetItem* chapter1 = nullptr;
    QTreeWidgetItem* chapter2 = nullptr;
    QTreeWidgetItem* section = nullptr;
    QTreeWidgetItem* part = nullptr;
    QTreeWidget* fixed = nullptr;
    QListWidget* pages = nullptr;
    QListWidget* wide = nullptr;
    QListWidget* squashed = nullptr;
    QComboBox* mode = nullptr;
    QComboBox* narrow = nullptr;
    QTabWidget* tabs = nullptr;
    QTableWidget* entries = nullptr;
};

TEST_F(ShownItems, TheWaitsReadingTakesOnlyShownItemsTheOthersAllAsBefore) {
    Rox_NameEngine::Settings everyWidget = Rox_NameEngine::resolverSettings();
    everyWidget.items = true; // the properties' reading
    // shown is false for items that exist but need something opened or unhidden; being scrolled
    // out is no such reason, so "Note 45" and "Row 90" count as shown. A reason is expected only
    // when an item was found and turned down: "Chapter 3.Nothing" matches nothing and the unshown
    // runButton is a widget, so both leave it empty.
    const struct {
        const char* name;
        bool found;      // by the finder (and then by the properties' reading)
        bool shown;      // by the waits'
        const char* why; // the waits' reason for the miss
    } cases[] = {
        {"outline.Chapter 1", true, true, ""},
        {"outline.Chapter 1.Note 2", true, true, ""},
        {"outline.Chapter 1.Note 45", true, true, ""}, // scrolled out: a scroll brings it
        {"outline.Chapter 2", true, true, ""},
        {"outline.Chapter 2.Section A", true, false,
         "the item \"Section A\" of QTreeWidget \"outline\" is below the collapsed node "
         "\"Chapter 2\""},
        // The outermost collapsed node is named: it is the one to open first.
        {"outline.Chapter 2.Section A.Detail", true, false,
         "the item \"Detail\" of QTreeWidget \"outline\" is below the collapsed node "
         "\"Chapter 2\""},
        {"outline.Chapter 3.Part", true, true, ""},
        {"outline.Chapter 3.Part.Leaf", true, false,
         "the item \"Leaf\" of QTreeWidget \"outline\" is below the collapsed node \"Part\""},
        {"outline.Chapter 3.Nothing", false, false, ""},
        {"pages.Row 90", true, true, ""},
        {"pages.#5", true, false, "the item \"Row 5\" of QListWidget \"pages\" is in a hidden row"},
        {"mode.Slow", true, false,
         "the entry \"Slow\" of QComboBox \"mode\" is not shown: its list is closed"},
        {"tabs.Second", true, true, ""},
        {"tabs.Second.runButton", false, false, ""}, // on a page that is not shown
        {"tabs.#2", true, false, "the tab \"Third\" of QTabWidget \"tabs\" is hidden"},
        {"entries.Mail", true, true, ""},
        {"entries.Mail.#0", true, false,
         "the cell \"2\" of QTableWidget \"entries\" is in a hidden column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find(c.name).found(), c.found);
        if (c.found) {
            EXPECT_TRUE(find(c.name, everyWidget).found());
        }
        const Result shown = find(c.name, Rox_NameEngine::shownSettings());
        EXPECT_EQ(shown.found(), c.shown);
        EXPECT_EQ(shown.itemWhyNot, QString::fromUtf8(c.why));
        if (shown.kind == Result::Item) {
            EXPECT_TRUE(Rox_ItemNodes::isShown(shown.item));
            EXPECT_TRUE(Rox_ItemNodes::whyNotShown(shown.item).isEmpty());
        }
        // The finder returns the item even when it is not shown, so isShown and whyNotShown can be
        // asked of it directly and have to agree with the waits' result.
        const Result found = find(c.name);
        if (found.kind == Result::Item) {
            EXPECT_EQ(Rox_ItemNodes::isShown(found.item), c.shown);
            EXPECT_EQ(Rox_ItemNodes::whyNotShown(found.item), QString::fromUtf8(c.why));
        }
    }
    // Looking expanded nothing, opened no list and scrolled nothing.
    EXPECT_FALSE(chapter2->isExpanded());
    EXPECT_FALSE(part->isExpanded());
    EXPECT_EQ(pages->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(mode->findChild<QAbstractItemView*>()) << "a look-up made the popup";

    // The pointer's reading still opens and scrolls its way to each of them.
    for (const char* name : {"outline.Chapter 3.Part.Leaf", "pages.Row 90"}) {
        SCOPED_TRACE(name);
        const Result aimed = find(name, Rox_NameEngine::pointerSettings());
        ASSERT_EQ(aimed.kind, Result::Item);
        EXPECT_TRUE(
            globalViewport(static_cast<QAbstractItemView*>(aimed.widget)).contains(aimed.point));
        // The reveal changed the widgets, so the waits' reading now finds Leaf below the expanded
        // Part as well.
        EXPECT_TRUE(find(name, Rox_NameEngine::shownSettings()).found());
    }
    EXPECT_TRUE(part->isExpanded());
}

TEST_F(ShownItems, AnItemIsShownOnceWhatHidItOpens) {
    const QString section = QStringLiteral("outline.Chapter 2.Section A");
    EXPECT_FALSE(find(section, Rox_NameEngine::shownSettings()).found());
    outline->expandItem(chapter2);
    EXPECT_TRUE(find(section, Rox_NameEngine::shownSettings()).found());

    EXPECT_FALSE(find("mode.Slow", Rox_NameEngine::shownSettings()).found());
    mode->showPopup();
    // The popup has to be on the screen before its viewport is compared with the entry's point.
    QApplication::processEvents();
    ASSERT_TRUE(mode->view()->isVisible());
    const Result entry = find("mode.Slow", Rox_NameEngine::shownSettings());
    ASSERT_EQ(entry.kind, Result::Item);
    EXPECT_TRUE(globalViewport(mode->view()).contains(entry.point));

    // The button was not found while the first page was in front; it needs the second page to be
    // current.
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(find("tabs.Second.runButton", Rox_NameEngine::shownSettings()).found());
}

TEST_F(ShownItems, WhereATextRepeatsTheWaitsTakeTheShownNamesake) {
    const Result shown = find("outline.Twin.Kid", Rox_NameEngine::shownSettings());
    ASSERT_EQ(shown.kind, Result::Item);
    // The three chapters take rows 0 to 2, which puts the Twins at 3 and 4. The first Twin also
    // has a Kid, but below a collapsed node, so the waits pass on to the next namesake instead of
    // reporting a miss.
    EXPECT_EQ(shown.item.index.parent().row(), 4) << "the expanded second Twin";
    const Result found = find("outline.Twin.Kid");
    ASSERT_EQ(found.kind, Result::Item);
    EXPECT_EQ(found.item.index.parent().row(), 3) << "the finder keeps the first in order";
}

TEST_F(ShownItems, AnItemWiderThanItsViewIsAimedAtInsideIt) {
    const QRect viewport = globalViewport(wide);
    for (const Rox_NameEngine::Settings& settings :
         {Rox_NameEngine::finderSettings(), Rox_NameEngine::pointerSettings(),
          Rox_NameEngine::shownSettings()}) {
        const Result page = find("wide.page 2", settings);
        ASSERT_EQ(page.kind, Result::Item);
        // What the clip is for: the item's own rectangle runs far off its view.
        const QRect own = wide->visualRect(page.item.index);
        // These two are preconditions: if the item were not laid out at its size hint, or its
        // centre were inside the view, the checks below would pass without any clipping.
        ASSERT_EQ(own.width(), kWideItemWidth);
        ASSERT_FALSE(viewport.contains(wide->viewport()->mapToGlobal(own.center())));
        const QRect rect = Rox_ItemNodes::globalRect(page.item);
        EXPECT_TRUE(viewport.contains(rect)) << rect.x() << "," << rect.width();
        // The clip cuts the width only, as the row fits the view's height.
        EXPECT_EQ(rect.height(), own.height());
        EXPECT_EQ(page.point, rect.center());
    }
    // Scrolled to its far end, the part that shows is still the part aimed at.
    wide->horizontalScrollBar()->setValue(wide->horizontalScrollBar()->maximum());
    // At the far end the start of the item is off the left edge, so the aim cannot simply be the
    // item's beginning.
    const Result page = find("wide.page 3", Rox_NameEngine::pointerSettings());
    ASSERT_EQ(page.kind, Result::Item);
    EXPECT_TRUE(viewport.contains(Rox_ItemNodes::globalRect(page.item)));
    EXPECT_TRUE(viewport.contains(page.point));
}

TEST_F(ShownItems, AComboEntryIsAimedAtInsideItsNarrowPopup) {
    // The popup has to be open, since a closed box gives the point on the box and not on the
    // entry.
    narrow->showPopup();
    QApplication::processEvents();
    QAbstractItemView* popup = narrow->view();
    ASSERT_TRUE(popup->isVisible());
    const QRect viewport = globalViewport(popup);
    for (const char* name : {"narrow.a long entry number two", "narrow.short"}) {
        SCOPED_TRACE(name);
        const Result entry = find(name, Rox_NameEngine::pointerSettings());
        ASSERT_EQ(entry.kind, Result::Item);
        const QRect rect = Rox_ItemNodes::globalRect(entry.item);
        EXPECT_TRUE(viewport.contains(rect));
        EXPECT_TRUE(viewport.contains(entry.point));
        EXPECT_EQ(entry.point, rect.center());
    }
    // What the clip is for: the long entry is laid out wider than the popup shows.
    const Result entry = find("narrow.a long entry number two");
    ASSERT_EQ(entry.kind, Result::Item);
    // Shows that the entry does run past the popup's edge, so the containment above was not
    // trivially met.
    EXPECT_GT(popup->visualRect(entry.item.index).width(), viewport.width());
}

TEST_F(ShownItems, AnItemWithNoPartInItsViewHasNoRectangleAndTheReasonSaysWhy) {
    // An empty reason means that a rectangle is expected. For "Section A" the collapsed node is
    // named and not the view, since an item below a closed node has no place that a scroll could
    // reach.
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        // Not below a collapsed node: only scrolled out of its view.
        {"outline.Chapter 1.Note 45",
         "no part of the item \"Note 45\" of QTreeWidget \"outline\" is inside its view"},
        {"pages.Row 90",
         "no part of the item \"Row 90\" of QListWidget \"pages\" is inside its view"},
        {"squashed.Only",
         "no part of the item \"Only\" of QListWidget \"squashed\" is inside its view"},
        {"outline.Chapter 2.Section A",
         "the item \"Section A\" of QTreeWidget \"outline\" is below the collapsed node "
         "\"Chapter 2\""},
        {"fixed.Locked.Inside",
         "the item \"Inside\" of QTreeWidget \"fixed\" is below the collapsed node \"Locked\""},
        {"outline.Chapter 1.Note 2", ""},
        {"mode.Slow", ""}, // a closed box's entry is reached where a press opens it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result found = find(c.name);
        ASSERT_EQ(found.kind, Result::Item);
        EXPECT_EQ(Rox_ItemNodes::globalRect(found.item).isValid(), !*c.why);
        EXPECT_EQ(Rox_ItemNodes::whyNoRect(found.item), QString::fromUtf8(c.why));
        if (*c.why) {
            // Without a rectangle the finder falls back on the holder's own point, so an item is
            // still returned with a point to report.
            EXPECT_EQ(found.point, Rox_NameEngine::widgetPointOfInterest(found.widget));
        }
    }
    // Where even the pointer's reveal leaves no part in view, the pointer gets no point, and the
    // miss says why of the node that named the item.
    for (const auto& c : {cases[2], cases[4]}) {
        SCOPED_TRACE(c.name);
        // These are the squashed list and the tree that cannot expand; scrolling gives the first
        // no height, and Inside stays below Locked.
        const Result aimed = find(c.name, Rox_NameEngine::pointerSettings());
        EXPECT_FALSE(aimed.found());
        EXPECT_EQ(aimed.itemWhyNot, QString::fromUtf8(c.why));
        // The last node is the one that failed: "squashed.Only" has 2 nodes and stops after 1,
        // "fixed.Locked.Inside" has 3 and stops after 2.
        EXPECT_EQ(aimed.deepestNodes, Rox_NameEngine::parse(c.name, true).nodes.size() - 1);
    }
}

TEST_F(ShownItems, ATabOutOfItsBarIsLeftToTheBarsScrollButtons) {
    QTabWidget many;
    many.setObjectName("many");
    many.setUsesScrollButtons(true);
    many.setElideMode(Qt::ElideNone);
    for (int i = 0; i < 15; ++i)
        many.addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
    many.resize(260, 160);
    many.show();
    QApplication::processEvents();
    QTabBar* bar = many.tabBar();
    // Tab 14 has to be wholly outside the bar, or the case under test does not arise; 15
    // unshortened labels do not fit into 260 pixels.
    ASSERT_FALSE(bar->rect().intersects(bar->tabRect(14)));
    const QRect shownBar(bar->mapToGlobal(QPoint(0, 0)), bar->size());

    // The pointer operations scroll the bar with its buttons and aim again: the engine still
    // gives them the tab, never a point off the bar.
    const Result aimed = find("many.Tab 14", Rox_NameEngine::pointerSettings());
    // Unlike a list row that cannot be revealed, the tab is still returned, with a point on the
    // bar and no rectangle.
    ASSERT_EQ(aimed.kind, Result::Item);
    EXPECT_TRUE(shownBar.contains(aimed.point));
    EXPECT_FALSE(Rox_ItemNodes::globalRect(aimed.item).isValid());
    EXPECT_EQ(Rox_ItemNodes::whyNoRect(aimed.item),
              "no part of the tab \"Tab 14\" of QTabWidget \"many\" is inside its bar");
    // A tab out of the bar counts as shown, as a row scrolled out of its view does.
    EXPECT_TRUE(find("many.Tab 14", Rox_NameEngine::shownSettings()).found());

    const Result first = find("many.Tab 0", Rox_NameEngine::pointerSettings());
    ASSERT_EQ(first.kind, Result::Item);
    EXPECT_TRUE(shownBar.contains(Rox_ItemNodes::globalRect(first.item)));
    EXPECT_EQ(first.point, Rox_ItemNodes::globalRect(first.item).center());
}

// ---- Rows named by their first shown column --------------------------------------------------

// Views whose model column 0 is not what they show first: a tree view drawn as a table over a
// flat model with its key column hidden, a real tree with its key column hidden, a table and a
// tree whose sections were moved.
class ShownColumns : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("columnsWindow");
        window->resize(600, 800);
        auto* layout = new QVBoxLayout(window.get());

        flat.setHorizontalHeaderLabels({"Group", "Title", "Username"});
        const char* entries[][3] = {{"Banking", "MyBank", "alice"}, {"Mail", "Mailbox", "bob"}};
        for (const auto& entry : entries)
            flat.appendRow({new QStandardItem(entry[0]), new QStandardItem(entry[1]),
                            new QStandardItem(entry[2])});
        entryView = addTree("entryView", &flat);
        // Takes away the expand marks, so the tree looks like a table; the flat model has no
        // children for them anyway.
        entryView->setRootIsDecorated(false);
        entryView->setColumnHidden(0, true);

        // The key in column 0, hidden; the name in column 1; children below column 0 as ever.
        contexts.setHorizontalHeaderLabels({"Key", "Name"});
        auto* settingsKey = new QStandardItem("ctx-7");
        // Children are added to the item in column 0, even though that column is hidden, and the
        // child row in turn has its key there and its name in column 1.
        settingsKey->appendRow({new QStandardItem("ctx-8"), new QStandardItem("payload tab")});
        contexts.appendRow({new QStandardItem("ctx-1"), new QStandardItem("MainWindow")});
        contexts.appendRow({settingsKey, new QStandardItem("SettingsDialog")});
        contextView = addTree("Contexts", &contexts);
        contextView->setColumnHidden(0, true);
        // Opens SettingsDialog, so that the child row has a place on the screen for its point.
        contextView->expandAll();

        moved = new QTableWidget(2, 2, window.get());
        moved->setObjectName("movedTable");
        moved->setHorizontalHeaderLabels({"Key", "Title"});
        const char* rows[][2] = {{"k1", "First title"}, {"k2", "Second title"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                moved->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        // Moves the visual position only: the cells keep their model columns, so Title is still
        // column 1 though it comes first.
        moved->horizontalHeader()->moveSection(1, 0); // Title shows before Key
        layout->addWidget(moved);

        window->show();
        QApplication::processEvents();
    }

    QTreeView* addTree(const char* name, QStandardItemModel* model) {
        auto* tree = new QTreeView(window.get());
        tree->setObjectName(name);
        tree->setModel(model);
        // Needs the window's layout, so addTree is called only after that is created.
        window->layout()->addWidget(tree);
        return tree;
    }

    std::unique_ptr<QWidget> window;
    QStandardItemModel flat;
    QStandardItemModel contexts;
    QTreeView* entryView = nullptr;
    QTreeView* contextView = nullptr;
    QTableWidget* moved = nullptr;
};

TEST_F(ShownColumns, RowsAreNamedByTheirFirstShownColumnAndPositionsStayModelColumns) {
    // A bare row position leads to the row's first shown column, so "entryView.#1" is column 1,
    // while an explicit "#0,0" goes to model column 0 although it is hidden. In the moved table,
    // "Second title.Key" gives row 1, column 0: the header leads back to the model column, not to
    // the second place on the screen.
    const struct {
        const char* name;
        Kind kind;
        const char* text; // nullptr: names nothing
        int row;
        int column;
    } cases[] = {
        {"entryView.MyBank", Kind::TreeItem, "MyBank", 0, 1},
        {"entryView.Mailbox", Kind::TreeItem, "Mailbox", 1, 1},
        {"entryView.MyBank.Username", Kind::TreeItem, "alice", 0, 2}, // a cell by its header
        {"entryView.Mailbox.Title", Kind::TreeItem, "Mailbox", 1, 1},
        {"entryView.MyBank.Group", Kind::None, nullptr, -1, -1}, // a hidden column's header
        {"entryView.MyBank.Username.Title", Kind::None, nullptr, -1, -1}, // a cell has no cells
        {"entryView.Banking", Kind::None, nullptr, -1, -1}, // the hidden column is not read
        {"entryView.{text~=Bank}", Kind::TreeItem, "MyBank", 0, 1},
        {"entryView.#1", Kind::TreeItem, "Mailbox", 1, 1},
        {"entryView.#0,0", Kind::TreeItem, "Banking", 0, 0}, // model columns, hidden or not
        {"entryView.#0,2", Kind::TreeItem, "alice", 0, 2},
        {"Contexts.SettingsDialog", Kind::TreeItem, "SettingsDialog", 1, 1},
        {"Contexts.SettingsDialog.payload tab", Kind::TreeItem, "payload tab", 0, 1},
        {"Contexts.SettingsDialog.{text~=payload}", Kind::TreeItem, "payload tab", 0, 1},
        {"Contexts.{text~=Settings}.#0", Kind::TreeItem, "payload tab", 0, 1},
        {"Contexts.ctx-7", Kind::None, nullptr, -1, -1},
        {"movedTable.First title", Kind::TableRow, "First title", 0, 1},
        {"movedTable.Second title.Key", Kind::TableCell, "k2", 1, 0},
        {"movedTable.k1", Kind::None, nullptr, -1, -1},
        {"movedTable.#0,0", Kind::TableCell, "k1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result found = find(c.name);
        if (!c.text) {
            EXPECT_NE(found.kind, Result::Item);
            continue;
        }
        ASSERT_EQ(found.kind, Result::Item);
        EXPECT_EQ(found.item.kind, c.kind);
        EXPECT_EQ(Rox_ItemNodes::itemText(found.item), QString(c.text));
        EXPECT_EQ(found.item.index.row(), c.row);
        EXPECT_EQ(found.item.index.column(), c.column);
        // Only a position reaches a hidden column's cell, which is not shown.
        const bool hiddenCell = found.widget == entryView && c.column == 0;
        // The one hidden case is "entryView.#0,0", which is found but not shown and has no place
        // to aim at, so the checks of the point are skipped for it.
        EXPECT_EQ(Rox_ItemNodes::isShown(found.item), !hiddenCell);
        if (hiddenCell)
            continue;
        // The point is on the cell read, so a press lands where the name says.
        ASSERT_TRUE(Rox_ItemNodes::globalRect(found.item).isValid());
        // Goes the other way, from the point to the item, and has to arrive at the same model
        // index.
        const Rox_ItemNodes::Item at = Rox_ItemNodes::itemAt(found.widget, found.point);
        EXPECT_EQ(at.index, found.item.index);
    }
    const Rox_ItemNodes::TreePath path =
        Rox_ItemNodes::readTreePath(contextView, {"SettingsDialog", "Nothing"});
    // The path stops after one level: no item is given, the missing piece is named, and deepest
    // keeps the last item that was matched, read by its shown column.
    EXPECT_FALSE(path.item.valid());
    EXPECT_EQ(path.missing, "Nothing");
    EXPECT_EQ(Rox_ItemNodes::itemText(path.deepest), "SettingsDialog");
}

// What the inspector and the recorder read: each row's one node and the name of the item at a
// point, both by the shown column, proven by resolving back.
TEST_F(ShownColumns, RowsAreListedAndNamedAtAPointByTheShownColumn) {
    int more = -1;
    QStringList nodes;
    for (const Rox_ItemNodes::Item& item : Rox_ItemNodes::childItems(entryView, nullptr, 10, more))
        nodes << Rox_ItemNodes::nodeOf(item, false);
    // childItems gives the rows in model order; each one's node comes from column 1, not from the
    // key.
    EXPECT_EQ(nodes, (QStringList{"MyBank", "Mailbox"}));
    nodes.clear();
    for (const Rox_ItemNodes::Item& item : Rox_ItemNodes::childItems(moved, nullptr, 10, more))
        nodes << Rox_ItemNodes::nodeOf(item, false);
    EXPECT_EQ(nodes, (QStringList{"First title", "Second title"}));

    // The point is computed from the view's own geometry rather than from globalRect, so itemAt is
    // tested independently of it.
    const auto cellCentre = [](QTreeView* tree, const QModelIndex& index) {
        return tree->viewport()->mapToGlobal(tree->visualRect(index).center());
    };
    // The cell in the first shown column stands for its row, so it is named without a column:
    // "#0". Another cell needs one, "#1,2", or its header. For the nested row each level adds a
    // node, "#1" for SettingsDialog and "#0" for its child.
    const struct {
        QTreeView* tree;
        QModelIndex index;
        const char* byText;
        const char* byPosition;
    } cases[] = {
        {entryView, flat.index(0, 1), "entryView.MyBank", "entryView.#0"},
        {entryView, flat.index(1, 2), "entryView.Mailbox.Username", "entryView.#1,2"},
        {contextView, contexts.index(0, 1, contexts.index(1, 0)),
         "Contexts.SettingsDialog.payload tab", "Contexts.#1.#0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byText);
        const Rox_ItemNodes::Item at = Rox_ItemNodes::itemAt(c.tree, cellCentre(c.tree, c.index));
        ASSERT_EQ(at.index, c.index);
        const QString holder = c.tree->objectName() + ".";
        EXPECT_EQ(holder + Rox_ItemNodes::nodesOf(at, false).join('.'), c.byText);
        EXPECT_EQ(holder + Rox_ItemNodes::nodesOf(at, true).join('.'), c.byPosition);
        for (const char* name : {c.byText, c.byPosition}) {
            const Result back = find(name);
            EXPECT_EQ(back.kind, Result::Item) << name;
            EXPECT_EQ(back.item.index, c.index) << name;
        }
    }
}

} // namespace
