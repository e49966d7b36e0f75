// Reading views: the texts of a view's items, a tree item's children, a table's rows, a combo
// box's entries, a tab bar's tabs.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Vel_Toolkit {

// The most rows itemTexts gives; the rows after them are counted, not read.
inline constexpr int kMaxItemTextRows = 1000;

// The texts below `name`: a view, tab widget, tab bar or combo box (its top-level rows, tabs or
// entries) or an item (a tree item's children, a table row's cells), as shown: each row the texts
// of its shown columns in the order shown (one text a row for lists, combo boxes and tabs), hidden
// rows left out. At most kMaxItemTextRows rows; `rowsLeftOut`, when given, counts the rest. A name
// that names nothing holding items gives no rows, with a reason (lastFailureReason); an empty view
// gives no rows and no reason.
VEL_EXPORT QVector<QStringList> itemTexts(const QString& name, int* rowsLeftOut = nullptr);

} // namespace Vel_Toolkit
