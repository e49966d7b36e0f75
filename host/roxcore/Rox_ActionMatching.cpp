#include "Rox_ActionMatching.h"

namespace Rox_ActionMatching {

QString textWithoutMnemonic(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            plain.append(text.at(i));
            continue;
        }
        const bool doubled = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&');
        if (doubled) {
            plain.append(QLatin1Char('&'));
            ++i;
        }
    }
    return plain;
}

bool actionMatchesNode(const QAction* action, const QString& node) {
    if (!action || node.isEmpty())
        return false;
    return action->objectName() == node || textWithoutMnemonic(action->text()) == node;
}

QAction* findActionByNode(const QList<QAction*>& actions, const QString& node) {
    for (QAction* action : actions) {
        if (actionMatchesNode(action, node))
            return action;
    }
    return nullptr;
}

} // namespace Rox_ActionMatching
