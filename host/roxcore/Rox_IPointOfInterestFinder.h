// Turns a hierarchy name into a point of interest: the widget, menu item or tree expander it
// names and the point a pointer operation should aim at. A thin adapter over the name engine.
#pragma once

#include "RoxCoreExport.h"
#include "Rox_PointOfInterest.h"

#include <QString>
#include <QWidget>

// A hierarchy name is made of nodes separated by ".". Each node is searched breadth-first
// from the object the node before matched, that object itself first, so a node may name an
// object at any depth below it. A node is:
//  - an object name (exact, case-sensitive);
//  - 'Text', naming a QAbstractButton by its text, a single leading "&" left out;
//  - on a QMenuBar or QMenu, an action's object name or its text without the mnemonic "&";
//    a node after an action is searched in that action's sub-menu;
//  - on a Rox_TreeWidget, nodeExpander(PATH): the expander arrow of the item that
//    Rox_TreeWidget::findItemByPath finds for PATH split on "." (always the last node; PATH
//    may hold "." and ")");
//  - when the whole name read as above finds nothing in any window, a selector
//    (Class[n], Class{prop=value}, ...; Rox_NameEngine.h), which the engine reads it with.
// The point is the centre of the widget or of the action, or the arrow of the item, in global
// screen pixels. Only what is on the screen is searched: a hidden widget is passed over with
// its whole subtree (a closed dialog, a hidden tab or stacked page, a closed menu), so it never
// hides a visible namesake. Hidden actions, and expanders that are not on screen (item under
// a collapsed parent, scrolled away, no indicator), have no point and never match. A name that is
// empty, holds an empty node ("a..b", ".x", "x.") or matches nothing gives the empty value.
class ROXCORE_EXPORT Rox_IPointOfInterestFinder {
public:
    Rox_IPointOfInterestFinder() = delete;

    // Searches from `start` (which the first node may name itself); empty when start is null
    // or hidden.
    static Rox_PointOfInterest findPoiFromWidget(const QString& name, QWidget* start);

    // Searches from each visible top-level widget in the order of
    // Rox_WindowOrder::topLevelWidgets() (the window shown or raised last first); the first
    // complete match wins, a partial match in one window goes on to the next.
    static Rox_PointOfInterest findPoiFromTopLevel(const QString& name);
};
