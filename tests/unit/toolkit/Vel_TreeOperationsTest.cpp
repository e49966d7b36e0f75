// Opening tree nodes: the levels tried along a path, nodes left alone, and the expander click.
#include "Vel_ToolkitTestSupport.h"
#include "Vel_TreeTestSupport.h"

#include "Vel_FailureReason.h"
#include "Vel_TreeOperations.h"

#include "Rox_IPointOfInterestFinder.h"
#include "Rox_TreeWidget.h"
#include "Rox_TreeWidgetItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QList>
#include <QMap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

using Vel_Platform::INPUT;

// A host tree that tells which paths it was asked for and answers only the paths it was given.
class PathRecordingTree : public Rox_TreeWidget {
public:
    Rox_TreeWidgetItem* findItemByPath(const QStringList& texts) override {
        asked << texts;
        return answers.value(texts.join("."), nullptr);
    }
    QList<QStringList> asked;
    QMap<QString, Rox_TreeWidgetItem*> answers;
};

struct LevelCase {
    const char* path;
    QList<QStringList> levels;
    QStringList answered; // paths that find a leaf (a node without children: opened at once)
    bool result;
};

class TreeLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(TreeLevels, EveryLevelIsTriedAndTheDeepestGivesTheResult) {
    const LevelCase& c = GetParam();
    Vel_RecordingSession session;
    PathRecordingTree tree;
    tree.setObjectName("PathTree");
    auto* leaf = new Rox_TreeWidgetItem(&tree, {"leaf"});
    for (const QString& path : c.answered)
        tree.answers.insert(path, leaf);

    EXPECT_EQ(Vel_Toolkit::openEachNodeInTreeHierarchy("PathTree", c.path), c.result);
    EXPECT_EQ(tree.asked, c.levels);
    EXPECT_TRUE(session.records().empty()) << "open or missing nodes need no click";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TreeLevels,
    testing::Values(LevelCase{"A.B.C", {{"A"}, {"A", "B"}, {"A", "B", "C"}}, {"A"}, false},
                    LevelCase{"A.B.C", {{"A"}, {"A", "B"}, {"A", "B", "C"}}, {"A.B.C"}, true},
                    LevelCase{"A\\.x.B", {{"A\\", "x"}, {"A\\", "x", "B"}}, {"A\\.x.B"}, true},
                    LevelCase{"A\\.x.B", {{"A\\", "x"}, {"A\\", "x", "B"}}, {"A\\.x"}, false},
                    LevelCase{"", {{""}}, {}, false},
                    LevelCase{"A\\.\\.B", {{"A\\", "\\", "B"}}, {}, false},
                    LevelCase{"A..B", {{"A"}, {"A", ""}, {"A", "", "B"}}, {}, false}));

class TreeNodes : public testing::Test {
protected:
    void SetUp() override {
        session.moveCursorWithRecords();
        window = std::make_unique<QWidget>();
        window->setObjectName("Window");
        auto* layout = new QVBoxLayout(window.get());
        tree = new Rox_TreeWidget;
        tree->setObjectName("Tree");
        plainTree = new QTreeWidget;
        plainTree->setObjectName("PlainTree");
        new QTreeWidgetItem(plainTree, QStringList("Top"));
        auto* button = new QPushButton("Button");
        button->setObjectName("Button");
        layout->addWidget(tree);
        layout->addWidget(plainTree);
        layout->addWidget(button);
        top = new Rox_TreeWidgetItem(tree, {"Top"});
        new Rox_TreeWidgetItem(top, {"Child"});
        opened = new Rox_TreeWidgetItem(tree, {"Opened"});
        new Rox_TreeWidgetItem(opened, {"Child"});
        new Rox_TreeWidgetItem(tree, {"Leaf"});
        dotted = new Rox_TreeWidgetItem(tree, {"v1.2"});
        new Rox_TreeWidgetItem(dotted, {"Child"});
        window->setGeometry(100, 100, 300, 400);
        window->show();
        opened->setExpanded(true);
    }

    std::vector<INPUT> clickAt(const QPoint& point) const {
        const double sx = 65536.0 / 1920, sy = 65536.0 / 1080;
        return {vel_mouseRecord(static_cast<int>(point.x() * sx + sx * 0.5),
                                static_cast<int>(point.y() * sy + sy * 0.5), 0xC001),
                vel_mouseRecord(0, 0, 0x0002), vel_mouseRecord(0, 0, 0x0004)};
    }
    QPoint expanderOf(const QString& path) const {
        return Rox_IPointOfInterestFinder::findPoiFromTopLevel("Window.Tree.nodeExpander(" + path +
                                                               ")")
            .getScreenCoordinates();
    }

    Vel_RecordingSession session;
    std::unique_ptr<QWidget> window;
    Rox_TreeWidget* tree = nullptr;
    QTreeWidget* plainTree = nullptr;
    Rox_TreeWidgetItem* top = nullptr;
    Rox_TreeWidgetItem* opened = nullptr;
    Rox_TreeWidgetItem* dotted = nullptr;
};

TEST_F(TreeNodes, OpenOrChildlessNodesAreLeftAloneWithoutAClick) {
    Vel_DebugCapture debug;
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.Tree", "Opened"));
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.Tree", "Leaf"));
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.Tree", "Opened.Child"));
    EXPECT_TRUE(session.records().empty());
    EXPECT_TRUE(debug.messages().isEmpty()) << "no wait either";
}

TEST_F(TreeNodes, WhatIsNotAHostTreeOrNodeGivesFalse) {
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.Button", "Top"));
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.NoSuchTree", "Top"));
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.Tree", "Missing"));
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.Tree", ""));
    EXPECT_TRUE(session.records().empty());
}

TEST_F(TreeNodes, AClosedNodeIsOpenedByAClickOnItsExpanderThenWaitedFor) {
    Vel_DebugCapture debug;
    const QPoint arrow = expanderOf("Top");
    ASSERT_FALSE(arrow.isNull());
    // The application opens the node on the click (the recording backend delivers nothing).
    Vel_ScopedYieldHook opensOnClick([this] {
        if (session.records().size() >= 3)
            top->setExpanded(true);
    });
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.Tree", "Top"));
    EXPECT_EQ(session.records(), clickAt(arrow));
    // The plain item publishes no Loading model: the wait says so and returns.
    EXPECT_EQ(debug.messages(), QStringList{"Tree does not have Loading connection"});
}

TEST_F(TreeNodes, AnEscapedDotReachesTheExpanderOfTheDottedItem) {
    const QPoint arrow = expanderOf("v1\\.2");
    ASSERT_FALSE(arrow.isNull());
    Vel_ScopedYieldHook opensOnClick([this] {
        if (session.records().size() >= 3)
            dotted->setExpanded(true);
    });
    EXPECT_TRUE(Vel_Toolkit::openEachNodeInTreeHierarchy("Window.Tree", "v1\\.2"));
    EXPECT_EQ(session.records(), clickAt(arrow));
}

// The result is what happened to the node, not the click's: one that stays closed gives false.
TEST_F(TreeNodes, ANodeThatDoesNotOpenOnTheClickGivesFalseWithTheReason) {
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.Tree", "Top"));
    EXPECT_EQ(session.records(), clickAt(expanderOf("Top")));
    EXPECT_NE(Vel_Toolkit::lastFailureReason().indexOf("did not stay open"), -1)
        << Vel_Toolkit::lastFailureReason().toStdString();
}

TEST_F(TreeNodes, ARefusedClickGivesFalseAndNoWait) {
    Vel_DebugCapture debug;
    session.backend().refuseAll(true);
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.Tree", "Top"));
    EXPECT_TRUE(debug.messages().isEmpty());
}

// Plain Qt trees: a QTreeWidget and a QTreeView over a model, addressed by their texts.
class PlainTrees : public testing::Test {
protected:
    void SetUp() override {
        session.moveCursorWithRecords();
        window = std::make_unique<QWidget>();
        window->setObjectName("Window");
        auto* layout = new QVBoxLayout(window.get());
        widget = new QTreeWidget;
        widget->setObjectName("PlainTree");
        top = new QTreeWidgetItem(widget, QStringList("Top"));
        new QTreeWidgetItem(top, QStringList("Child"));
        new QTreeWidgetItem(widget, QStringList("Leaf"));
        dotted = new QTreeWidgetItem(widget, QStringList("v1.2"));
        new QTreeWidgetItem(dotted, QStringList("Child"));
        // Filled only when it opens, a while later, as applications load on demand.
        lazy = new QTreeWidgetItem(widget, QStringList("Lazy"));
        lazy->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        QObject::connect(widget, &QTreeWidget::itemExpanded, widget, [this](QTreeWidgetItem* item) {
            if (item == lazy)
                QTimer::singleShot(100, widget,
                                   [this] { new QTreeWidgetItem(lazy, QStringList("Loaded")); });
        });
        view = new QTreeView;
        view->setObjectName("PlainView");
        auto* root = new QStandardItem("Root");
        auto* inner = new QStandardItem("Inner");
        inner->appendRow(new QStandardItem("Leaf"));
        root->appendRow(inner);
        model.appendRow(root);
        view->setModel(&model);
        layout->addWidget(widget);
        layout->addWidget(view);
        window->setGeometry(100, 100, 300, 500);
        window->show();
        view->expand(model.index(0, 0));
    }

    // The model index of a top-level item of the tree widget.
    QModelIndex indexOf(QTreeWidgetItem* item) const {
        return widget->model()->index(widget->indexOfTopLevelItem(item), 0);
    }
    QPoint arrowOf(QTreeView* tree, const QModelIndex& index) const {
        const QRect rect = tree->visualRect(index);
        return tree->viewport()->mapToGlobal(
            QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
    }
    std::vector<INPUT> clickAt(const QPoint& point) const {
        const double sx = 65536.0 / 1920, sy = 65536.0 / 1080;
        return {vel_mouseRecord(static_cast<int>(point.x() * sx + sx * 0.5),
                                static_cast<int>(point.y() * sy + sy * 0.5), 0xC001),
                vel_mouseRecord(0, 0, 0x0002), vel_mouseRecord(0, 0, 0x0004)};
    }

    Vel_RecordingSession session;
    std::unique_ptr<QWidget> window;
    QTreeWidget* widget = nullptr;
    QTreeWidgetItem* top = nullptr;
    QTreeWidgetItem* dotted = nullptr;
    QTreeWidgetItem* lazy = nullptr;
    QTreeView* view = nullptr;
    QStandardItemModel model;
};

TEST_F(PlainTrees, AClosedNodeIsOpenedByAClickOnItsExpander) {
    struct Case {
        QTreeView* tree;
        const char* name;
        const char* path;
        QModelIndex index;
    };
    const QModelIndex inner = model.index(0, 0, model.index(0, 0));
    for (const Case& c : {Case{widget, "Window.PlainTree", "Top", indexOf(top)},
                          Case{widget, "Window.PlainTree", "v1\\.2", indexOf(dotted)},
                          Case{view, "Window.PlainView", "Root.Inner", inner}}) {
        SCOPED_TRACE(c.path);
        session.clear();
        const QPoint arrow = arrowOf(c.tree, c.index);
        EXPECT_FALSE(Vel_Toolkit::openTreeNode(c.name, c.path)) << "nothing opened it";
        EXPECT_NE(Vel_Toolkit::lastFailureReason().indexOf("did not stay open"), -1)
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_EQ(session.records(), clickAt(arrow));
        session.clear();
        // The application opens the node on the click.
        Vel_ScopedYieldHook opensOnClick([&] {
            if (session.records().size() >= 3)
                c.tree->expand(c.index);
        });
        EXPECT_TRUE(Vel_Toolkit::openTreeNode(c.name, c.path));
        EXPECT_EQ(session.records(), clickAt(arrow));
    }
}

TEST_F(PlainTrees, OpenOrChildlessNodesNeedNoClickAndMissingOnesGiveFalse) {
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.PlainTree", "Leaf"));
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.PlainTree", "Top.Child"));
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.PlainView", "Root"));
    EXPECT_TRUE(session.records().empty());
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.PlainTree", "Missing"));
    EXPECT_NE(Vel_Toolkit::lastFailureReason().indexOf("no item \"Missing\" at the top"), -1)
        << Vel_Toolkit::lastFailureReason().toStdString();
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.PlainView", "Root.Nothing"));
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.PlainTree", ""));
    EXPECT_TRUE(session.records().empty());
}

// The item opens on the click and is filled later: the call returns once its children show.
TEST_F(PlainTrees, ALazilyFilledNodeIsWaitedFor) {
    Vel_ScopedYieldHook opensOnClick([this] {
        if (session.records().size() >= 3 && !lazy->isExpanded())
            lazy->setExpanded(true);
    });
    EXPECT_TRUE(Vel_Toolkit::openEachNodeInTreeHierarchy("Window.PlainTree", "Lazy"));
    EXPECT_EQ(lazy->childCount(), 1);
}

// Trees that draw no expander a press opens: a places list (top nodes open on a double click), one
// that opens only on the keyboard, one whose items the user may not expand, one whose tree column
// is hidden, and a host tree without root decoration. One with moved sections keeps its arrow.
class TreesWithoutExpanders : public testing::Test {
protected:
    static constexpr unsigned short kRightKey = 0x27;

    void SetUp() override {
        session.moveCursorWithRecords();
        window = std::make_unique<QWidget>();
        window->setObjectName("Window");
        auto* layout = new QGridLayout(window.get());
        places = addView("Places", {"Devices", "Network"});
        places->setRootIsDecorated(false);
        keyed = addView("Keyed", {"Alpha", "Beta"});
        keyed->setRootIsDecorated(false);
        keyed->setExpandsOnDoubleClick(false);
        fixed = addView("Fixed", {"Top"});
        fixed->setItemsExpandable(false);
        fixed->expand(fixed->model()->index(0, 0));
        keyHidden = addView("KeyHidden", {"Group"});
        keyHidden->setColumnHidden(0, true);
        moved = addView("Moved", {"Root"});
        moved->header()->moveSection(1, 0);
        host = new Rox_TreeWidget;
        host->setObjectName("Host");
        host->setRootIsDecorated(false);
        hostTop = new Rox_TreeWidgetItem(host, {"Top"});
        new Rox_TreeWidgetItem(hostTop, {"Child"});
        int at = 0;
        for (QWidget* widget :
             std::initializer_list<QWidget*>{places, keyed, fixed, keyHidden, moved, host}) {
            layout->addWidget(widget, at / 2, at % 2);
            ++at;
        }
        window->setGeometry(0, 0, 800, 600); // inside the offscreen screen
        window->show();
        QApplication::processEvents();
    }

    // A view over its own model: each top text with a child "Inner" that has a child "Leaf",
    // in two columns: the text and a size.
    QTreeView* addView(const char* name, const QStringList& tops) {
        auto model = std::make_unique<QStandardItemModel>();
        model->setHorizontalHeaderLabels({"Name", "Size"});
        for (const QString& text : tops) {
            auto* top = new QStandardItem(text);
            auto* inner = new QStandardItem("Inner");
            inner->appendRow({new QStandardItem("Leaf"), new QStandardItem("1")});
            top->appendRow({inner, new QStandardItem("2")});
            model->appendRow({top, new QStandardItem("3")});
        }
        auto* view = new QTreeView;
        view->setObjectName(name);
        view->setModel(model.get());
        models.push_back(std::move(model));
        return view;
    }

    static QPoint centreOf(QTreeView* tree, const QModelIndex& index) {
        return tree->viewport()->mapToGlobal(tree->visualRect(index).center());
    }
    static std::vector<INPUT> clickAt(const QPoint& point) {
        const double sx = 65536.0 / 1920, sy = 65536.0 / 1080;
        return {vel_mouseRecord(static_cast<int>(point.x() * sx + sx * 0.5),
                                static_cast<int>(point.y() * sy + sy * 0.5), 0xC001),
                vel_mouseRecord(0, 0, 0x0002), vel_mouseRecord(0, 0, 0x0004)};
    }
    static std::vector<INPUT> doubleClickAt(const QPoint& point) {
        std::vector<INPUT> records = clickAt(point);
        records.push_back(vel_mouseRecord(0, 0, 0x0002));
        records.push_back(vel_mouseRecord(0, 0, 0x0004));
        return records;
    }
    static std::vector<INPUT> rightKey() { return vel_tap(kRightKey); }

    Vel_RecordingSession session;
    std::unique_ptr<QWidget> window;
    std::vector<std::unique_ptr<QStandardItemModel>> models;
    QTreeView* places = nullptr;
    QTreeView* keyed = nullptr;
    QTreeView* fixed = nullptr;
    QTreeView* keyHidden = nullptr;
    QTreeView* moved = nullptr;
    Rox_TreeWidget* host = nullptr;
    Rox_TreeWidgetItem* hostTop = nullptr;
};

TEST_F(TreesWithoutExpanders, ANodeOpensOnADoubleClickOnTheItemWhereTheViewExpandsOnOne) {
    const auto top = [](QTreeView* tree, int row) { return tree->model()->index(row, 0); };
    const struct {
        QTreeView* tree;
        const char* name;
        const char* path;
        QModelIndex node;  // what opens
        QModelIndex aimed; // the cell the double click is on
    } cases[] = {
        {places, "Window.Places", "Network", top(places, 1), top(places, 1)},
        // Below the top a node would show an arrow, but the user may not expand items.
        {fixed, "Window.Fixed", "Top.Inner", fixed->model()->index(0, 0, top(fixed, 0)),
         fixed->model()->index(0, 0, top(fixed, 0))},
        // The tree's column is hidden: the row is aimed at in its first shown column.
        {keyHidden, "Window.KeyHidden", "3", top(keyHidden, 0),
         top(keyHidden, 0).siblingAtColumn(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.clear();
        const std::vector<INPUT> expected = doubleClickAt(centreOf(c.tree, c.aimed));
        EXPECT_FALSE(Vel_Toolkit::openTreeNode(c.name, c.path)) << "nothing opened it";
        EXPECT_NE(Vel_Toolkit::lastFailureReason().indexOf(
                      "did not stay open after the double click on the item"),
                  -1)
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_EQ(session.records(), expected);
        session.clear();
        // The application opens the node on the double click.
        Vel_ScopedYieldHook opensOnDoubleClick([&] {
            if (session.records().size() >= 5)
                c.tree->expand(c.node);
        });
        EXPECT_TRUE(Vel_Toolkit::openTreeNode(c.name, c.path));
        EXPECT_EQ(session.records(), expected);
        EXPECT_TRUE(c.tree->isExpanded(c.node));
    }
}

TEST_F(TreesWithoutExpanders, AViewThatDoesNotExpandOnADoubleClickTakesRightOnTheCurrentItem) {
    const QModelIndex beta = keyed->model()->index(1, 0);
    const std::vector<INPUT> click = clickAt(centreOf(keyed, beta));
    // Nothing makes the item current: no Right goes to another item.
    EXPECT_FALSE(Vel_Toolkit::openTreeNode("Window.Keyed", "Beta"));
    EXPECT_NE(Vel_Toolkit::lastFailureReason().indexOf("did not make it current"), -1)
        << Vel_Toolkit::lastFailureReason().toStdString();
    EXPECT_EQ(session.records(), click);

    session.clear();
    Vel_ScopedYieldHook asTheViewTakesThem([&] {
        const size_t count = session.records().size();
        if (count >= click.size() && keyed->currentIndex() != beta) {
            keyed->setFocus();
            keyed->setCurrentIndex(beta);
        }
        if (count >= click.size() + 2)
            keyed->expand(beta);
    });
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.Keyed", "Beta"));
    std::vector<INPUT> expected = click;
    const std::vector<INPUT> right = rightKey();
    expected.insert(expected.end(), right.begin(), right.end());
    EXPECT_EQ(session.records(), expected);

    // An item already current in the focused view needs no click.
    keyed->collapse(beta);
    session.clear();
    Vel_ScopedYieldHook opensOnRight([&] {
        if (session.records().size() >= right.size())
            keyed->expand(beta);
    });
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.Keyed", "Beta"));
    EXPECT_EQ(session.records(), right);
}

TEST_F(TreesWithoutExpanders, AHostTreeWithoutRootDecorationOpensOnADoubleClickAndIsWaitedFor) {
    Vel_DebugCapture debug;
    const QRect rect = host->visualItemRect(hostTop);
    const std::vector<INPUT> expected = doubleClickAt(host->viewport()->mapToGlobal(rect.center()));
    Vel_ScopedYieldHook opensOnDoubleClick([&] {
        if (session.records().size() >= 5)
            hostTop->setExpanded(true);
    });
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.Host", "Top"))
        << Vel_Toolkit::lastFailureReason().toStdString();
    EXPECT_EQ(session.records(), expected);
    EXPECT_EQ(debug.messages(), QStringList{"Tree does not have Loading connection"});
}

// Sections moved: the name is read in the first shown column, the arrow stays in the tree's.
TEST_F(TreesWithoutExpanders, AnExpanderStaysInTheTreesColumnWhenSectionsMove) {
    const QModelIndex root = moved->model()->index(0, 0);
    ASSERT_EQ(moved->header()->visualIndex(1), 0);
    const QRect rect = moved->visualRect(root);
    const QPoint arrow = moved->viewport()->mapToGlobal(
        QPoint(rect.left() - moved->indentation() / 2, rect.center().y()));
    Vel_ScopedYieldHook opensOnClick([&] {
        if (session.records().size() >= 3)
            moved->expand(root);
    });
    EXPECT_TRUE(Vel_Toolkit::openTreeNode("Window.Moved", "3"));
    EXPECT_EQ(session.records(), clickAt(arrow));
}

} // namespace
