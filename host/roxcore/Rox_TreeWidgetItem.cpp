/*
 * Forwards construction to QTreeWidgetItem and rebuilds the identifier from the current parent
 * chain on each call.
 */
#include "Rox_TreeWidgetItem.h"

Rox_TreeWidgetItem::Rox_TreeWidgetItem(const QStringList& texts, int type)
    : QTreeWidgetItem(texts, type) {}

Rox_TreeWidgetItem::Rox_TreeWidgetItem(QTreeWidget* parent, const QStringList& texts, int type)
    : QTreeWidgetItem(parent, texts, type) {}

Rox_TreeWidgetItem::Rox_TreeWidgetItem(QTreeWidgetItem* parent, const QStringList& texts, int type)
    : QTreeWidgetItem(parent, texts, type) {}

Rox_TreeWidgetItem::~Rox_TreeWidgetItem() = default;

QString Rox_TreeWidgetItem::getIdentifier() const {
    QStringList texts;
    // Climbs from this item to its root, hence the prepend; a parentless item yields its own text
    // alone.
    for (const QTreeWidgetItem* item = this; item; item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(QLatin1Char('/'));
}
