// Where a widget takes a click: for most its centre; a check box or radio button takes clicks
// only in the area of its indicator and text, which in a stretched layout is far from the centre.
#pragma once

#include "RoxCoreExport.h"

#include <QPoint>

class QWidget;

namespace Rox_ButtonClickPoint {

// The point, in the widget's own coordinates, that a click aimed at the widget goes to: the
// centre of its rectangle, or, for a check box or radio button whose centre lies outside the
// area the style gives its clicks (SE_CheckBoxClickRect, SE_RadioButtonClickRect), the centre
// of that area.
ROXCORE_EXPORT QPoint clickPoint(const QWidget& widget);

} // namespace Rox_ButtonClickPoint
