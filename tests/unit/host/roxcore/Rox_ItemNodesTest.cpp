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
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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
        const char* cells[3][3] = {{"1", "MyBank", "alice"}, {"2", "Mail", "bob"}, {"3", "", "eve"}};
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
        {"clips.Clip A", Kind::ListItem, "Clip A", 0},    // texts repeat: the first in order
        {"clips.#5", Kind::ListItem, "Clip A", 5},        // the repeat by its position
        {"clips.#1", Kind::ListItem, "#1", 3},            // a text "#1" wins over row 1
        {"clips.#4", Kind::ListItem, "", 4},              // an empty text by its position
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
        {"groups.Mail", Kind::None, nullptr},              // not top-level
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

    const int before = lazy.fetched;
    EXPECT_LT(before, 58);
    expect({"lazyView.Row 57", Kind::ListItem, "Row 57", 57});
    EXPECT_GE(lazy.fetched, 58);
    expect({"lazyView.#80", Kind::ListItem, "Row 80", 80});
    expect({"lazyView.Row 100", Kind::None, nullptr});
    EXPECT_EQ(lazy.fetched, LazyModel::kRows);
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

} // namespace
