// Where a click aimed at a widget goes: the centre, except on a check box or radio button that
// its layout stretched beyond its indicator and text.
#include "Rox_ButtonClickPoint.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>

namespace {

// The area the button takes clicks in, as the button itself asks the style.
template <typename Button> QRect clickArea(Button& button, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(element, &option, &button);
}

template <typename Button> void checkStretchedAndPlain(QStyle::SubElement element) {
    Button stretched(QStringLiteral("Single click"));
    stretched.resize(481, 24);
    const QPoint point = Rox_ButtonClickPoint::clickPoint(stretched);
    EXPECT_TRUE(clickArea(stretched, element).contains(point));
    EXPECT_NE(point, stretched.rect().center()) << "the centre is outside the click area";
    EXPECT_EQ(point, clickArea(stretched, element).center());

    Button plain(QStringLiteral("Single click"));
    plain.resize(plain.sizeHint());
    EXPECT_EQ(Rox_ButtonClickPoint::clickPoint(plain), plain.rect().center())
        << "a centre that takes clicks stays the point";
}

TEST(ButtonClickPoint, StretchedCheckBoxesAndRadioButtonsAreClickedInTheirClickArea) {
    checkStretchedAndPlain<QCheckBox>(QStyle::SE_CheckBoxClickRect);
    checkStretchedAndPlain<QRadioButton>(QStyle::SE_RadioButtonClickRect);
}

TEST(ButtonClickPoint, OtherWidgetsAreClickedAtTheirCentre) {
    QPushButton button(QStringLiteral("Wide"));
    button.resize(481, 30);
    EXPECT_EQ(Rox_ButtonClickPoint::clickPoint(button), button.rect().center());
    QWidget plain;
    plain.resize(10, 10);
    EXPECT_EQ(Rox_ButtonClickPoint::clickPoint(plain), plain.rect().center());
}

} // namespace
