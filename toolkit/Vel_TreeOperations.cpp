#include "Vel_TreeOperations.h"

#include "Vel_DataModelWait.h"
#include "Vel_FailureReason.h"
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

// Why no item is at the path: the first of its texts that no item below the one before has.
// Read from the items' column 0 texts: the tree's own look-up is the host's, and asking it again
// would show in what the host sees.
QString describeMissingNode(const Rox_TreeWidget& tree, const QStringList& pieces) {
    using Vel_Toolkit::Detail::quoted;
    QStringList texts;
    for (int i = 0; i < pieces.size(); ++i) {
        QString text = pieces.at(i);
        while (text.endsWith('\\') && i + 1 < pieces.size())
            text = text.left(text.size() - 1) + '.' + pieces.at(++i);
        texts.append(text);
    }
    QTreeWidgetItem* parent = nullptr;
    for (int level = 0; level < texts.size(); ++level) {
        const int count = parent ? parent->childCount() : tree.topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* child = parent ? parent->child(i) : tree.topLevelItem(i);
            if (child->text(0) == texts.at(level))
                next = child;
        }
        if (!next)
            return QStringLiteral("no item ") + quoted(texts.at(level)) +
                   (parent ? QStringLiteral(" below item ") + quoted(parent->text(0))
                           : QStringLiteral(" at the top")) +
                   QStringLiteral(" of ") + Vel_Toolkit::Detail::describeObject(&tree);
        parent = next;
    }
    return QStringLiteral("the item at that path is not a host tree item");
}

} // namespace

namespace Vel_Toolkit {

bool openTreeNode(const QString& treeName, const QString& nodePath) {
    QString whyNot;
    QWidget* widget = Detail::resolveNameToWidget(treeName, &whyNot);
    QPointer<Rox_TreeWidget> tree = qobject_cast<Rox_TreeWidget*>(widget);
    if (!tree)
        return Detail::fail("openTreeNode", treeName + "." + nodePath,
                            widget ? Detail::describeObject(widget) +
                                         QStringLiteral(" is not a host tree widget")
                                   : whyNot);
    Rox_TreeWidgetItem* item = tree->findItemByPath(splitNodePath(nodePath));
    if (!item)
        return Detail::fail("openTreeNode", treeName + "." + nodePath,
                            describeMissingNode(*tree, splitNodePath(nodePath)));
    if (isOpenOrLeaf(*item)) {
        Detail::clearFailureReason();
        return true;
    }
    const bool result = mouseLeftClick(treeName + ".nodeExpander(" + nodePath + ")");
    // The application ran during the click's settle and may have deleted the node (or the
    // tree): wait for the node that is at the path now, if any.
    item = (result && tree) ? tree->findItemByPath(splitNodePath(nodePath)) : nullptr;
    if (item)
        waitForDMConnection(item);
    return Detail::reportResult(result, "openTreeNode", treeName + "." + nodePath,
                                QStringLiteral("the click on its expander failed"));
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
    return Detail::reportResult(result, "openEachNodeInTreeHierarchy", treeName + "." + nodePath,
                                QStringLiteral("the node path is empty"));
}

} // namespace Vel_Toolkit
