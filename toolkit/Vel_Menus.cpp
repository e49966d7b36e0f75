#include "Vel_Menus.h"

#include "Vel_Actionability.h"

#include "Vel_FailureReason.h"
#include "Vel_InputDelivery.h"
#include "Vel_KeyOperations.h"
#include "Vel_NameResolution.h"
#include "Vel_NameSuggestions.h"
#include "Vel_PendingEvents.h"
#include "Vel_PointerOperations.h"
#include "Vel_WidgetAddressing.h"

#include "Rox_ActionMatching.h"
#include "Rox_NameEngine.h"
#include "TaskScheduler.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyleHints>
#include <QVector>

#include <cstdlib>

namespace {

const QLatin1Char kItemSeparator('.');
const int kPopupWaitPasses = 100000;
// Escapes pressed at most while popups stay open; a popup that an Escape does not close (the
// application reopens it) must not hold the caller for ever.
const int kClosingEscapes = 100;
const int kSubMenuPasses = 100;
// Passes (a yield and a round of events each) that a sub-menu of a context menu may take to
// open after the click on its item.
const int kSubMenuOpenPasses = 100000;
const int kMenuBarEscapePasses = 100;
// Passes (a yield and a round of events each) that a context menu may take to open after the
// right click's settle.
const int kContextMenuWaitPasses = 100000;
// Items a reason lists of a menu that does not hold the one asked for.
const int kListedMenuItems = 20;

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

// The windows shown from the right click on. A menu that was open before, or closed and kept
// hidden for the next request, is the same object as the one the right click opens, so only its
// showing tells the new popup from the old one.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    ShownWindows(const ShownWindows&) = delete;
    ShownWindows& operator=(const ShownWindows&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            shown_.append(QPointer<QWidget>(static_cast<QWidget*>(watched)));
        return false;
    }
    bool holds(const QWidget* popup) const {
        for (const QPointer<QWidget>& shown : shown_) {
            if (shown == popup)
                return true;
        }
        return false;
    }
    // A menu that was shown and is hidden again: the application closed it before it could be
    // used (a press it read as the second of a double click does that).
    QMenu* closedAgain() const {
        for (const QPointer<QWidget>& shown : shown_) {
            auto* menu = qobject_cast<QMenu*>(shown.data());
            if (menu && !menu->isVisible())
                return menu;
        }
        return nullptr;
    }

private:
    QVector<QPointer<QWidget>> shown_;
};

// The popup that the right click opened: the active popup once it is one shown since the click
// began. A context menu opens when the application has handled the right click, which under
// load can be after the click's settle.
QWidget* waitForShownPopup(const ShownWindows& shown) {
    for (int pass = 0; pass < kContextMenuWaitPasses; ++pass) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup && shown.holds(popup))
            return popup;
        yieldOnce();
        processPendingEvents();
    }
    return nullptr;
}

// A press where the pointer rests can be the second half of a double click to the application
// (an earlier press there, within the double-click interval), and a menu that its first half
// opened closes on it. A right click never means that here: the pointer first goes beyond the
// double-click distance, and the application reads it there before it comes back. False when
// the move was refused.
bool leaveDoubleClickDistanceOf(const QPoint& at) {
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const QPoint pointer = QCursor::pos();
    if (std::abs(pointer.x() - at.x()) > distance || std::abs(pointer.y() - at.y()) > distance)
        return true;
    const int away = at.x() > distance ? -(distance + 1) : distance + 1;
    if (!Vel_Toolkit::AMouseMove(QPoint(at.x() + away, at.y())))
        return false;
    Vel_Devices::awaitInjectedInputHandled();
    return true;
}

// Whether the leading nodes of an item name the menu that opened: "ContextMenu" in
// "ContextMenu.Copy", or a longer name of it, which may end at the item that opens the menu.
// Read from the menu and then from each widget it belongs to, as shown on screen, so that a
// hidden namesake is never taken for it.
bool namesMenu(const QString& name, QMenu* menu) {
    const Rox_NameEngine::ParsedName parsed = Rox_NameEngine::parse(name, false);
    if (parsed.holdsEmptyNode())
        return false;
    for (QWidget* start = menu; start; start = start->parentWidget()) {
        const Rox_NameEngine::Result found =
            Rox_NameEngine::resolve(parsed, start, Rox_NameEngine::finderSettings());
        if ((found.kind == Rox_NameEngine::Result::Widget && found.widget == menu) ||
            (found.kind == Rox_NameEngine::Result::Action && found.action &&
             found.action->menu() == menu))
            return true;
    }
    return false;
}

// The items of a menu as a reason lists them: their texts as the user reads them.
QString heldItems(const QMenu* menu) {
    QStringList texts;
    int more = 0;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        QString text = Rox_ActionMatching::textWithoutMnemonic(action->text());
        if (text.isEmpty())
            text = action->objectName();
        if (text.isEmpty())
            continue;
        if (texts.size() < kListedMenuItems)
            texts << text;
        else
            ++more;
    }
    if (texts.isEmpty())
        return QStringLiteral("it holds no items");
    QString list = QStringLiteral("it holds: ") + texts.join(QStringLiteral(", "));
    if (more > 0)
        list += QStringLiteral(" and %1 more").arg(more);
    return list;
}

// The point of the item that `nodes` names in `menu`, or why there is none.
Rox_PointOfInterest itemInMenu(QMenu* menu, const QStringList& nodes, QString& whyNot) {
    const QString leading = QStringList(nodes.mid(0, nodes.size() - 1)).join(kItemSeparator);
    if (!leading.isEmpty() && !namesMenu(leading, menu)) {
        whyNot = QStringLiteral("it opened ") + Vel_Toolkit::Detail::describeObject(menu) +
                 QStringLiteral(", which ") + Vel_Toolkit::Detail::quoted(leading) +
                 QStringLiteral(" does not name");
        return Rox_PointOfInterest();
    }
    const QString& node = nodes.last();
    QAction* action = Rox_ActionMatching::findActionByNode(menu->actions(), node);
    if (!action) {
        whyNot = QStringLiteral("the menu it opened holds no ") + itemText(node) +
                 QStringLiteral(" (") + heldItems(menu) + QStringLiteral(")");
        // The nearest are worth their words only where the list above leaves items out.
        const Vel_Toolkit::Detail::NodeCandidates held = Vel_Toolkit::Detail::nodesBelow(menu);
        if (held.cutShort || held.nodes.size() > kListedMenuItems)
            whyNot += Vel_Toolkit::Detail::nearestThere(node, held);
        return Rox_PointOfInterest();
    }
    // A user cannot choose a disabled or hidden item; a click on one chooses nothing.
    if (!action->isVisible() || !action->isEnabled()) {
        whyNot = itemText(node) + QStringLiteral(" of the menu it opened is ") +
                 QString::fromLatin1(action->isVisible() ? "disabled" : "hidden");
        return Rox_PointOfInterest();
    }
    const QRect geometry = menu->actionGeometry(action);
    if (geometry.isEmpty()) {
        whyNot = itemText(node) + QStringLiteral(" of the menu it opened has no place in it");
        return Rox_PointOfInterest();
    }
    return Rox_PointOfInterest(menu, menu->mapToGlobal(geometry.center()));
}

// Where the item of node `k` of a path is, as a reason says it.
QString menuOfNode(const QStringList& nodes, int k) {
    return k == 0 ? QStringLiteral("the menu it opened")
                  : QStringLiteral("the sub-menu ") + Vel_Toolkit::Detail::quoted(nodes.at(k - 1));
}

// A user cannot open or choose a disabled or hidden item.
bool canChoose(const QAction* action, const QString& node, const QString& where, QString& whyNot) {
    if (action->isVisible() && action->isEnabled())
        return true;
    whyNot = itemText(node) + QStringLiteral(" of ") + where + QStringLiteral(" is ") +
             QString::fromLatin1(action->isVisible() ? "disabled" : "hidden");
    return false;
}

// The items that `nodes` name as a path through `menu` and its sub-menus, each an item (by its
// text or object name, or its sub-menu's object name) of the menu that the one before it opens:
// "Copy", "Open With.Editor". The whole item is tried first as one text, for items whose text
// holds a full stop. Empty when the first node names no item of `menu` (`started` false: the
// item may be a hierarchy name leading into the menu instead), or, with the reason, when a
// later node names nothing, or an item on the way is disabled or hidden or opens no sub-menu.
QVector<QPointer<QAction>> actionPath(QMenu* menu, const QStringList& nodes, bool& started,
                                      QString& whyNot) {
    started = false;
    if (nodes.size() > 1) {
        if (QAction* whole =
                Rox_ActionMatching::findActionByNode(menu->actions(), nodes.join(kItemSeparator))) {
            started = true;
            return {QPointer<QAction>(whole)};
        }
    }
    QVector<QPointer<QAction>> path;
    QMenu* in = menu;
    for (int k = 0; k < nodes.size(); ++k) {
        const QString& node = nodes.at(k);
        const QString where = menuOfNode(nodes, k);
        QAction* action = Rox_ActionMatching::findActionByNode(in->actions(), node);
        if (!action) {
            if (k > 0)
                whyNot = where + QStringLiteral(" holds no ") + itemText(node) +
                         QStringLiteral(" (") + heldItems(in) + QStringLiteral(")");
            return {};
        }
        started = true;
        if (!canChoose(action, node, where, whyNot))
            return {};
        path.append(QPointer<QAction>(action));
        if (k + 1 < nodes.size()) {
            in = action->menu();
            if (!in) {
                whyNot = itemText(node) + QStringLiteral(" of ") + where +
                         QStringLiteral(" opens no sub-menu, so it holds no ") +
                         itemText(nodes.at(k + 1));
                return {};
            }
        }
    }
    return path;
}

// Where a person clicks `action` in `menu`, or why there is no such place.
Rox_PointOfInterest placeOfAction(QMenu* menu, QAction* action, const QString& node,
                                  QString& whyNot) {
    const QRect geometry = menu->actionGeometry(action);
    if (geometry.isEmpty()) {
        whyNot = itemText(node) + QStringLiteral(" of the menu it opened has no place in it");
        return Rox_PointOfInterest();
    }
    return Rox_PointOfInterest(menu, menu->mapToGlobal(geometry.center()));
}

// Waits, bounded in passes, until the sub-menu that a click on its item opens is shown; the
// menu opens it on a short timer.
bool waitForSubMenu(const QPointer<QMenu>& subMenu) {
    for (int pass = 0; pass < kSubMenuOpenPasses; ++pass) {
        if (!subMenu)
            return false;
        if (subMenu->isVisible())
            return true;
        yieldOnce();
        processPendingEvents();
    }
    return subMenu && subMenu->isVisible();
}

// Chooses the last item of `path` as a person does: a click on each sub-menu's item, which
// opens it, then a click on the item in the last sub-menu. The result is that of the last
// click; `whyNot` says why none was made.
bool chooseAlongPath(QMenu* menu, const QVector<QPointer<QAction>>& path, const QStringList& nodes,
                     QString& whyNot) {
    QPointer<QMenu> in = menu;
    for (int k = 0; k < path.size(); ++k) {
        // A single item may stand for all the nodes (a text with a full stop).
        const QString node = path.size() == 1 ? nodes.join(kItemSeparator) : nodes.at(k);
        const QPointer<QAction> action = path.at(k);
        if (!in || !action) {
            whyNot = itemText(node) + QStringLiteral(" went away while the menu was open");
            return false;
        }
        // Looked at again: an application may disable items as their sub-menu opens.
        if (!canChoose(action, node, menuOfNode(nodes, k), whyNot))
            return false;
        const Rox_PointOfInterest place = placeOfAction(in, action, node, whyNot);
        if (!place.getWidget())
            return false;
        if (k + 1 == path.size())
            return Vel_Toolkit::mouseClick(place, Vel_MouseDevice::LeftButton, 1);
        const QPointer<QMenu> subMenu = action->menu();
        if (!Vel_Toolkit::mouseClick(place, Vel_MouseDevice::LeftButton, 1)) {
            whyNot = QStringLiteral("the click on ") + itemText(node) +
                     QStringLiteral(" failed: ") + Vel_Toolkit::lastFailureReason();
            return false;
        }
        if (!waitForSubMenu(subMenu)) {
            whyNot = QStringLiteral("the click on ") + itemText(node) +
                     QStringLiteral(" opened no sub-menu");
            return false;
        }
        in = subMenu;
    }
    return false;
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
                                          Vel_Toolkit::Detail::describeObject(menu) +
                                          Vel_Toolkit::Detail::nearestBelow(items.at(k), menu));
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
            // A window manager may still be placing the window: the title is aimed at once
            // the window is where the application thinks it is.
            const auto findTitle = [&] {
                return i == 0 && windowBar ? Detail::findTarget(item, windowBar, nullptr)
                                           : Rox_PointOfInterest();
            };
            const Rox_PointOfInterest title =
                Detail::aimOnceTheWindowIsThere(findTitle(), findTitle);
            result = title.getWidget() ? mouseClick(title, Vel_MouseDevice::LeftButton, 1)
                                       : mouseLeftClick(parent + kItemSeparator + item);
            clicked = true;
            waitForPopup(item, action ? action->menu() : nullptr, i + 1 < items.size());
            // A refused click ends the walk: the items after it are in no menu that opened,
            // and the reason stays that of what refused it (a modal dialog, a cover).
            if (!result)
                break;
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
    const char* const operation = "contextMenuSelect";
    const QStringList nodes = Detail::menuPathItems(item);
    if (nodes.isEmpty() || nodes.contains(QString()))
        return Detail::fail(operation, item,
                            QStringLiteral("the item names nothing (it is empty or holds an "
                                           "empty node)"));
    QString whyNot;
    const Rox_PointOfInterest aim = Detail::findPointerTarget(target, nullptr, &whyNot);
    if (!aim.getWidget())
        return Detail::fail(operation, item, QStringLiteral("nothing to right-click: ") + whyNot);
    if (!leaveDoubleClickDistanceOf(aim.getScreenCoordinates()))
        return Detail::failBecauseOfLast(operation, item,
                                         QStringLiteral("the pointer could not leave the target"));
    const QPointer<QWidget> popupBefore = QApplication::activePopupWidget();
    const QString onTarget = QStringLiteral("the right click on ") + Detail::quoted(target);
    QPointer<QWidget> opened;
    QPointer<QMenu> closedAgain;
    bool rightClicked = false;
    {
        const ShownWindows shown;
        rightClicked = mouseRightClick(target);
        if (rightClicked) {
            opened = waitForShownPopup(shown);
            closedAgain = shown.closedAgain();
        }
    }
    // Each failure from here on closes what the right click opened; the reason is kept.
    const auto closeWhatItOpened = [&popupBefore] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup && popup != popupBefore)
            closePopupsOpenedSince(popupBefore);
        return false;
    };
    const auto closeAndFail = [&](const QString& detail) {
        Detail::fail(operation, item, detail);
        return closeWhatItOpened();
    };
    if (!rightClicked) {
        Detail::failBecauseOfLast(operation, item, onTarget + QStringLiteral(" failed"));
        return closeWhatItOpened();
    }
    const QPointer<QMenu> menu = qobject_cast<QMenu*>(opened.data());
    if (!menu) {
        if (opened)
            return closeAndFail(onTarget + QStringLiteral(" opened ") +
                                Detail::describeObject(opened) + QStringLiteral(", not a menu"));
        if (closedAgain)
            return closeAndFail(onTarget + QStringLiteral(" opened ") +
                                Detail::describeObject(closedAgain) +
                                QStringLiteral(", which the application closed again at once"));
        return closeAndFail(onTarget + QStringLiteral(" opened no menu"));
    }
    // The item as a path of the menu's own items and sub-menus ("Open With.Editor"), else as a
    // name leading into the menu ("ContextMenu.Copy").
    bool started = false;
    QString pathWhyNot;
    const QVector<QPointer<QAction>> path = actionPath(menu, nodes, started, pathWhyNot);
    bool clicked = false;
    if (started) {
        if (path.isEmpty())
            return closeAndFail(onTarget + QStringLiteral(": ") + pathWhyNot);
        clicked = chooseAlongPath(menu, path, nodes, pathWhyNot);
        if (!clicked && !pathWhyNot.isEmpty())
            return closeAndFail(onTarget + QStringLiteral(": ") + pathWhyNot);
    } else {
        const Rox_PointOfInterest inMenu = itemInMenu(menu, nodes, whyNot);
        if (!inMenu.getWidget())
            return closeAndFail(onTarget + QStringLiteral(": ") + whyNot);
        clicked = mouseClick(inMenu, Vel_MouseDevice::LeftButton, 1);
    }
    const bool chosen = Detail::reportResult(clicked, operation, item,
                                             QStringLiteral("the click on the item failed"));
    // A menu it opened and chose nothing in is not left open over the application.
    if (!chosen)
        closeWhatItOpened();
    return chosen;
}

} // namespace Vel_Toolkit
