// Menu item state: whether menu-bar items are enabled or checked, and lists of expected states.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>

#include <memory>

namespace Vel_Toolkit {

// An ordered list of (item name, expected enabled state) pairs; copies are deep.
class VEL_EXPORT MenuItemAndStateList {
public:
    MenuItemAndStateList();
    MenuItemAndStateList(const MenuItemAndStateList& other);
    MenuItemAndStateList& operator=(const MenuItemAndStateList& other);
    ~MenuItemAndStateList();

    void append(const QString& name, bool state);
    long getSize() const;
    // Writes the pair at `index` and returns true; false, writing nothing, when `index` is out
    // of range or an out-parameter is null.
    bool getItemNameAndStateAt(long index, QString* name, bool* state) const;

private:
    class Pairs;
    std::unique_ptr<Pairs> pairs_;
};

// Open the menus above the last item of `path` under `menuBar` (a hierarchy name naming a
// menu bar, or a QMainWindow that stands for its menu bar) with the menu walk of menuBarSelect,
// read the item's state, close the popups and return "True" or "False", or an error text when the
// bar or the item is not found.
VEL_EXPORT QString isMenuBarItemEnabled(const QString& menuBar, const QString& path);
VEL_EXPORT QString IsMenuBarItemChecked(const QString& menuBar, const QString& path);

// `path` is the menu bar's hierarchy name (or its main window's) followed by the menu to open
// ("MenuBar.Edit").
// Opens that menu and compares each item's enabled state with the list, in order. The first
// mismatch (or missing item) returns false at once and leaves the menus open; when all match
// (also for an empty list) the popups are closed and the result is true. With only the menu
// bar's name, the items are the bar's own titles.
VEL_EXPORT bool checkEnabledStateOfMenuBarItems(const QString& path,
                                                const MenuItemAndStateList& items);

} // namespace Vel_Toolkit
