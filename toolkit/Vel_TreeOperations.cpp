#include "Vel_TreeOperations.h"

#include "Vel_DataModelWait.h"
#include "Vel_FailureReason.h"
#include "Vel_KeyOperations.h"
#include "Vel_NameResolution.h"
#include "Vel_PointerOperations.h"
#include "Vel_Waits.h"

#include "Rox_ItemNodes.h"
#include "Rox_NameEngine.h"
#include "Rox_TreeWidget.h"
#include "Rox_TreeWidgetItem.h"
#include "Vel_QtCompat.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTreeView>
#include <QTreeWidget>

namespace {

QStringList splitNodePath(const QString& nodePath) {
    return Rox_NameEngine::treePathPieces(nodePath);
}

// How long a host tree's node may take to open after the click on its expander: on a busy
// machine the click reaches the application after the click's settle, and the next level of a
// path is only there once the node is open.
constexpr int kNodeOpenWaitMs = 2000;

// How long an expand or collapse animation of a tree may still run: a click on an expander
// while one runs is ignored, and a collapse still animating undoes an open at its end.
constexpr int kAnimationWaitMs = 2000;

// Whether the view animates an expand or collapse now: its state says, readable only from a
// class derived from it.
struct AnimationState : QTreeView {
    static bool running(const QTreeView& view) {
        return (view.*(&AnimationState::state))() == AnimatingState;
    }
};

void waitOutAnimation(const QPointer<QTreeView>& view) {
    if (view && AnimationState::running(*view))
        Vel_Toolkit::Detail::waitUntil([&] { return !view || !AnimationState::running(*view); },
                                       kAnimationWaitMs);
}

// What opened a node, as its reasons say it.
const QString& expanderClick() {
    static const QString text = QStringLiteral("the click on its expander");
    return text;
}

QString didNotStayOpen(const QString& gesture) {
    return QStringLiteral("the node did not stay open after ") + gesture;
}

// The logical column a view draws its branches and expanders in.
int treeColumn(const QTreeView& view) {
    return view.treePosition() < 0 ? view.header()->logicalIndex(0) : view.treePosition();
}

// Whether a press can open the node on an expander the view draws for it: none for a top-level
// node where the root is not decorated, and none at all where the user may not expand items or
// the tree's column is hidden.
bool drawsExpander(const QTreeView& view, const QModelIndex& index) {
    if (!view.itemsExpandable() || view.isColumnHidden(treeColumn(view)))
        return false;
    return index.parent() != view.rootIndex() || view.rootIsDecorated();
}

// How a view without an expander takes an open, as its reasons say it.
QString gestureWithoutExpander(const QTreeView& view) {
    return view.expandsOnDoubleClick() ? QStringLiteral("the double click on the item")
                                       : QStringLiteral("Right on the current item");
}

bool isCurrentRow(const QTreeView& view, const QModelIndex& index) {
    const QModelIndex current = view.currentIndex();
    return current.isValid() && current.row() == index.row() && current.parent() == index.parent();
}

// Opens a node of a view that draws no expander for it the way the view takes it: a double click
// on the item where the view expands on one, else Right with the item current (a click on the
// item makes it current and gives the view the keyboard focus where it is not so). False with
// the reason when the input could not be given; whether the node opened is for the caller.
bool openWithoutExpander(const QPointer<QTreeView>& view, const QPersistentModelIndex& node,
                         const QString& name) {
    Rox_ItemNodes::Item item;
    item.kind = Rox_ItemNodes::Kind::TreeItem;
    item.holder = view;
    item.index = node.sibling(node.row(), Rox_ItemNodes::rowColumn(view));
    Rox_ItemNodes::reveal(item);
    const QRect rect = Rox_ItemNodes::globalRect(item);
    if (!rect.isValid())
        return Vel_Toolkit::Detail::fail("openTreeNode", name, Rox_ItemNodes::whyNoRect(item));
    const Rox_PointOfInterest onItem(view, rect.center());
    if (view->expandsOnDoubleClick()) {
        if (Vel_Toolkit::mouseDoubleClick(onItem, Vel_MouseDevice::LeftButton))
            return true;
        return Vel_Toolkit::Detail::failBecauseOfLast(
            "openTreeNode", name, QStringLiteral("the double click on the item failed"));
    }
    if (!isCurrentRow(*view, node) || !view->hasFocus()) {
        if (!Vel_Toolkit::mouseClick(onItem, Vel_MouseDevice::LeftButton, 1))
            return Vel_Toolkit::Detail::failBecauseOfLast(
                "openTreeNode", name,
                QStringLiteral("the click that makes the item current failed"));
        if (!view || !node.isValid() || !isCurrentRow(*view, node))
            return Vel_Toolkit::Detail::fail(
                "openTreeNode", name,
                QStringLiteral("the click on the item did not make it current, so Right would "
                               "open another node"));
    }
    if (Vel_Toolkit::keyPressAndRelease(Qt::Key_Right, false))
        return true;
    return Vel_Toolkit::Detail::failBecauseOfLast(
        "openTreeNode", name, QStringLiteral("Right on the current item failed"));
}

// QTreeWidget::indexFromItem is protected.
struct HostItemIndex : QTreeWidget {
    static QModelIndex of(const QTreeWidget& tree, const QTreeWidgetItem* item) {
        using IndexFromItem = QModelIndex (QTreeWidget::*)(const QTreeWidgetItem*, int) const;
        return (tree.*static_cast<IndexFromItem>(&HostItemIndex::indexFromItem))(item, 0);
    }
};

bool isOpenOrLeaf(const QTreeWidgetItem& item) {
    const QTreeWidget* tree = item.treeWidget();
    // The tree's own query is the one the host's trees have always answered.
    const bool expanded = tree && Vel_QtCompat::isItemExpanded(tree, &item);
    return expanded || item.childCount() == 0;
}

// Why no host item is at the path: the level that matched nothing on the deepest way down, as
// the tree path reader reads it, or that the item there is not a host item.
QString describeMissingNode(Rox_TreeWidget& tree, const QStringList& pieces) {
    using Vel_Toolkit::Detail::quoted;
    const Rox_ItemNodes::TreePath path = Rox_ItemNodes::readTreePath(&tree, pieces);
    if (path.item.valid())
        return QStringLiteral("the item at that path is not a host tree item");
    return QStringLiteral("no item ") + quoted(path.missing) +
           (path.deepest.valid()
                ? QStringLiteral(" below item ") + quoted(Rox_ItemNodes::itemText(path.deepest))
                : QStringLiteral(" at the top")) +
           QStringLiteral(" of ") + Vel_Toolkit::Detail::describeObject(&tree);
}

// Plain Qt trees (a QTreeWidget or a QTreeView over any model), beside the host's.

// How long a node of a plain tree may take to show its children after its expander was clicked,
// for models that fill themselves lazily.
constexpr int kLazyChildrenWaitMs = 5000;

// The index at the node path, read by the name engine's tree path reader (so the path reaches
// what `tree.A.B` names); `whyNot` otherwise.
QModelIndex indexByPath(QTreeView& view, const QStringList& pieces, QString* whyNot) {
    using Vel_Toolkit::Detail::quoted;
    const Rox_ItemNodes::TreePath path = Rox_ItemNodes::readTreePath(&view, pieces);
    if (path.item.valid())
        return path.item.index;
    const QString& missing = path.missing;
    const Rox_ItemNodes::Item& parent = path.deepest;
    *whyNot =
        QStringLiteral("no item ") + quoted(missing) +
        (parent.valid() ? QStringLiteral(" below item ") + quoted(Rox_ItemNodes::itemText(parent))
                        : QStringLiteral(" at the top")) +
        QStringLiteral(" of ") + Vel_Toolkit::Detail::describeObject(&view);
    return QModelIndex();
}

// Where a person clicks to open the node: its expander arrow, half an indentation left of the
// item in the tree's column, on screen. False when that point is not on the screen.
bool expanderOf(QTreeView& view, const QModelIndex& index, QPoint* screenPoint) {
    const QModelIndex branch = index.sibling(index.row(), treeColumn(view));
    view.scrollTo(branch);
    const QRect rect = view.visualRect(branch);
    if (!rect.isValid())
        return false;
    const QPoint arrow(rect.left() - view.indentation() / 2, rect.center().y());
    if (!view.viewport()->rect().contains(arrow))
        return false;
    *screenPoint = view.viewport()->mapToGlobal(arrow);
    return true;
}

// A lazily filled node has its children once the model has nothing more to fetch for it and
// shows at least one row, or once it says it has none.
bool childrenShown(const QPointer<QTreeView>& view, const QPersistentModelIndex& index) {
    if (!view || !index.isValid() || !view->model())
        return true;
    const QAbstractItemModel* model = view->model();
    return !model->hasChildren(index) ||
           (!model->canFetchMore(index) && model->rowCount(index) > 0);
}

bool openPlainTreeNode(QTreeView* found, const QString& treeName, const QString& nodePath) {
    const QString name = treeName + "." + nodePath;
    QPointer<QTreeView> view = found;
    if (!view->model())
        return Vel_Toolkit::Detail::fail("openTreeNode", name,
                                         Vel_Toolkit::Detail::describeObject(view) +
                                             QStringLiteral(" has no model"));
    QString whyNot;
    const QModelIndex index = indexByPath(*view, splitNodePath(nodePath), &whyNot);
    if (!index.isValid())
        return Vel_Toolkit::Detail::fail("openTreeNode", name, whyNot);
    // The node is its row as the tree keeps it, in column 0, whichever cell the path read.
    const QPersistentModelIndex node(index.sibling(index.row(), 0));
    waitOutAnimation(view);
    const auto openOrLeaf = [&] {
        return view && node.isValid() && view->model() &&
               (view->isExpanded(node) || !view->model()->hasChildren(node));
    };
    if (!view || !node.isValid())
        return Vel_Toolkit::Detail::fail("openTreeNode", name,
                                         QStringLiteral("the node went away while the tree "
                                                        "animated"));
    if (openOrLeaf()) {
        Vel_Toolkit::Detail::clearFailureReason();
        return true;
    }
    const bool expander = drawsExpander(*view, node);
    const QString gesture = expander ? expanderClick() : gestureWithoutExpander(*view);
    if (expander) {
        QPoint arrow;
        if (!expanderOf(*view, node, &arrow))
            return Vel_Toolkit::Detail::fail("openTreeNode", name,
                                             QStringLiteral("its expander is not on the screen"));
        if (!Vel_Toolkit::mouseClick(Rox_PointOfInterest(view, arrow), Vel_MouseDevice::LeftButton,
                                     1))
            return Vel_Toolkit::Detail::failBecauseOfLast(
                "openTreeNode", name, QStringLiteral("the click on its expander failed"));
    } else if (!openWithoutExpander(view, node, name)) {
        return false;
    }
    Vel_Toolkit::Detail::waitUntil([&] { return childrenShown(view, node); }, kLazyChildrenWaitMs);
    // The next click, on this tree or a row of it, must not meet the animation of this one.
    waitOutAnimation(view);
    if (!openOrLeaf())
        return Vel_Toolkit::Detail::fail("openTreeNode", name, didNotStayOpen(gesture));
    Vel_Toolkit::Detail::clearFailureReason();
    return true;
}

} // namespace

namespace Vel_Toolkit {

bool openTreeNode(const QString& treeName, const QString& nodePath) {
    QString whyNot;
    QWidget* widget = Detail::resolveNameToWidget(treeName, &whyNot);
    QPointer<Rox_TreeWidget> tree = qobject_cast<Rox_TreeWidget*>(widget);
    if (!tree) {
        if (auto* view = qobject_cast<QTreeView*>(widget))
            return openPlainTreeNode(view, treeName, nodePath);
        return Detail::fail("openTreeNode", treeName + "." + nodePath,
                            widget ? Detail::describeObject(widget) +
                                         QStringLiteral(" is not a tree widget or tree view")
                                   : whyNot);
    }
    waitOutAnimation(tree.data());
    const QStringList pieces = splitNodePath(nodePath);
    Rox_TreeWidgetItem* item = tree ? tree->findItemByPath(pieces) : nullptr;
    if (!item)
        return Detail::fail("openTreeNode", treeName + "." + nodePath,
                            tree ? describeMissingNode(*tree, pieces)
                                 : QStringLiteral("the tree went away while it animated"));
    if (isOpenOrLeaf(*item)) {
        Detail::clearFailureReason();
        return true;
    }
    // A tree that draws no expander for the node is opened the way it takes an open instead.
    const QString name = treeName + "." + nodePath;
    const bool expander = drawsExpander(*tree, HostItemIndex::of(*tree, item));
    const QString gesture = expander ? expanderClick() : gestureWithoutExpander(*tree);
    const bool result =
        expander ? mouseLeftClick(treeName + ".nodeExpander(" + nodePath + ")")
                 : openWithoutExpander(tree.data(), HostItemIndex::of(*tree, item), name);
    // The application ran during the click's settle and may have deleted the node (or the
    // tree): wait for the node that is at the path now, if any.
    item = (result && tree) ? tree->findItemByPath(pieces) : nullptr;
    if (item) {
        Detail::waitUntil(
            [&] {
                item = tree ? tree->findItemByPath(pieces) : nullptr;
                return !item || isOpenOrLeaf(*item);
            },
            kNodeOpenWaitMs);
    }
    if (item)
        waitForDMConnection(item);
    if (!result && !expander)
        return false; // the reason says which input could not be given
    if (!result)
        return Detail::failBecauseOfLast("openTreeNode", name,
                                         QStringLiteral("the click on its expander failed"));
    waitOutAnimation(tree.data());
    item = tree ? tree->findItemByPath(pieces) : nullptr;
    if (!item || !isOpenOrLeaf(*item))
        return Detail::fail("openTreeNode", name,
                            item ? didNotStayOpen(gesture)
                                 : QStringLiteral("the node went away after ") + gesture);
    Detail::clearFailureReason();
    return true;
}

bool openEachNodeInTreeHierarchy(const QString& treeName, const QString& nodePath) {
    bool result = false;
    // An escaped dot belongs to the item text; the backslash stays in each level's path.
    for (const QString& prefix : Rox_NameEngine::treePathPrefixes(nodePath))
        result = openTreeNode(treeName, prefix);
    return Detail::reportResult(result, "openEachNodeInTreeHierarchy", treeName + "." + nodePath,
                                QStringLiteral("the node path is empty"));
}

} // namespace Vel_Toolkit
