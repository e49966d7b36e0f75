/*
 * Turns the texts of menu actions into what a user reads and looks actions up by name, one node or
 * a whole dotted path at a time. The path search takes one node per step and hands it to the node
 * search, which asks the match test of each action in list order; the match test in turn relies on
 * the two text helpers. No state is kept between calls.
 */
#include "Rox_ActionMatching.h"

#include <QMenu>

namespace {

const QString kThreeDots = QStringLiteral("...");
const QChar kEllipsis(0x2026);

} // namespace

namespace Rox_ActionMatching {

QString textWithoutMnemonic(const QString& text) {
    const int tab = text.indexOf(QLatin1Char('\t'));
    const QString label = tab < 0 ? text : text.left(tab);
    QString plain;
    plain.reserve(label.size());
    for (int i = 0; i < label.size(); ++i) {
        if (label.at(i) != QLatin1Char('&')) {
            plain.append(label.at(i));
            continue;
        }
        // A marker is looked at together with its successor, so "&&" gives one "&" and skips both
        // characters: "R&&D &Tools" reads "R&D Tools".
        const bool doubled = i + 1 < label.size() && label.at(i + 1) == QLatin1Char('&');
        if (doubled) {
            plain.append(QLatin1Char('&'));
            ++i;
        }
    }
    return plain;
}

QString textWithoutEllipsis(const QString& text) {
    if (text.endsWith(kThreeDots))
        return text.left(text.size() - kThreeDots.size());
    if (text.endsWith(kEllipsis))
        return text.left(text.size() - 1);
    return text;
}

bool actionMatchesNode(const QAction* action, const QString& node) {
    if (!action || node.isEmpty())
        return false;
    if (action->objectName() == node)
        return true;
    if (const QMenu* menu = action->menu()) {
        if (menu->objectName() == node)
            return true;
    }
    const QString plain = textWithoutMnemonic(action->text());
    // The ellipsis is dropped only after the full text failed, so both "Open..." and "Open" name
    // the same item.
    return plain == node || (!plain.isEmpty() && textWithoutEllipsis(plain) == node);
}

QAction* findActionByNode(const QList<QAction*>& actions, const QString& node) {
    for (QAction* action : actions) {
        if (actionMatchesNode(action, node))
            return action;
    }
    return nullptr;
}

QAction* findActionByPath(const QList<QAction*>& topLevel, const QString& path) {
    if (path.isEmpty())
        return nullptr;
    QList<QAction*> candidates = topLevel;
    QAction* found = nullptr;
    for (const QString& node : path.split(QLatin1Char('.'))) {
        if (found) {
            if (!found->menu())
                return nullptr;
            candidates = found->menu()->actions();
        }
        found = findActionByNode(candidates, node);
        if (!found)
            return nullptr;
    }
    return found;
}

} // namespace Rox_ActionMatching
