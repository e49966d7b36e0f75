// Exported menu functions: select menu-bar, sub-menu and context-menu items as a user would.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QMenuBar>
#include <QString>
#include <QStringList>

namespace Vel_Toolkit {

// Opens the items of `path` ("File.Export.Image.PNG") one after another by clicking them, the
// first one on the menu bar `menuBar` (a hierarchy name of the bar, or of a QMainWindow that
// stands for its menu bar), each later one in the popup of the one before. Items whose menus are
// already open are not clicked again. After each click it waits, bounded, for the popup named after
// the item. Returns the result of the last click made; false for an empty path, which sends
// nothing.
VEL_EXPORT bool menuBarSelect(const QString& menuBar, const QString& path);

// Triggers the last item of `path` directly once its menu chain is known: the chain starts at
// the last item that names an enabled widget, each later item is an action of the menu before
// (its text ignoring case, or else its object name exactly). 0 on success (also when the last
// item itself names an enabled widget: then nothing is done); -1 when no item names an enabled
// widget; -2 when an action is hidden or disabled; -3 when an item is not found in its menu or
// the widget found is not a menu. Open popups are closed before every failing return and
// before the action is triggered.
VEL_EXPORT int subMenuBarSelect(const QString& path);

// Right-clicks `target`, waits (bounded) until the menu it opens is the active popup, and
// left-clicks `item` in that menu: an action of it by its text (as the menu functions match
// texts) or object name, written alone ("Copy"), as a path through its sub-menus ("Open
// With.Editor": each sub-menu opened by a click on its item, bounded in passes) or after a name
// of the menu ("ContextMenu.Copy"). The result is that of the last left click. It fails, without
// clicking anything else, when `target` names nothing (then nothing is sent), when no menu opens,
// or when the menu does not hold the item or the item is disabled or hidden; then the popups it
// opened are closed again. An item of the same name in another menu is never chosen instead. A
// pointer resting on the target is first moved beyond the double-click distance: the right press is
// never a double click's second.
VEL_EXPORT bool contextMenuSelect(const QString& target, const QString& item);

namespace Detail {

// Internal to the menu functions; exported so that tests can drive them on their own.

// While a popup is active, presses and releases Escape once (it settles) and looks again, at most
// kClosingEscapes times (Vel_Menus.cpp). Then, while a menu bar holds the keyboard focus (the
// keyboard navigation that Escape out of a top-level menu leaves behind), one more Escape, a
// yield and a round of events, at most kMenuBarEscapePasses passes. With nothing open it sends
// nothing.
VEL_EXPORT void closePopups();

// The items of a menu path, split on "." keeping empty parts; none for an empty path.
VEL_EXPORT QStringList menuPathItems(const QString& path);

// The menu bar a name of the menu functions stands for: a menu bar itself, or the menu bar of a
// QMainWindow (real programs often name their window but not its bar); null otherwise.
VEL_EXPORT QMenuBar* menuBarOf(QWidget* widget);

} // namespace Detail
} // namespace Vel_Toolkit
