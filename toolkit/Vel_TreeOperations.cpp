#include "Vel_TreeOperations.h"

#include "Vel_DataModelWait.h"
#include "Vel_NameResolution.h"
#include "Vel_PointerOperations.h"

#include "Rox_TreeWidget.h"
#include "Rox_TreeWidgetItem.h"
#include "Vel_QtCompat.h"

#include <QPointer>
#include <QStringList>

namespace {

QStringList splitNodePath(const QString& nodePath) {
    return nodePath.split(".", Qt::KeepEmptyParts, Qt::CaseSensitive);
}

bool isOpenOrLeaf(const QTreeWidgetItem& item) {
    const QTreeWidget* tree = item.treeWidget();
    // The tree's own query is the one the host's trees have always answered.
    const bool expanded = tree && Vel_QtCompat::isItemExpanded(tree, &item);
    return expanded || item.childCount() == 0;
}

} // namespace

namespace Vel_Toolkit {

bool openTreeNode(const QString& treeName, const QString& nodePath) {
    QPointer<Rox_TreeWidget> tree =
        qobject_cast<Rox_TreeWidget*>(fullyResolveNameToWidget(treeName));
    if (!tree)
        return false;
    Rox_TreeWidgetItem* item = tree->findItemByPath(splitNodePath(nodePath));
    if (!item)
        return false;
    if (isOpenOrLeaf(*item))
        return true;
    const bool result = mouseLeftClick(treeName + ".nodeExpander(" + nodePath + ")");
    // The application ran during the click's settle and may have deleted the node (or the
    // tree): wait for the node that is at the path now, if any.
    item = (result && tree) ? tree->findItemByPath(splitNodePath(nodePath)) : nullptr;
    if (item)
        waitForDMConnection(item);
    return result;
}

bool openEachNodeInTreeHierarchy(const QString& treeName, const QString& nodePath) {
    QStringList pieces = splitNodePath(nodePath);
    QString prefix;
    bool result = false;
    while (!pieces.isEmpty()) {
        prefix += pieces.takeFirst();
        // An escaped dot belongs to the item text; the backslash stays in it.
        while (prefix.endsWith("\\", Qt::CaseSensitive) && !pieces.isEmpty())
            prefix += "." + pieces.takeFirst();
        result = openTreeNode(treeName, prefix);
        prefix += ".";
    }
    return result;
}

} // namespace Vel_Toolkit
