/*
 * Builds a main window with a menu bar and two trees side by side, both holding nodes whose
 * children arrive from a timer some time after the node is opened. The widget tree does this by
 * hand in a slot. The model tree relies on the view asking the model: pending child texts are kept
 * in a role of the parent item, hasChildren() and canFetchMore() report them, and fetchMore()
 * turns them into rows. Triggered menu actions add their object names to a list in the order they
 * fire.
 */
#include "Vel_PlainQtWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

// ---- Vel_LazyItemModel ----

void Vel_LazyItemModel::setLazyChildren(QStandardItem* item, const QStringList& children) {
    // A non-empty list under this role means children are still to be loaded; an empty or absent
    // one means there is nothing left to fetch.
    item->setData(children, kChildrenRole);
}

// A pending item has no rows yet, so the base class would say no and the view would offer no way
// to expand it. Once loaded, the list is empty and the real rows decide.
bool Vel_LazyItemModel::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && !parent.data(kChildrenRole).toStringList().isEmpty())
        return true;
    return QStandardItemModel::hasChildren(parent);
}

bool Vel_LazyItemModel::canFetchMore(const QModelIndex& parent) const {
    return parent.isValid() && !parent.data(kChildrenRole).toStringList().isEmpty();
}

// Returns before any row exists. canFetchMore() stays true until the timer fires, so the loading
// mark is what keeps repeated calls from starting further timers.
void Vel_LazyItemModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent) || parent.data(kLoadingRole).toBool())
        return;
    setData(parent, true, kLoadingRole);
    // A plain index may go stale during the delay. The persistent one follows its row and turns
    // invalid if the row is removed, in which case nothing is added.
    const QPersistentModelIndex node(parent);
    QTimer::singleShot(kLoadDelayMs, this, [this, node] {
        QStandardItem* item = node.isValid() ? itemFromIndex(node) : nullptr;
        if (!item)
            return;
        const QStringList children = item->data(kChildrenRole).toStringList();
        // Cleared before the rows go in, so that whoever reacts to the insertion already sees the
        // item as loaded. The texts were copied out first.
        item->setData(QStringList(), kChildrenRole);
        for (const QString& text : children)
            item->appendRow(new QStandardItem(text));
    });
}

// ---- Vel_PlainQtWindow ----

Vel_PlainQtWindow::Vel_PlainQtWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("PlainWindow");
    setWindowTitle("Plain Qt");
    buildMenus();
    auto* central = new QWidget;
    auto* columns = new QHBoxLayout(central);
    columns->addWidget(buildTree());
    columns->addWidget(buildModelTree());
    setCentralWidget(central);
    resize(640, 420);
}

void Vel_PlainQtWindow::buildMenus() {
    // As a form designer builds them: the menus are named, their title items are not.
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName("PlainMenuBar");
    setMenuBar(menuBar_);
    auto* view = new QMenu("&View", menuBar_);
    view->setObjectName("menuView");
    menuBar_->addMenu(view);
    // Creates an action, names it and records that name whenever it is triggered.
    auto addAction = [this](QMenu* menu, const QString& objectName, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(objectName);
        connect(action, &QAction::triggered, this,
                [this, objectName] { triggered_ << objectName; });
        return action;
    };
    QAction* grid = addAction(view, "actionGrid", "Show &Grid");
    grid->setCheckable(true);
    // Setting the check mark from code emits toggled but not triggered, so building the menu
    // records nothing.
    grid->setChecked(true);
    addAction(view, "actionRulers", "&Rulers")->setCheckable(true);
    addAction(view, "actionZoom", "&Zoom...")->setEnabled(false);
    auto* panels = new QMenu("&Panels", view);
    panels->setObjectName("menuPanels");
    view->addMenu(panels);
    addAction(panels, "actionLayers", "&Layers");
}

QTreeWidget* Vel_PlainQtWindow::buildTree() {
    tree_ = new QTreeWidget;
    tree_->setObjectName("PlainTree");
    tree_->setHeaderLabel("Fruits");
    // Filled when opened, a while later, as applications fill trees on demand.
    auto* fruits = new QTreeWidgetItem(tree_, QStringList("Fruits"));
    // Shows the expander while the item has no children; without it the user could not open the
    // item and the loading would not start.
    fruits->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    new QTreeWidgetItem(tree_, QStringList("Vegetables"));
    connect(tree_, &QTreeWidget::itemExpanded, this, [this, fruits](QTreeWidgetItem* item) {
        // Once the children are there, closing and reopening the item adds nothing more.
        if (item != fruits || item->childCount() > 0)
            return;
        QTimer::singleShot(kTreeLoadDelayMs, this, [fruits] {
            auto* apple = new QTreeWidgetItem(fruits, QStringList("Apple"));
            new QTreeWidgetItem(apple, QStringList("Green"));
            new QTreeWidgetItem(fruits, QStringList("Pear"));
        });
    });
    return tree_;
}

QTreeView* Vel_PlainQtWindow::buildModelTree() {
    auto* projects = new QStandardItem("Projects");
    model_.appendRow(projects);
    model_.setLazyChildren(projects, {"Alpha", "Beta"});
    auto* archive = new QStandardItem("Archive");
    // Archive has its child from the start, as an ordinary node beside the lazy one.
    archive->appendRow(new QStandardItem("Old"));
    model_.appendRow(archive);
    view_ = new QTreeView;
    view_->setObjectName("ModelTree");
    view_->setModel(&model_);
    // Alpha is lazy too, once it exists.
    connect(&model_, &QStandardItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                // Expanding Projects inserts Alpha, which is marked here as lazy; expanding Alpha
                // then inserts "Alpha Docs", whose text does not match, so the chain ends there.
                // `last` is inclusive.
                for (int row = first; row <= last; ++row) {
                    QStandardItem* item = model_.itemFromIndex(model_.index(row, 0, parent));
                    if (item && item->text() == "Alpha")
                        model_.setLazyChildren(item, {"Alpha Docs"});
                }
            });
    return view_;
}
