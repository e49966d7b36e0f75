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
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Rox_ItemNodes::Kind;
using Rox_NameEngine::Result;

Result find(const QString& name,
            const Rox_NameEngine::Settings& settings = Rox_NameEngine::finderSettings()) {
    return Rox_NameEngine::resolve(Rox_NameEngine::parse(name, true), nullptr, settings);
}

// Rows "Row 0".."Row 99", handed out ten at a time as a view asks for more.
class LazyModel : public QAbstractListModel {
public:
    static constexpr int kRows = 100;
    static constexpr int kBatch = 10;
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
    int row = -1;
    int column = -1;
};

class ItemNodes : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("itemWindow");
        window->resize(600, 900);
        auto* layout = new QVBoxLayout(window.get());

        clips = new QListWidget(window.get());
        clips->setObjectName("clips");
        clips->addItems({"Clip A", "Clip B", "v1.2 notes", "#1", "", "Clip A", "Hidden"});
        for (int i = 0; i < 40; ++i)
            clips->addItem(QStringLiteral("Filler %1").arg(i));
        clips->addItem("Last");
        clips->setRowHidden(6, true);
        auto* childWidget = new QPushButton("inside", clips);
        childWidget->setObjectName("Clip B");
        layout->addWidget(clips);

        groups = new QTreeWidget(window.get());
        groups->setObjectName("groups");
        groups->setColumnCount(2);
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
        QApplication::processEvents();
    }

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
    EXPECT_EQ(find("mode.Slow").point, Rox_NameEngine::widgetPointOfInterest(mode));
    // With the pointer's settings too, the closed popup is not made by looking.
    EXPECT_EQ(find("mode.Slow", Rox_NameEngine::pointerSettings()).kind, Result::Item);
    EXPECT_FALSE(mode->findChild<QAbstractItemView*>()) << "a look-up made the popup";

    const int before = lazy.fetched;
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
    later.setObjectName("laterWindow");
    auto* namesake = new QWidget(&later);
    namesake->setObjectName("entries");
    auto* row = new QWidget(namesake);
    row->setObjectName("MyBank");
    later.show();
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
    EXPECT_EQ(miss.deepestNodes, 2);
    EXPECT_EQ(miss.deepest, groups);
}

TEST_F(ItemNodes, PointerSettingsRevealTheItemFirst) {
    ASSERT_EQ(clips->verticalScrollBar()->value(), 0);
    const Result last = find("clips.Last", Rox_NameEngine::pointerSettings());
    ASSERT_EQ(last.kind, Result::Item);
    const QRect viewport(clips->viewport()->mapToGlobal(QPoint(0, 0)), clips->viewport()->size());
    EXPECT_TRUE(viewport.contains(last.point));
    EXPECT_GT(clips->verticalScrollBar()->value(), 0);

    groups->collapseAll();
    const Result inside = find("groups.Root.Mail", Rox_NameEngine::pointerSettings());
    ASSERT_EQ(inside.kind, Result::Item);
    EXPECT_TRUE(groups->isExpanded(groups->model()->index(0, 0)));
    EXPECT_EQ(inside.point, Rox_ItemNodes::globalRect(inside.item).center());
}

// QTreeWidget::itemFromIndex is protected in Qt 5.
struct TreeItems : QTreeWidget {
    static QTreeWidgetItem* at(QTreeWidget* tree, const QModelIndex& index) {
        return (tree->*(&TreeItems::itemFromIndex))(index);
    }
};

TEST_F(ItemNodes, TreePathsAreReadLevelByLevelAsItemNodes) {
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
        const Rox_ItemNodes::TreePath path = Rox_ItemNodes::readTreePath(groups, c.pieces);
        EXPECT_EQ(path.levels, c.levels);
        EXPECT_EQ(path.missing, QString(c.missing));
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
    const Rox_ItemNodes::TreePath accepted =
        Rox_ItemNodes::readTreePath(groups, {"Dup"}, [&](const QModelIndex& index) {
            return TreeItems::at(groups, index) == secondDup;
        });
    EXPECT_EQ(TreeItems::at(groups, accepted.item.index), secondDup);
    EXPECT_FALSE(Rox_ItemNodes::readTreePath(entries, {"MyBank"}).item.valid());
}

TEST_F(ItemNodes, ChildTextsAreBoundedWithTheRestCounted) {
    int more = -1;
    const QVector<QStringList> first = Rox_ItemNodes::childTexts(clips, nullptr, 5, more);
    EXPECT_EQ(first, (QVector<QStringList>{{"Clip A"}, {"Clip B"}, {"v1.2 notes"}, {"#1"}, {""}}));
    EXPECT_EQ(more, clips->count() - 5 - 1); // the hidden row is neither given nor counted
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
    ASSERT_EQ(mailRow.item.kind, Kind::TableRow);
    const struct {
        QWidget* holder;
        const Rox_ItemNodes::Item* parent;
        int bound;
        Kind kind;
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
        return holder + "." + Rox_ItemNodes::nodesOf(item, byPosition).join('.');
    };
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
        const QString holder = QString(c.byText).section('.', 0, 0);
        EXPECT_EQ(nameOf(holder, c.item, false), c.byText);
        EXPECT_EQ(nameOf(holder, c.item, true), c.byPosition);
        for (const char form : {'t', 'p'}) {
            const Result back = find(form == 't' ? c.byText : c.byPosition);
            const bool same = back.kind == Result::Item && back.item.index == c.item.index;
            EXPECT_EQ(same, std::strchr(c.back, form) != nullptr) << form;
        }
    }
    Rox_ItemNodes::Item tab;
    tab.kind = Kind::Tab;
    tab.holder = tabs->tabBar();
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
    lazyView->setModel(nullptr);
    EXPECT_FALSE(Rox_ItemNodes::itemAt(lazyView, lazyView->mapToGlobal(QPoint(5, 5))).valid());
}

TEST_F(ItemNodes, PseudoPropertiesOfEachKind) {
    clips->item(1)->setFlags(clips->item(1)->flags() | Qt::ItemIsUserCheckable);
    clips->item(1)->setCheckState(Qt::Checked);
    clips->item(1)->setToolTip("second");
    clips->item(0)->setFlags(clips->item(0)->flags() & ~Qt::ItemIsEnabled);
    clips->setCurrentRow(1);
    groups->expandItem(groups->topLevelItem(0));
    entries->setCurrentCell(1, 2);
    tabs->setTabToolTip(2, "seasoning");
    mode->setCurrentIndex(1);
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

} // namespace
