// The host's tree item: a QTreeWidgetItem that names itself by its path in the tree.
#pragma once

#include "RoxCoreExport.h"

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class ROXCORE_EXPORT Rox_TreeWidgetItem : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 0x524F;

    explicit Rox_TreeWidgetItem(const QStringList& texts = QStringList(), int type = Type);
    Rox_TreeWidgetItem(QTreeWidget* parent, const QStringList& texts, int type = Type);
    Rox_TreeWidgetItem(QTreeWidgetItem* parent, const QStringList& texts, int type = Type);
    ~Rox_TreeWidgetItem() override;

    // Must stay the first virtual this class adds: callers find it by that position.
    // The column-0 texts from the top-level item down to this one, joined with "/", e.g.
    // "Shots/Seq 1/Shot 010". It follows the item when it moves in the tree.
    virtual QString getIdentifier() const;
};
