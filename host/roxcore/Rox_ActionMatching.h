// How a name node picks an action of a menu bar or menu, as applications build their menus:
// in code with named title items, or in a form designer with named menus and unnamed titles.
#pragma once

#include "RoxCoreExport.h"

#include <QAction>
#include <QList>
#include <QString>

namespace Rox_ActionMatching {

// The text as the user reads it: a lone "&" (mnemonic marker) dropped, "&&" read as "&", and
// any shortcut text after a tab left out.
ROXCORE_EXPORT QString textWithoutMnemonic(const QString& text);

// The readable text without a trailing ellipsis ("..." or the single character), so that an
// item such as "Open Database..." can be written in a dotted path.
ROXCORE_EXPORT QString textWithoutEllipsis(const QString& text);

// True when `node` is the action's object name, the object name of the menu it opens, or its
// text without the mnemonic marker, with or without a trailing ellipsis. An empty node never
// matches, so separators and unnamed actions are never picked by accident.
ROXCORE_EXPORT bool actionMatchesNode(const QAction* action, const QString& node);

// The first action of `actions` that matches `node`, or null.
ROXCORE_EXPORT QAction* findActionByNode(const QList<QAction*>& actions, const QString& node);

// The action that a dotted path names, starting among `topLevel` (a menu bar's titles): each
// node is matched among the actions of the menu that the previous one opens. Null for an empty
// path, a node that matches nothing, or a node below an action that opens no menu.
ROXCORE_EXPORT QAction* findActionByPath(const QList<QAction*>& topLevel, const QString& path);

} // namespace Rox_ActionMatching
