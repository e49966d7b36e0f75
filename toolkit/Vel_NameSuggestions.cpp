// Suggestions for a node that matched nothing: the nearest names below the deepest match.
#include "Vel_NameSuggestions.h"

#include "Vel_FailureReason.h"

#include "Rox_ActionMatching.h"
#include "Rox_ItemNodes.h"
#include "Rox_NameEngine.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QQueue>
#include <QSet>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <numeric>

namespace Vel_Toolkit {
namespace Detail {

namespace {

// Collects the candidate names of one search under two separate bounds: how many distinct names
// are kept and how many objects are looked at. The walkers below stop as soon as either method
// returns false, and `result.cutShort` then tells the reader that the list is incomplete.
class Gathering {
public:
    NodeCandidates result;

    // False once a bound is reached: nothing more is gathered.
    bool add(const QString& node) {
        // An empty or repeated name is skipped yet returns true, since it uses up no room and the
        // walk should go on. This test comes before the bound, so a full list is marked cut short
        // only when one more distinct name turns up.
        if (node.isEmpty() || seen_.contains(node))
            return true;
        if (result.nodes.size() >= kMaxSuggestionCandidates) {
            result.cutShort = true;
            return false;
        }
        seen_.insert(node);
        result.nodes << node;
        return true;
    }

    // Counts objects whether or not they yield a name, so a large tree of unnamed or equally named
    // widgets still ends the walk.
    bool visit() {
        if (++visits_ > kMaxSuggestionVisits) {
            result.cutShort = true;
            return false;
        }
        return true;
    }

private:
    QSet<QString> seen_;
    int visits_ = 0;
};

bool isMenu(const QWidget* holder) {
    return qobject_cast<const QMenu*>(holder) || qobject_cast<const QMenuBar*>(holder);
}

// Needs no result: for a menu nothing is gathered after its actions, so hitting a bound simply
// ends the search.
void addActions(Gathering& gathering, const QWidget* holder) {
    for (const QAction* action : holder->actions()) {
        if (!gathering.visit())
            return;
        // A hidden item cannot be chosen, so no name should lead to it.
        if (action->isSeparator() || !action->isVisible())
            continue;
        QString text = Rox_ActionMatching::textWithoutMnemonic(action->text());
        if (text.isEmpty())
            text = action->objectName();
        if (!gathering.add(text))
            return;
    }
}

// Returns false only when a bound stopped it, which tells nodesBelow to skip the widgets. A holder
// without items gives true.
bool addItems(Gathering& gathering, const QWidget* holder) {
    QWidget* items = Rox_ItemNodes::itemHolder(const_cast<QWidget*>(holder));
    if (!items)
        return true;
    int more = 0;
    const QVector<Rox_ItemNodes::Item> children =
        Rox_ItemNodes::childItems(items, nullptr, kMaxSuggestionCandidates, more);
    for (const Rox_ItemNodes::Item& item : children) {
        if (!gathering.visit() || !gathering.add(Rox_ItemNodes::nodeOf(item, false)))
            return false;
    }
    // Items left out here mark the list as incomplete, but the result stays true, so the widgets
    // below are still gathered.
    if (more > 0)
        gathering.result.cutShort = true;
    return true;
}

// Qt gives such names to inner parts of its own widgets, for example "qt_scrollarea_viewport".
bool isQtsOwnName(const QString& name) {
    return name.startsWith(QLatin1String("qt_"));
}

// Walks breadth-first, so when a bound cuts the search short, the names closest to the holder are
// the ones kept. The holder itself is not a candidate.
bool addWidgets(Gathering& gathering, const QWidget* holder) {
    QQueue<const QObject*> queue;
    queue.enqueue(holder);
    while (!queue.isEmpty()) {
        const QObject* parent = queue.dequeue();
        for (const QObject* child : parent->children()) {
            if (!child->isWidgetType())
                continue;
            if (!gathering.visit())
                return false;
            const QString& name = child->objectName();
            if (!isQtsOwnName(name) && !gathering.add(name))
                return false;
            // A button with an object name is named by it; its text is the name of one without.
            auto* button = qobject_cast<const QAbstractButton*>(child);
            if (button && name.isEmpty() && !button->text().isEmpty() &&
                !gathering.add(Rox_NameEngine::buttonNode(button)))
                return false;
            // Queued even when its own name was left out: named widgets may sit below an unnamed
            // or "qt_" one.
            queue.enqueue(child);
        }
    }
    return true;
}

} // namespace

// Items go in before widgets, so they take the room first and win ties in the later ranking. A
// null holder gives an empty list.
NodeCandidates nodesBelow(const QWidget* holder) {
    Gathering gathering;
    if (!holder)
        return gathering.result;
    // What a menu holds is its items; the widgets below it are its sub-menus' popups, which
    // the items that open them already name.
    if (isMenu(holder))
        addActions(gathering, holder);
    else if (addItems(gathering, holder))
        addWidgets(gathering, holder);
    return gathering.result;
}

// Edit distance (insertions, deletions, substitutions) ignoring case, over the leading characters
// only, which bounds the cost for long texts. "ab" against "b" gives 1.
int nameDistance(const QString& a, const QString& b) {
    const QString left = a.left(kMaxComparedCharacters).toCaseFolded();
    const QString right = b.left(kMaxComparedCharacters).toCaseFolded();
    // One row serves the whole table: before pass i, row[j] is the distance from the first i - 1
    // characters of `left` to the first j of `right`.
    QVector<int> row(right.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (int i = 1; i <= left.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= right.size(); ++j) {
            const int above = row[j];
            const int substitution = diagonal + (left[i - 1] == right[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            // Saves the old row[j], already overwritten, as the upper-left neighbour for the next
            // column.
            diagonal = above;
        }
    }
    return row[right.size()];
}

QString nearestThere(const QString& wanted, const NodeCandidates& candidates) {
    if (candidates.nodes.isEmpty())
        return QString();
    struct Ranked {
        int distance;
        int order;
    };
    QVector<Ranked> ranked;
    ranked.reserve(candidates.nodes.size());
    for (int i = 0; i < candidates.nodes.size(); ++i)
        ranked.append(Ranked{nameDistance(wanted, candidates.nodes.at(i)), i});
    // The stable sort keeps equally distant names in the order they were gathered.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& x, const Ranked& y) { return x.distance < y.distance; });
    const int shown = std::min<int>(kMaxNameSuggestions, ranked.size());
    QStringList listed;
    for (int i = 0; i < shown; ++i)
        listed << quoted(candidates.nodes.at(ranked.at(i).order));
    QString text = QStringLiteral("; nearest there: ") + listed.join(QStringLiteral(", "));
    // Counts gathered names that are not listed; after a search cut short this is only a lower
    // bound, hence "at least".
    const int more = ranked.size() - shown;
    if (candidates.cutShort)
        text +=
            QStringLiteral(" (and at least ") + QString::number(more) + QStringLiteral(" more)");
    else if (more > 0)
        text += QStringLiteral(" (and ") + QString::number(more) + QStringLiteral(" more)");
    return text;
}

// The text is empty or starts with "; ", so a caller can append it directly to its sentence.
QString nearestBelow(const QString& wanted, const QWidget* holder) {
    return holder ? nearestThere(wanted, nodesBelow(holder)) : QString();
}

} // namespace Detail
} // namespace Vel_Toolkit
