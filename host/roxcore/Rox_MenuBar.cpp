#include "Rox_MenuBar.h"

#include "Rox_ActionMatching.h"

#include <QStringList>

namespace {

void nameMenuAndTitle(QMenu* menu, const QString& objectName) {
    menu->setObjectName(objectName);
    menu->menuAction()->setObjectName(objectName);
}

} // namespace

Rox_MenuBar::Rox_MenuBar(QWidget* parent) : QMenuBar(parent) {}

Rox_MenuBar::~Rox_MenuBar() = default;

QAction* Rox_MenuBar::getItemByPath(const QString& path) {
    if (path.isEmpty())
        return nullptr;
    QList<QAction*> candidates = actions();
    QAction* found = nullptr;
    for (const QString& node : path.split(QLatin1Char('.'))) {
        if (found) {
            if (!found->menu())
                return nullptr;
            candidates = found->menu()->actions();
        }
        found = Rox_ActionMatching::findActionByNode(candidates, node);
        if (!found)
            return nullptr;
    }
    return found;
}

QMenu* Rox_MenuBar::addNamedMenu(const QString& objectName, const QString& title) {
    QMenu* menu = addMenu(title);
    nameMenuAndTitle(menu, objectName);
    return menu;
}

QMenu* Rox_addNamedSubMenu(QMenu* parent, const QString& objectName, const QString& title) {
    if (!parent)
        return nullptr;
    QMenu* menu = parent->addMenu(title);
    nameMenuAndTitle(menu, objectName);
    return menu;
}
