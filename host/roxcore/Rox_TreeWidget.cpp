#include "Rox_TreeWidget.h"

#include "Rox_LazyTreeWidgetItem.h"
#include "Rox_NameEngine.h"
#include "Rox_TreeWidgetItem.h"

namespace {

const QLatin1Char kEscape(Rox_NameEngine::kTreePathEscape);

// Depth-first over the children of `parent` (the invisible root for top-level items), trying
// the texts from `first` on; escaped dots make one item text out of several pieces.
Rox_TreeWidgetItem* findBelow(QTreeWidgetItem* parent, const QStringList& texts, int first) {
    QString text = texts.at(first);
    for (int next = first + 1;; ++next) {
        const bool last = next == texts.size();
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* child = parent->child(i);
            if (child->text(0) != text)
                continue;
            if (last) {
                if (auto* found = dynamic_cast<Rox_TreeWidgetItem*>(child))
                    return found;
            } else if (Rox_TreeWidgetItem* found = findBelow(child, texts, next)) {
                return found;
            }
        }
        if (last || !text.endsWith(kEscape))
            return nullptr;
        text.chop(1);
        text += QLatin1Char('.') + texts.at(next);
    }
}

} // namespace

Rox_TreeWidget::Rox_TreeWidget(QWidget* parent) : QTreeWidget(parent) {
    connect(this, &QTreeWidget::itemExpanded, this, &Rox_TreeWidget::startLoadingIfLazy);
}

Rox_TreeWidget::~Rox_TreeWidget() = default;

Rox_TreeWidgetItem* Rox_TreeWidget::findItemByPath(const QStringList& texts) {
    if (texts.isEmpty())
        return nullptr;
    return findBelow(invisibleRootItem(), texts, 0);
}

void Rox_TreeWidget::startLoadingIfLazy(QTreeWidgetItem* item) {
    if (auto* lazy = dynamic_cast<Rox_LazyTreeWidgetItem*>(item))
        lazy->startLoading();
}
