/*
 * Reads whether menu bar items are enabled or checked, and compares a list of expected enabled
 * states with a menu. Both routes open the menus above the items with menuBarSelect, ignore its
 * result, and let menuBarAction's look-up by path decide whether an item exists. When it finds
 * none, describeItemMiss walks the path again from the bar to say which node failed.
 * MenuItemAndStateList carries the expected name and state pairs in the order they were appended.
 */
#include "Vel_MenuItemState.h"

#include "Vel_FailureReason.h"
#include "Vel_Menus.h"
#include "Vel_NameResolution.h"
#include "Vel_NameSuggestions.h"
#include "Vel_PendingEvents.h"

#include "Rox_ActionMatching.h"
#include "Rox_MenuBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <utility>
#include <vector>

namespace Vel_Toolkit {

// Defined here so that the standard containers stay out of the class declaration.
class MenuItemAndStateList::Pairs {
public:
    std::vector<std::pair<QString, bool>> entries;
};

MenuItemAndStateList::MenuItemAndStateList() : pairs_(std::make_unique<Pairs>()) {}

// Copies the pairs themselves, so appending to one list leaves the other unchanged.
MenuItemAndStateList::MenuItemAndStateList(const MenuItemAndStateList& other)
    : pairs_(std::make_unique<Pairs>(*other.pairs_)) {}

// Keeps this list's own Pairs object and replaces its contents.
MenuItemAndStateList& MenuItemAndStateList::operator=(const MenuItemAndStateList& other) {
    if (this != &other)
        *pairs_ = *other.pairs_;
    return *this;
}

// Defaulted here, after Pairs is defined, because deleting it needs the complete type.
MenuItemAndStateList::~MenuItemAndStateList() = default;

void MenuItemAndStateList::append(const QString& name, bool state) {
    pairs_->entries.emplace_back(name, state);
}

long MenuItemAndStateList::getSize() const {
    return static_cast<long>(pairs_->entries.size());
}

// Valid indexes run from 0 to getSize() - 1: in a list of two, index 2 fails with "the list holds
// 2 pairs". A null out-parameter is the reason given even when the index is wrong too. On failure
// neither out-parameter is written.
bool MenuItemAndStateList::getItemNameAndStateAt(long index, QString* name, bool* state) const {
    if (index < 0 || index >= getSize() || !name || !state)
        return Detail::fail("MenuItemAndStateList::getItemNameAndStateAt", QString::number(index),
                            (!name || !state)
                                ? QStringLiteral("an out-parameter is null")
                                : QStringLiteral("the list holds ") + QString::number(getSize()) +
                                      QStringLiteral(" pairs"));
    const std::pair<QString, bool>& entry = pairs_->entries[static_cast<size_t>(index)];
    *name = entry.first;
    *state = entry.second;
    Detail::clearFailureReason();
    return true;
}

} // namespace Vel_Toolkit

namespace {

const QString kSeparator = QStringLiteral(".");
const char* const kEnabledError =
    "Vel_ToolKit::isMenuBarItemEnabled - Error finding menu bar widget or menu item!";
const char* const kCheckedError =
    "Vel_ToolKit::isMenuBarItemChecked - Error finding menu bar widget or menu item!";

// An empty name would resolve to the first top-level window, never a menu bar.
QMenuBar* resolveMenuBar(const QString& name) {
    if (name.isEmpty())
        return nullptr;
    return Vel_Toolkit::Detail::menuBarOf(Vel_Toolkit::Detail::resolveNameToWidget(name, nullptr));
}

// The item of the host's menu bar, or of a plain menu bar found as the host's finds its own:
// each node an action's object name, the object name of the menu it opens, or its text as the
// user reads it.
QAction* menuBarAction(const QString& menuBar, const QString& path) {
    QMenuBar* bar = resolveMenuBar(menuBar);
    // A null bar passes through here as well: qobject_cast gives null for it, and the last line
    // then returns null.
    if (auto* hostBar = qobject_cast<Rox_MenuBar*>(bar))
        return hostBar->getItemByPath(path);
    return bar ? Rox_ActionMatching::findActionByPath(bar->actions(), path) : nullptr;
}

// Why `menuBar` and `path` give no item: the bar that is not there, or the deepest menu of the
// path and the item it lacks.
QString describeItemMiss(const QString& menuBar, const QString& path) {
    using Vel_Toolkit::Detail::describeObject;
    using Vel_Toolkit::Detail::quoted;
    QString whyNot;
    QWidget* widget =
        menuBar.isEmpty() ? nullptr : Vel_Toolkit::Detail::resolveNameToWidget(menuBar, &whyNot);
    QMenuBar* bar = Vel_Toolkit::Detail::menuBarOf(widget);
    if (menuBar.isEmpty())
        return QStringLiteral("no menu bar was named");
    if (!bar)
        return widget
                   ? describeObject(widget) + QStringLiteral(" is not a menu bar")
                   : QStringLiteral("menu bar ") + quoted(menuBar) + QStringLiteral(": ") + whyNot;
    const QStringList items = Vel_Toolkit::Detail::menuPathItems(path);
    QString menu = describeObject(bar);
    const QWidget* holder = bar;
    // Looks up ever longer prefixes, for "File.Recent.Clear" first "File", then "File.Recent",
    // then the whole path. The first prefix without an action names the missing node and the menu
    // it was sought in.
    for (int i = 0; i < items.size(); ++i) {
        QAction* found = menuBarAction(menuBar, items.mid(0, i + 1).join(kSeparator));
        if (!found)
            return QStringLiteral("no item ") + quoted(items.at(i)) + QStringLiteral(" in ") +
                   menu + Vel_Toolkit::Detail::nearestBelow(items.at(i), holder);
        menu = QStringLiteral("the menu of item ") + quoted(items.mid(0, i + 1).join(kSeparator));
        holder = found->menu();
        // Keeps `holder` non-null for the next round: an item without a menu either ends the path
        // or returns here.
        if (!found->menu() && i + 1 < items.size())
            return QStringLiteral("item ") + quoted(items.mid(0, i + 1).join(kSeparator)) +
                   QStringLiteral(" has no sub-menu");
    }
    return QStringLiteral("the menu path is empty");
}

QString stateText(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Opens the menus above the item, reads the item's flag and closes the popups again.
QString queryItemState(const QString& menuBar, const QString& path, bool (QAction::*flag)() const,
                       const char* errorText) {
    // Only the menus above the item are opened, so the item itself is not selected: "File.Open"
    // opens "File".
    QStringList parents = Vel_Toolkit::Detail::menuPathItems(path);
    if (!parents.isEmpty())
        parents.removeLast();
    Vel_Toolkit::menuBarSelect(menuBar, parents.join(kSeparator));
    // A program may fill or update a menu as it opens, so the item is looked up only after the
    // menus are open and pending events are processed.
    Vel_Devices::processPendingEvents();
    QAction* action = menuBarAction(menuBar, path);
    // The flag is read while the menus are still open. Without an action the result is the error
    // text, so callers must expect a third value beside "True" and "False".
    QString result = action ? stateText((action->*flag)()) : QString::fromLatin1(errorText);
    Vel_Toolkit::Detail::closePopups();
    // The reason is settled last, so one left by opening or closing the menus does not outlive a
    // successful read.
    if (action)
        Vel_Toolkit::Detail::clearFailureReason();
    else
        Vel_Toolkit::Detail::fail(flag == &QAction::isEnabled ? "isMenuBarItemEnabled"
                                                              : "IsMenuBarItemChecked",
                                  menuBar + kSeparator + path, describeItemMiss(menuBar, path));
    return result;
}

// An empty menu path means the item sits on the bar itself, so no leading separator is added:
// "File" stays "File", while "File" and "Open" give "File.Open".
QString itemPath(const QString& menuPath, const QString& name) {
    return menuPath.isEmpty() ? name : menuPath + kSeparator + name;
}

} // namespace

namespace Vel_Toolkit {

QString isMenuBarItemEnabled(const QString& menuBar, const QString& path) {
    return queryItemState(menuBar, path, &QAction::isEnabled, kEnabledError);
}

// An item that was never checkable gives "False", not the error text.
QString IsMenuBarItemChecked(const QString& menuBar, const QString& path) {
    return queryItemState(menuBar, path, &QAction::isChecked, kCheckedError);
}

bool checkEnabledStateOfMenuBarItems(const QString& path, const MenuItemAndStateList& items) {
    // The first node of `path` names the menu bar and the rest is the menu: "Main.File.Recent"
    // gives bar "Main" and menu "File.Recent". A path of one node leaves the menu path empty, so
    // the items are sought on the bar itself.
    QStringList menus = Detail::menuPathItems(path);
    const QString menuBar = menus.isEmpty() ? QString() : menus.takeFirst();
    const QString menuPath = menus.join(kSeparator);
    menuBarSelect(menuBar, menuPath);
    // The menu is opened once for the whole list, and the first missing item or differing state
    // ends the comparison with its reason.
    for (long i = 0; i < items.getSize(); ++i) {
        QString name;
        bool expected = false;
        // The result can go unread: the loop keeps the index in range and both out-parameters are
        // locals.
        items.getItemNameAndStateAt(i, &name, &expected);
        QAction* action = menuBarAction(menuBar, itemPath(menuPath, name));
        if (!action)
            return Detail::fail("checkEnabledStateOfMenuBarItems", path,
                                describeItemMiss(menuBar, itemPath(menuPath, name)));
        if (action->isEnabled() != expected)
            return Detail::fail("checkEnabledStateOfMenuBarItems", path,
                                QStringLiteral("item ") + Detail::quoted(name) +
                                    QString::fromLatin1(expected ? " is disabled, not enabled"
                                                                 : " is enabled, not disabled"));
    }
    Detail::closePopups();
    Detail::clearFailureReason();
    return true;
}

} // namespace Vel_Toolkit
