#include "Vel_Menus.h"

#include "Vel_FailureReason.h"
#include "Vel_KeyOperations.h"
#include "Vel_NameResolution.h"
#include "Vel_PendingEvents.h"
#include "Vel_PointerOperations.h"
#include "Vel_WidgetAddressing.h"

#include "Rox_ActionMatching.h"
#include "TaskScheduler.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

const QLatin1Char kItemSeparator('.');
const int kPopupWaitPasses = 100000;
// Escapes pressed at most while popups stay open; a popup that an Escape does not close (the
// application reopens it) must not hold the caller for ever.
const int kClosingEscapes = 100;
const int kSubMenuPasses = 100;
const int kMenuBarEscapePasses = 100;

void yieldOnce() {
    TaskScheduler::instance()->yieldToScheduler();
}

using Vel_Devices::processPendingEvents;

// An empty item names nothing: as a whole name it would resolve to the first top-level window.
QWidget* widgetNamedByItem(const QString& item) {
    // A probe: it leaves the failure reason to the operation.
    return item.isEmpty() ? nullptr : Vel_Toolkit::Detail::resolveNameToWidget(item, nullptr);
}

bool isMenuOpen(const QString& item) {
    QWidget* widget = widgetNamedByItem(item);
    return widget && widget->isVisible();
}

bool isActivePopupNamed(const QString& name) {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->objectName() == name;
}

// The host's popups carry the object name of their title item; an application's menu is known
// by the action that opens it. Sub-menus open on a timer, so the wait is counted in passes, not
// in time.
void waitForPopup(const QString& item, const QMenu* opened, bool processEvents) {
    for (int pass = 0; pass < kPopupWaitPasses; ++pass) {
        yieldOnce();
        if (processEvents)
            processPendingEvents();
        if (isActivePopupNamed(item))
            return;
        QWidget* popup = QApplication::activePopupWidget();
        if (opened && popup == opened)
            return;
    }
}

// The menu bar or menu that shows the next item of a walk.
QWidget* menuOwner(QWidget* widget) {
    return (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget)) ? widget : nullptr;
}

// A context menu opens when the application has handled the right click, which under load can
// be after the click's settle; so wait, bounded like the menu walk, for a popup that was not
// the active one before.
QMenu* waitForNewPopup(const QWidget* before) {
    for (int pass = 0; pass < kPopupWaitPasses; ++pass) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup && popup != before)
            return qobject_cast<QMenu*>(popup);
        yieldOnce();
        processPendingEvents();
    }
    return nullptr;
}

// An item of the context menu that just opened, if `item` is a single node naming one there: the
// application's other menus, closed, often hold items of the same text.
Rox_PointOfInterest itemOfOpenedMenu(QMenu* menu, const QString& item) {
    if (!menu || item.contains(kItemSeparator))
        return Rox_PointOfInterest();
    QAction* action = nullptr;
    for (QAction* candidate : menu->actions()) {
        if (candidate->isVisible() && Rox_ActionMatching::actionMatchesNode(candidate, item)) {
            action = candidate;
            break;
        }
    }
    const QRect geometry = action ? menu->actionGeometry(action) : QRect();
    if (geometry.isEmpty())
        return Rox_PointOfInterest();
    return Rox_PointOfInterest(menu, menu->mapToGlobal(geometry.center()));
}

// The text as it stands first, as the host's menus were always matched, then as the user reads
// it (without the mnemonic marker, then also without a trailing ellipsis).
QAction* actionWithText(const QMenu* menu, const QString& item) {
    const QString wanted = item.toLower();
    for (QAction* action : menu->actions()) {
        if (action->text().toLower() == wanted)
            return action;
    }
    for (QAction* action : menu->actions()) {
        const QString plain = Rox_ActionMatching::textWithoutMnemonic(action->text()).toLower();
        if (plain == wanted)
            return action;
    }
    for (QAction* action : menu->actions()) {
        const QString plain = Rox_ActionMatching::textWithoutMnemonic(action->text());
        if (!plain.isEmpty() && Rox_ActionMatching::textWithoutEllipsis(plain).toLower() == wanted)
            return action;
    }
    return nullptr;
}

QAction* actionWithObjectName(const QMenu* menu, const QString& item) {
    for (QAction* action : menu->actions()) {
        if (action->objectName() == item ||
            (action->menu() && action->menu()->objectName() == item))
            return action;
    }
    return nullptr;
}

// Texts first, then object names; an empty item would pick a separator, so it matches nothing.
QAction* findItemAction(const QMenu* menu, const QString& item) {
    if (item.isEmpty())
        return nullptr;
    QAction* action = actionWithText(menu, item);
    return action ? action : actionWithObjectName(menu, item);
}

// Each Escape is released again: a second press of a key that is still down never reaches the
// application on X11, and a key left down is repeated by the X server until released.
void pressEscapes(int count) {
    for (int i = 0; i < count; ++i)
        Vel_Toolkit::keyPressAndRelease(Qt::Key_Escape, false);
}

bool menuBarHasFocus() {
    return qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr;
}

// Escape out of a top-level menu leaves its menu bar in keyboard navigation, holding the
// keyboard focus, so typed text would open menus by their mnemonics; an Escape ends it. Under
// load an Escape may still be on its way, or go to the window of a popup that has just closed,
// so this is a bounded loop on what the application shows, like the closing passes.
void leaveMenuBarNavigation() {
    for (int pass = 0; pass < kMenuBarEscapePasses && menuBarHasFocus(); ++pass) {
        pressEscapes(1);
        yieldOnce();
        processPendingEvents();
    }
}

// A walk that fails leaves the application as it found it: the popups it opened are closed again
// (Escape closes the top one), those open before it stay. The reason is kept: the Escapes are
// key operations with reasons of their own.
void closePopupsOpenedSince(const QPointer<QWidget>& before) {
    const QString reason = Vel_Toolkit::lastFailureReason();
    if (!before || !before->isVisible()) {
        Vel_Toolkit::Detail::closePopups();
    } else {
        for (int pass = 0; pass < kClosingEscapes; ++pass) {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup || popup == before)
                break;
            pressEscapes(1);
            yieldOnce();
            processPendingEvents();
        }
    }
    Vel_Toolkit::Detail::setFailureReason(reason);
}

// The reason is set after the popups are closed: the Escapes that close them are key
// operations with reasons of their own.
int closePopupsAndFail(int code, const QStringList& items, const QString& detail) {
    Vel_Toolkit::Detail::closePopups();
    Vel_Toolkit::Detail::fail("subMenuBarSelect", items.join(kItemSeparator), detail);
    return code;
}

QString itemText(const QString& item) {
    return QStringLiteral("item ") + Vel_Toolkit::Detail::quoted(item);
}

// Index of the last item that names an enabled widget, or -1; `widget` receives that widget.
int lastEnabledWidgetItem(const QStringList& items, QWidget*& widget) {
    for (int i = items.size() - 1; i >= 0; --i) {
        QWidget* found = widgetNamedByItem(items.at(i));
        if (found && !found->testAttribute(Qt::WA_Disabled)) {
            widget = found;
            return i;
        }
    }
    return -1;
}

// Follows the items after `first` through the menus, starting at `start`, and triggers the last.
int triggerAlongMenus(const QStringList& items, int first, QWidget* start) {
    QPointer<QMenu> menu = qobject_cast<QMenu*>(start);
    const int last = items.size() - 1;
    for (int k = first + 1; k <= last; ++k) {
        if (!menu)
            return closePopupsAndFail(-3, items,
                                      itemText(items.at(k - 1)) + QStringLiteral(" opens no menu"));
        QPointer<QAction> action = findItemAction(menu, items.at(k));
        if (!action)
            return closePopupsAndFail(-3, items,
                                      QStringLiteral("no ") + itemText(items.at(k)) +
                                          QStringLiteral(" in ") +
                                          Vel_Toolkit::Detail::describeObject(menu));
        if (!action->isVisible() || !action->isEnabled())
            return closePopupsAndFail(
                -2, items,
                itemText(items.at(k)) + QStringLiteral(" in ") +
                    Vel_Toolkit::Detail::describeObject(menu) +
                    QString::fromLatin1(action->isVisible() ? " is disabled" : " is hidden"));
        if (k == last) {
            Vel_Toolkit::Detail::closePopups();
            if (!action) // closing the popups let the application delete it
                return closePopupsAndFail(-3, items,
                                          itemText(items.at(k)) +
                                              QStringLiteral(" was deleted as the popups closed"));
            // The handler may open a modal dialog: it must not run on the task's stack.
            TaskScheduler::instance()->runOutsideTask([action] {
                if (action)
                    action->activate(QAction::Trigger);
            });
            break;
        }
        for (int pass = 0; pass < kSubMenuPasses; ++pass) {
            yieldOnce();
            processPendingEvents();
        }
        menu = action ? action->menu() : nullptr;
    }
    Vel_Toolkit::Detail::clearFailureReason();
    return 0;
}

} // namespace

namespace Vel_Toolkit {

namespace Detail {

QMenuBar* menuBarOf(QWidget* widget) {
    if (auto* window = qobject_cast<QMainWindow*>(widget))
        return qobject_cast<QMenuBar*>(window->menuWidget());
    return qobject_cast<QMenuBar*>(widget);
}

QStringList menuPathItems(const QString& path) {
    if (path.isEmpty())
        return QStringList();
    return path.split(kItemSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// Only while a popup is open, one Escape at a time, looking again after each: an Escape that
// finds no popup goes to the window below, where it closes dialogs and discards what was typed.
void closePopups() {
    for (int pass = 0; pass < kClosingEscapes && QApplication::activePopupWidget(); ++pass) {
        pressEscapes(1);
        yieldOnce();
        processPendingEvents();
    }
    leaveMenuBarNavigation();
}

} // namespace Detail

bool menuBarSelect(const QString& menuBar, const QString& path) {
    const QStringList items = Detail::menuPathItems(path);
    QString parent = menuBar;
    QWidget* named = widgetNamedByItem(menuBar);
    // A main window stands for its menu bar: its titles are clicked as items of that bar.
    QPointer<QMenuBar> windowBar =
        qobject_cast<QMainWindow*>(named) ? Detail::menuBarOf(named) : nullptr;
    QPointer<QWidget> owner = windowBar ? windowBar.data() : menuOwner(named);
    bool result = false;
    bool clicked = false;
    const QPointer<QWidget> popupBefore = QApplication::activePopupWidget();
    // The reason is the last click's; with no click at all it would be an earlier call's.
    Detail::clearFailureReason();
    for (int i = 0; i < items.size(); ++i) {
        const QString& item = items.at(i);
        // What the item is in the menu that shows it, hidden or not: a user cannot choose a
        // disabled or hidden item, so neither does the walk.
        QPointer<QAction> action =
            owner ? Rox_ActionMatching::findActionByNode(owner->actions(), item) : nullptr;
        if (action && (!action->isVisible() || !action->isEnabled())) {
            // Said before closing: the application may delete the menu when it closes.
            const QString why =
                itemText(item) + QStringLiteral(" in ") + Detail::describeObject(owner) +
                QString::fromLatin1(action->isVisible() ? " is disabled" : " is hidden");
            Detail::fail("menuBarSelect", menuBar + kItemSeparator + path, why);
            closePopupsOpenedSince(popupBefore);
            return false;
        }
        if (!isMenuOpen(item)) {
            const Rox_PointOfInterest title = i == 0 && windowBar
                                                  ? Detail::findTarget(item, windowBar, nullptr)
                                                  : Rox_PointOfInterest();
            result = title.getWidget() ? mouseClick(title, Vel_MouseDevice::LeftButton, 1)
                                       : mouseLeftClick(parent + kItemSeparator + item);
            clicked = true;
            waitForPopup(item, action ? action->menu() : nullptr, i + 1 < items.size());
        }
        QWidget* next = action ? action->menu() : nullptr;
        owner = menuOwner(next ? next : widgetNamedByItem(item));
        parent = item;
    }
    const bool selected =
        Detail::reportResult(result, "menuBarSelect", menuBar + kItemSeparator + path,
                             items.isEmpty() ? QStringLiteral("the menu path is empty")
                                             : QStringLiteral("every menu of the path was open "
                                                              "already, so nothing was clicked"));
    if (!selected && clicked)
        closePopupsOpenedSince(popupBefore);
    return selected;
}

int subMenuBarSelect(const QString& path) {
    const QStringList items = Detail::menuPathItems(path);
    if (items.isEmpty())
        return closePopupsAndFail(-1, items, QStringLiteral("the menu path is empty"));
    QWidget* start = nullptr;
    const int first = lastEnabledWidgetItem(items, start);
    if (first < 0)
        return closePopupsAndFail(-1, items,
                                  QStringLiteral("no item of the path names an enabled widget"));
    if (first == items.size() - 1) {
        Detail::clearFailureReason();
        return 0;
    }
    return triggerAlongMenus(items, first, start);
}

bool contextMenuSelect(const QString& target, const QString& item) {
    const QPointer<QWidget> popupBefore = QApplication::activePopupWidget();
    QPointer<QMenu> opened;
    if (mouseRightClick(target))
        opened = waitForNewPopup(popupBefore);
    const Rox_PointOfInterest inOpened = itemOfOpenedMenu(opened, item);
    const bool clicked = inOpened.getWidget() ? mouseClick(inOpened, Vel_MouseDevice::LeftButton, 1)
                                              : mouseLeftClick(item);
    const bool result = Detail::reportResult(clicked, "contextMenuSelect", item,
                                             QStringLiteral("the click failed"));
    // A menu it opened and chose nothing in is not left open over the application.
    if (!result && opened && opened->isVisible())
        closePopupsOpenedSince(popupBefore);
    return result;
}

} // namespace Vel_Toolkit
