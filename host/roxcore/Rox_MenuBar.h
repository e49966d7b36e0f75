// The host's menu bar: finds actions by dotted menu paths and builds menus whose popups carry
// the object name of their title item, so a menu walk can wait for the popup by that name.
#pragma once

#include "RoxCoreExport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

class ROXCORE_EXPORT Rox_MenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit Rox_MenuBar(QWidget* parent = nullptr);
    ~Rox_MenuBar() override;

    // "File.Recent.Doc1": the first node among the bar's actions, each later one among the
    // actions of the sub-menu of the action before. A node matches an action by object name or
    // by its text without the mnemonic "&" (case-sensitive). Hidden and disabled actions are
    // found too, so their state can be read. Null when any node is empty or matches nothing.
    QAction* getItemByPath(const QString& path);

    // Adds a menu titled `title`; its title action and its popup both get `objectName`.
    QMenu* addNamedMenu(const QString& objectName, const QString& title);
};

// Adds a sub-menu to `parent` named as Rox_MenuBar::addNamedMenu names its menus; null when
// `parent` is null.
ROXCORE_EXPORT QMenu* Rox_addNamedSubMenu(QMenu* parent, const QString& objectName,
                                          const QString& title);
