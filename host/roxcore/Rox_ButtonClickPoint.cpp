/*
 * Rebuilds the style option of a check box or radio button and asks the widget's style which area
 * takes its clicks. The centre is kept when it lies in that area or the style gives none; other
 * widgets never reach the style.
 */
#include "Rox_ButtonClickPoint.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The option the button paints and hit-tests with (its own initStyleOption is protected).
QStyleOptionButton optionOf(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    if (button.isDown())
        option.state |= QStyle::State_Sunken;
    const auto* box = qobject_cast<const QCheckBox*>(&button);
    if (box && box->checkState() == Qt::PartiallyChecked)
        option.state |= QStyle::State_NoChange;
    else
        option.state |= button.isChecked() ? QStyle::State_On : QStyle::State_Off;
    return option;
}

} // namespace

namespace Rox_ButtonClickPoint {

QPoint clickPoint(const QWidget& widget) {
    const QPoint centre = widget.rect().center();
    QStyle::SubElement element;
    if (qobject_cast<const QCheckBox*>(&widget))
        element = QStyle::SE_CheckBoxClickRect;
    else if (qobject_cast<const QRadioButton*>(&widget))
        element = QStyle::SE_RadioButtonClickRect;
    else
        return centre;
    const auto& button = static_cast<const QAbstractButton&>(widget);
    const QStyleOptionButton option = optionOf(button);
    const QRect area = widget.style()->subElementRect(element, &option, &widget);
    // With an area from x = 0 to 79 in a box 400 px wide, the centre at 199 lies outside and the
    // click goes to x = 39.
    return area.isEmpty() || area.contains(centre) ? centre : area.center();
}

} // namespace Rox_ButtonClickPoint
