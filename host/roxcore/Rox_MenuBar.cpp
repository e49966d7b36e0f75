/*
 * Looks up actions by path through Rox_ActionMatching, and names bar menus and sub-menus through
 * one shared helper.
 */
#include "Rox_MenuBar.h"

#include "Rox_ActionMatching.h"

#include <QStringList>

namespace {

// A menu and its title action are separate objects, so the name must be set on both.
void nameMenuAndTitle(QMenu* menu, const QString& objectName) {
    menu->setObjectName(objectName);
    menu->menuAction()->setObjectName(objectName);
}

} // namespace

Rox_MenuBar::Rox_MenuBar(QWidget* parent) : QMenuBar(parent) {}

Rox_MenuBar::~Rox_MenuBar() = default;

QAction* Rox_MenuBar::getItemByPath(const QString& path) {
    return Rox_ActionMatching::findActionByPath(actions(), path);
}

QMenu* Rox_MenuBar::addNamedMenu(const QString& objectName, const QString& title) {
    QMenu* menu = addMenu(title);
    nameMenuAndTitle(menu, objectName);
    return menu;
}

QMenu* Rox_addNamedSubMenu(QMenu* parent, const QString& objectName, const QString& title) {
    if (!parent)
        return nullptr;
    // `parent` owns the new menu; the caller only borrows the pointer.
    QMenu* menu = parent->addMenu(title);
    nameMenuAndTitle(menu, objectName);
    return menu;
}
