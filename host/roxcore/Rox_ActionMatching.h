// Inside RoxCore only: how a name node picks an action of a menu bar or menu.
#pragma once

#include <QAction>
#include <QString>

namespace Rox_ActionMatching {

// The text as the user reads it: a lone "&" (mnemonic marker) dropped, "&&" read as "&".
QString textWithoutMnemonic(const QString& text);

// True when `node` is the action's object name or its text without the mnemonic marker.
// An empty node never matches, so separators and unnamed actions are never picked by accident.
bool actionMatchesNode(const QAction* action, const QString& node);

// The first action of `actions` that matches `node`, or null.
QAction* findActionByNode(const QList<QAction*>& actions, const QString& node);

} // namespace Rox_ActionMatching
