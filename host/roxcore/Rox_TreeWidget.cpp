#include "Rox_TreeWidget.h"

#include "Rox_ItemNodes.h"
#include "Rox_LazyTreeWidgetItem.h"
#include "Rox_NameEngine.h"
#include "Rox_TreeWidgetItem.h"

Rox_TreeWidget::Rox_TreeWidget(QWidget* parent) : QTreeWidget(parent) {
    connect(this, &QTreeWidget::itemExpanded, this, &Rox_TreeWidget::startLoadingIfLazy);
}

Rox_TreeWidget::~Rox_TreeWidget() = default;

// The name engine's tree path reader, so that a path reaches what the item names
// `tree.A.B` reach; the last item must be a host item.
Rox_TreeWidgetItem* Rox_TreeWidget::findItemByPath(const QStringList& texts) {
    const Rox_ItemNodes::TreePath path =
        Rox_ItemNodes::readTreePath(this, texts, [this](const QModelIndex& index) {
            return dynamic_cast<Rox_TreeWidgetItem*>(itemFromIndex(index)) != nullptr;
        });
    return path.item.valid() ? dynamic_cast<Rox_TreeWidgetItem*>(itemFromIndex(path.item.index))
                             : nullptr;
}

void Rox_TreeWidget::startLoadingIfLazy(QTreeWidgetItem* item) {
    if (auto* lazy = dynamic_cast<Rox_LazyTreeWidgetItem*>(item))
        lazy->startLoading();
}
