// The host's tree widget: finds items by their column-0 texts and starts lazy items loading
// when they are expanded.
#pragma once

#include "RoxCoreExport.h"
#include "Rox_TreeWidgetItem.h"

#include <QStringList>
#include <QTreeWidget>

class ROXCORE_EXPORT Rox_TreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit Rox_TreeWidget(QWidget* parent = nullptr);
    ~Rox_TreeWidget() override;

    // The item whose column-0 texts, from a top-level item down, are `texts` (exact,
    // case-sensitive; the first match in tree order wins). A text ending in "\" followed by
    // another text stands for one item text holding a "." there: {"A\", "x"} finds the item
    // "A.x" (a literal item "A\" with a child "x" is tried first). Null for an empty list,
    // no match, or a match that is not a Rox_TreeWidgetItem.
    virtual Rox_TreeWidgetItem* findItemByPath(const QStringList& texts);

private:
    void startLoadingIfLazy(QTreeWidgetItem* item);
};
