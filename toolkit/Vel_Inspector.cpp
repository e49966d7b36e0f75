// The inspector: shortest hierarchy names found on a snapshot of the widget tree, checked by the
// real look-ups; the tree as data, with the items of views and menus, each named and checked; the
// name at a point; picking a widget with a person's click.
//
// How the shortest name is found. Name resolution tries the top-level widgets in order; from
// each it matches node by node, each node searched breadth-first from the widget the node before
// matched, that widget itself first. Every widget a name passes through is therefore an ancestor
// of the result (or the result itself), so a name of widget W is a walk down W's chain of
// ancestors A0 (the root window) .. Am = W, starting at one of the chain's windows At, where each
// node is a key (object name or quoted button text) of the chain widget it lands on. A node N
// searched from Ai lands on Aj exactly when no widget that answers to N comes before Aj in
// breadth-first order inside Ai's subtree. Breadth-first order below any widget is the global
// breadth-first order restricted to its subtree, so one pass over W's root tree in that order
// gives, for each key of each chain widget, the deepest chain index whose subtree still holds an
// earlier namesake: the hop is allowed from every index above it. The windows tried before At
// must all fail, so the search also carries, for each of them, where the same name's walk
// stands there (or that it failed). A uniform-cost search over (start window, chain index,
// walks in earlier windows) with the cost (nodes, characters, text) then pops names in exactly
// the order "fewest nodes, then fewest characters", and the first one that ends on W with every
// earlier window failed is the shortest name there is: every valid name is such a walk, and
// each hop adds at least one node and one character, so no cheaper walk is left in the queue.
#include "Vel_Inspector.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_Logging.h"
#include "Vel_Menus.h"
#include "Vel_NameResolution.h"
#include "Vel_WidgetAddressing.h"

#include "Rox_ActionMatching.h"
#include "Rox_NameEngine.h"
#include "Rox_WindowOrder.h"
#include "TaskScheduler.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

namespace {

const QChar kSeparator('.');

// The search gives up after this many states of one widget; real trees need a few dozen.
constexpr int kMaxSearchStates = 20000;
// Shortest names tried against both look-ups before the widget is reported unnameable.
constexpr int kMaxCandidatesChecked = 8;
// After a picked press, its release (and a double-click) is swallowed for at most this long.
constexpr int kPickReleaseBoundMs = 5000;
// Menus nest: a submenu deeper than this (a menu that opens itself further down, say) is
// counted, not listed.
constexpr int kMaxInspectedMenuDepth = 8;

bool onGuiThread() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           Vel_Toolkit::Detail::isGuiThread();
}

// The order name resolution and the finder try the top-level widgets in.
QWidgetList resolutionOrder() {
    return Rox_WindowOrder::topLevelWidgets();
}

bool usableNode(const QString& text) {
    return !text.isEmpty() && !text.contains(kSeparator);
}

// Qt names some widgets it makes itself (a scroll area's viewport, a dock's title bar) with this
// prefix: no program means them, so they are never a node.
const QLatin1String kQtInternalPrefix("qt_");

bool isQtInternal(const QWidget* widget) {
    return widget->objectName().startsWith(kQtInternalPrefix);
}

bool holdsDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// What a button text or property value shows that the program changes as it runs (a count, a
// time, an empty text, an HTML tool tip, a window title naming the document or its state), as a
// phrase; empty for a stable value.
QString liveValue(const char* property, const QString& value) {
    if (value.trimmed().isEmpty())
        return QStringLiteral("an empty text");
    if (holdsDigit(value))
        return QString("%1 with digits (a count, a size or a time)").arg(QLatin1String(property));
    if (value.contains(QChar(0x2026)))
        return QString("a shortened %1").arg(QLatin1String(property));
    if (qstrcmp(property, "toolTip") == 0 &&
        (Qt::mightBeRichText(value) || value.contains(QLatin1Char('\n'))))
        return QStringLiteral("an HTML or multi-line tool tip");
    if (qstrcmp(property, "windowTitle") == 0 || qstrcmp(property, "title") == 0) {
        for (const char* mark : {"[", "]", "*", " - ", "/", "\\", "."}) {
            if (value.contains(QLatin1String(mark)))
                return QString("a %1 that names the document or its state")
                    .arg(QLatin1String(property));
        }
        for (const QChar dash : {QChar(0x2013), QChar(0x2014)}) {
            if (value.contains(QString(" ") + dash + " "))
                return QString("a %1 that names the document or its state")
                    .arg(QLatin1String(property));
        }
    }
    return QString();
}

QString describe(const QWidget* widget) {
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QString(" \"%1\"").arg(widget->objectName());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += QString(" (text \"%1\")").arg(button->text());
    return text;
}

// Every widget of the application once, breadth-first from each root window, with the nodes it
// answers to interned as numbers.
class TreeSnapshot {
public:
    struct Entry {
        QWidget* widget = nullptr;
        int parent = -1;
        int depth = 0;
        int rootEnd = 0;         // one past the last entry of this entry's root tree
        int keys[2] = {-1, -1};  // object name, quoted button text (-1: none)
        QVector<int> finderKeys; // a menu's or menu bar's actions: the finder matches them too
    };

    // Without `withLiveKeys`, button texts that the program changes (liveValue) are no keys.
    explicit TreeSnapshot(bool withLiveKeys) : withLiveKeys_(withLiveKeys) {
        const QWidgetList order = resolutionOrder();
        for (QWidget* top : order) {
            if (!top->parentWidget())
                addRoot(top);
        }
        for (QWidget* top : order) {
            const int index = indexOf(top);
            if (index >= 0) {
                orderPosition_.insert(index, topOrder.size());
                topOrder.append(index);
            }
        }
    }

    int indexOf(const QWidget* widget) const { return index_.value(widget, -1); }
    int orderPositionOf(int entry) const { return orderPosition_.value(entry, -1); }
    int keyOf(const QString& node) const { return keyIds_.value(node, -1); }
    const QString& keyText(int key) const { return keyTexts_.at(key); }
    int occurrenceCount(int key) const { return occurrences_.at(key).size(); }
    int keyCount() const { return keyTexts_.size(); }

    // Whether `entry` is `ancestor` or below it.
    bool isInside(int entry, int ancestor) const {
        const int depth = entries.at(ancestor).depth;
        if (entries.at(entry).depth < depth)
            return false;
        while (entries.at(entry).depth > depth)
            entry = entries.at(entry).parent;
        return entry == ancestor;
    }

    // What name resolution matches for the node `key` searched from `from`: the first entry
    // answering to it breadth-first in `from`'s subtree, `from` itself first; -1 for none.
    int firstMatch(int from, int key) {
        const quint64 memoKey = (quint64(quint32(from)) << 32) | quint32(key);
        auto memo = firstMatchMemo_.constFind(memoKey);
        if (memo != firstMatchMemo_.constEnd())
            return memo.value();
        int found = -1;
        const QVector<int>& answering = occurrences_.at(key);
        const int end = entries.at(from).rootEnd;
        for (auto it = std::lower_bound(answering.begin(), answering.end(), from);
             it != answering.end() && *it < end; ++it) {
            if (isInside(*it, from)) {
                found = *it;
                break;
            }
        }
        firstMatchMemo_.insert(memoKey, found);
        return found;
    }

    QVector<Entry> entries;
    QVector<int> topOrder; // entries of the top-level widgets, in resolution order

private:
    int intern(const QString& node, int entry) {
        auto it = keyIds_.constFind(node);
        int key;
        if (it == keyIds_.constEnd()) {
            key = keyTexts_.size();
            keyIds_.insert(node, key);
            keyTexts_.append(node);
            occurrences_.append(QVector<int>());
        } else {
            key = it.value();
        }
        if (entry >= 0)
            occurrences_[key].append(entry);
        return key;
    }

    void addRoot(QWidget* root) {
        const int begin = entries.size();
        Entry first;
        first.widget = root;
        entries.append(first);
        for (int i = begin; i < entries.size(); ++i) {
            describeKeys(i);
            QWidget* widget = entries[i].widget;
            for (QObject* child : widget->children()) {
                if (!child->isWidgetType())
                    continue;
                Entry entry;
                entry.widget = static_cast<QWidget*>(child);
                entry.parent = i;
                entry.depth = entries[i].depth + 1;
                entries.append(entry);
            }
        }
        for (int i = begin; i < entries.size(); ++i) {
            entries[i].rootEnd = entries.size();
            index_.insert(entries[i].widget, i);
        }
    }

    void describeKeys(int i) {
        QWidget* widget = entries[i].widget;
        const QString objectName = widget->objectName();
        if (usableNode(objectName) && !isQtInternal(widget))
            entries[i].keys[0] = intern(objectName, i);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const QString node = Rox_NameEngine::buttonNode(button);
            const bool live = !liveValue("text", button->text()).isEmpty();
            if (!node.contains(kSeparator) && node != objectName && (withLiveKeys_ || !live))
                entries[i].keys[1] = intern(node, i);
        }
        // The finder passes hidden widgets by, so only a shown menu's items can steer it away.
        if ((qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)) &&
            widget->isVisible()) {
            for (QAction* action : widget->actions()) {
                if (!action->isVisible())
                    continue;
                const QString plain = Rox_ActionMatching::textWithoutMnemonic(action->text());
                QStringList nodes = {action->objectName(), plain,
                                     Rox_ActionMatching::textWithoutEllipsis(plain)};
                if (action->menu())
                    nodes << action->menu()->objectName();
                for (const QString& node : nodes) {
                    if (usableNode(node))
                        entries[i].finderKeys.append(intern(node, -1));
                }
            }
        }
    }

    bool withLiveKeys_ = false;
    QHash<const QWidget*, int> index_;
    QHash<int, int> orderPosition_;
    QHash<QString, int> keyIds_;
    QVector<QString> keyTexts_;
    QVector<QVector<int>> occurrences_; // per key: the entries answering to it, in entry order
    QHash<quint64, int> firstMatchMemo_;
};

// Where a name's walk stands in one window tried before the start window: (order position,
// current entry). A window whose walk failed is left out.
using Walks = std::vector<std::pair<int, int>>;

struct SearchState {
    int nodes = 0;
    int characters = 0;
    QString name;
    int start = 0;    // chain index of the window the name starts at
    int position = 0; // chain index matched last; -1 before the first node
    bool reserved = false;
    Walks walks;
};

bool cheaper(const SearchState& a, const SearchState& b) {
    if (a.nodes != b.nodes)
        return a.nodes < b.nodes;
    if (a.characters != b.characters)
        return a.characters < b.characters;
    return a.name < b.name;
}

struct MoreExpensive {
    bool operator()(const SearchState& a, const SearchState& b) const { return cheaper(b, a); }
};

// std::to_string would bind a unique symbol that keeps the library from ever unloading.
QByteArray stateKey(const SearchState& state) {
    QByteArray key = QByteArray::number(state.start) + ':' + QByteArray::number(state.position) +
                     (state.reserved ? "r" : "-");
    for (const auto& walk : state.walks)
        key += ' ' + QByteArray::number(walk.first) + '@' + QByteArray::number(walk.second);
    return key;
}

QString suggestedObjectName(const TreeSnapshot& snapshot, const QWidget* widget) {
    QString base = QString::fromLatin1(widget->metaObject()->className());
    const int prefix = base.indexOf(QChar('_'));
    if (prefix >= 0)
        base = base.mid(prefix + 1);
    else if (base.size() > 1 && base.at(0) == QChar('Q') && base.at(1).isUpper())
        base = base.mid(1);
    if (base.isEmpty())
        base = QStringLiteral("widget");
    base[0] = base.at(0).toLower();
    QString candidate = base;
    for (int n = 2; snapshot.keyOf(candidate) >= 0; ++n)
        candidate = base + QString::number(n);
    return candidate;
}

// Whether both look-ups give `widget` for `name`. find keeps only visible targets, so a hidden
// widget is checked by name resolution alone.
bool resolvesBack(const QString& name, QWidget* widget, QString& disagreement) {
    QWidget* resolved = Vel_Toolkit::Detail::resolveNameToWidget(name, nullptr);
    if (resolved != widget) {
        disagreement = QString("fullyResolveNameToWidget(\"%1\") gives %2")
                           .arg(name, resolved ? describe(resolved) : QString("nothing"));
        return false;
    }
    if (!widget->isVisible())
        return true;
    QWidget* found = Vel_Toolkit::Detail::findTarget(name, nullptr, nullptr).getWidget();
    if (found != widget) {
        disagreement = QString("find(\"%1\") gives %2")
                           .arg(name, found ? describe(found) : QString("nothing"));
        return false;
    }
    return true;
}

// Selector names are tried in this order of properties (stable ones first), before an index.
const char* const kSelectorProperties[] = {
    "accessibleName", "label", "placeholderText", "text", "title", "windowTitle", "toolTip"};
// A value part shorter than this (after a full stop is cut out) says too little to be stable.
constexpr int kMinValuePart = 3;

// A value as a selector writes it: bare when it is a plain word, else in quotes, escaped.
QString selectorValue(const QString& value) {
    bool plain = !value.isEmpty();
    for (const QChar c : value)
        plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    if (plain)
        return value;
    QString quoted = QStringLiteral("'");
    for (const QChar c : value) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('\'');
}

// The longest part of `value` without a full stop, which "~=" then looks for.
QString longestPartWithoutStop(const QString& value) {
    QString longest;
    for (const QString& part : value.split(kSeparator))
        if (part.size() > longest.size())
            longest = part;
    return longest;
}

// The class a selector can name `widget` by: its own, or the nearest base class whose name the
// selector grammar reads.
QString selectorClassOf(const QWidget* widget) {
    for (const QMetaObject* meta = widget->metaObject(); meta; meta = meta->superClass()) {
        QString name = QString::fromLatin1(meta->className());
        Rox_NameEngine::Selector selector;
        if (Rox_NameEngine::readSelector(name + QStringLiteral("[0]"), selector, nullptr))
            return name;
    }
    return QString();
}

// The position of `widget` among the visible widgets of `className` below `from` (itself
// first), in the breadth-first order the name engine counts [n] in; -1 when it is not there.
int selectorIndexOf(QWidget* from, const QWidget* widget, const QByteArray& className) {
    std::vector<QObject*> queue{from};
    int seen = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
        QObject* object = queue[i];
        if (object->isWidgetType()) {
            auto* candidate = static_cast<QWidget*>(object);
            if (candidate->isVisible() && candidate->inherits(className.constData())) {
                if (candidate == widget)
                    return seen;
                ++seen;
            }
        }
        const QObjectList& children = object->children();
        queue.insert(queue.end(), children.begin(), children.end());
    }
    return -1;
}

// Names widgets of one snapshot.
class Namer {
public:
    Namer() : snapshot_(&stable_) {}

    // The name, null with the reason when there is none; beside a name that only a value the
    // program changes reaches, the reason says so.
    QString nameOf(QWidget* widget, QString& reason) {
        const auto known = names_.constFind(widget);
        if (known != names_.constEnd()) {
            reason = known->reason;
            return known->name;
        }
        // A widget on the way that asks for its own name again finds it unnamed, not a loop.
        names_.insert(widget,
                      Known{QString(), QStringLiteral("hierarchyNameOf: named in a loop"), false});
        Known found;
        found.name = nameByKeys(widget, found.reason);
        QString tried;
        if (found.name.isNull() && widget && widget->isVisible()) {
            found.name = selectorName(widget, tried, false);
            if (!found.name.isNull())
                found.reason.clear();
        }
        if (found.name.isNull() && widget && snapshot_->indexOf(widget) >= 0) {
            QString liveReason;
            QString why;
            found.name = liveName(widget, why, liveReason);
            if (!found.name.isNull()) {
                found.live = true;
                found.reason =
                    QString("hierarchyNameOf: only %1 reaches %2, and the program may change it "
                            "as it runs; set a unique object name, e.g. setObjectName(\"%3\")")
                        .arg(liveReason, describe(widget), suggestedObjectName(stable_, widget));
            }
        }
        if (found.name.isNull() && !tried.isEmpty())
            found.reason +=
                QString("; no selector name leads back to it either (tried \"%1\")").arg(tried);
        names_.insert(widget, found);
        reason = found.reason;
        return found.name;
    }

    // Whether the name nameOf gave holds a value the program changes.
    bool isLive(QWidget* widget) const { return names_.value(widget).live; }

private:
    struct Known {
        QString name;
        QString reason;
        bool live = false;
    };

    // The name from keys that include live button texts, else from live selector values.
    QString liveName(QWidget* widget, QString& reason, QString& liveReason) {
        if (!live_)
            live_ = std::make_unique<TreeSnapshot>(true);
        snapshot_ = live_.get();
        QString name = nameByKeys(widget, reason);
        snapshot_ = &stable_;
        if (!name.isNull()) {
            liveReason = QStringLiteral("a button text that is empty or holds digits");
            return name;
        }
        if (!widget->isVisible())
            return QString();
        QString tried;
        name = selectorName(widget, tried, true, &liveReason);
        return name;
    }

    // A name from the widget's own selectors, alone or below the name of the nearest widget
    // above it with a stable one: properties first (without `live`, stable values only; with it,
    // only the others), then its index. Shorter names first within each. `tried` keeps the
    // first candidate when none leads back.
    QString selectorName(QWidget* widget, QString& tried, bool live,
                         QString* liveReason = nullptr) {
        const QString className = selectorClassOf(widget);
        if (className.isEmpty())
            return QString();
        // Qt's own widgets (a viewport) and widgets named by a changing value make no anchor.
        QWidget* anchor = widget->parentWidget();
        QString anchorName;
        for (; anchor; anchor = anchor->parentWidget()) {
            if (isQtInternal(anchor))
                continue;
            QString why;
            anchorName = nameOf(anchor, why);
            if (!anchorName.isNull() && !isLive(anchor))
                break;
            anchorName.clear();
        }
        QStringList candidates;
        QStringList phrases; // per candidate: what changing value it holds
        const auto addBoth = [&](const QString& node, const QString& phrase) {
            candidates << node;
            phrases << phrase;
            if (!anchorName.isNull()) {
                candidates << anchorName + kSeparator + node;
                phrases << phrase;
            }
        };
        // What a person types into a field is its text: no stable name.
        const bool editable = qobject_cast<QLineEdit*>(widget) ||
                              qobject_cast<QAbstractSpinBox*>(widget) ||
                              qobject_cast<QComboBox*>(widget);
        for (const char* property : kSelectorProperties) {
            if (editable && qstrcmp(property, "text") == 0)
                continue;
            const QString value = Rox_NameEngine::propertyText(widget, property);
            if (value.isEmpty())
                continue;
            const QString changing = liveValue(property, value);
            if (changing.isEmpty() == live)
                continue;
            const bool whole = !value.contains(kSeparator);
            const QString part = whole ? value : longestPartWithoutStop(value);
            if (part.size() < (whole ? 1 : kMinValuePart))
                continue;
            addBoth(className + QLatin1Char('{') + QLatin1String(property) +
                        QLatin1String(whole ? "=" : "~=") + selectorValue(part) + QLatin1Char('}'),
                    changing);
        }
        const QByteArray classBytes = className.toLatin1();
        if (!live) {
            const int topIndex = selectorIndexOf(widget->window(), widget, classBytes);
            if (topIndex >= 0) {
                candidates << className + QString("[%1]").arg(topIndex);
                phrases << QString();
            }
            if (anchor) {
                const int index = selectorIndexOf(anchor, widget, classBytes);
                if (index >= 0) {
                    candidates << anchorName + kSeparator + className + QString("[%1]").arg(index);
                    phrases << QString();
                }
            }
        }
        for (int i = 0; i < candidates.size(); ++i) {
            QString disagreement;
            if (resolvesBack(candidates.at(i), widget, disagreement)) {
                if (liveReason)
                    *liveReason = phrases.at(i);
                return candidates.at(i);
            }
        }
        if (!candidates.isEmpty())
            tried = candidates.first();
        return QString();
    }

    QString nameByKeys(QWidget* widget, QString& reason) {
        reason.clear();
        const int target = snapshot_->indexOf(widget);
        if (target < 0) {
            reason = QString("hierarchyNameOf: %1 is not in a window of this application")
                         .arg(describe(widget));
            return QString();
        }
        const TreeSnapshot::Entry& entry = snapshot_->entries.at(target);
        if (entry.keys[0] < 0 && entry.keys[1] < 0)
            return noKeys(widget, reason);
        // An object name that nobody else answers to is the whole name.
        const int ownName = entry.keys[0];
        if (ownName >= 0 && snapshot_->occurrenceCount(ownName) == 1 &&
            widget->objectName() != QLatin1String(Rox_NameEngine::kDirtyIndicatorName)) {
            QString disagreement;
            if (resolvesBack(widget->objectName(), widget, disagreement))
                return widget->objectName();
        }
        return search(widget, target, reason);
    }

    QString noKeys(QWidget* widget, QString& reason) {
        const QString suggestion = suggestedObjectName(*snapshot_, widget);
        if (isQtInternal(widget)) {
            reason = QString("hierarchyNameOf: the object name \"%1\" of %2 is one Qt gives its "
                             "own widgets, which no name holds as a node, and no selector leads "
                             "back to it")
                         .arg(widget->objectName(), describe(widget));
        } else if (!widget->objectName().isEmpty()) {
            reason = QString("hierarchyNameOf: the object name \"%1\" of %2 holds a \".\", "
                             "which no node of a hierarchy name can hold; set one without, "
                             "e.g. setObjectName(\"%3\")")
                         .arg(widget->objectName(), describe(widget), suggestion);
        } else if (qobject_cast<QAbstractButton*>(widget)) {
            reason = QString("hierarchyNameOf: %1 has no object name and its text holds a "
                             "\".\", which no node can hold; set an object name, e.g. "
                             "setObjectName(\"%2\")")
                         .arg(describe(widget), suggestion);
        } else {
            reason = QString("hierarchyNameOf: %1 has no object name and is not a button, so "
                             "no hierarchy name can end on it; set one, e.g. "
                             "setObjectName(\"%2\")")
                         .arg(describe(widget), suggestion);
        }
        return QString();
    }

    // The earliest chain index each key of each chain widget may be searched from (see the top
    // of this file). One pass over the root tree in breadth-first order.
    void computeHopBounds(const QVector<int>& chain, bool withFinderKeys,
                          std::vector<std::array<int, 2>>& from) {
        const int root = chain.first();
        const int end = snapshot_->entries.at(root).rootEnd;
        std::vector<int> deepestChainAbove(end - root, 0);
        std::vector<int> latest(snapshot_->keyCount(), -1);
        from.assign(chain.size(), {0, 0});
        for (int i = root; i < end; ++i) {
            const TreeSnapshot::Entry& entry = snapshot_->entries.at(i);
            const int depth = entry.depth;
            const bool onChain = depth < chain.size() && chain.at(depth) == i;
            const int chainIndex = onChain ? depth : deepestChainAbove[entry.parent - root];
            deepestChainAbove[i - root] = chainIndex;
            if (onChain) {
                for (int k = 0; k < 2; ++k) {
                    if (entry.keys[k] >= 0)
                        from[depth][k] = latest[entry.keys[k]] + 1;
                }
            }
            for (int key : entry.keys) {
                if (key >= 0)
                    latest[key] = std::max(latest[key], chainIndex);
            }
            if (withFinderKeys) {
                for (int key : entry.finderKeys)
                    latest[key] = std::max(latest[key], chainIndex);
            }
        }
    }

    QString search(QWidget* widget, int target, QString& reason) {
        QVector<int> chain;
        for (int i = target; i >= 0; i = snapshot_->entries.at(i).parent)
            chain.prepend(i);
        const int last = chain.size() - 1;
        std::vector<std::array<int, 2>> from;
        computeHopBounds(chain, widget->isVisible(), from);

        std::priority_queue<SearchState, std::vector<SearchState>, MoreExpensive> queue;
        QHash<QByteArray, SearchState> best;
        auto push = [&](SearchState&& state) {
            const bool goal = state.position == last && state.walks.empty() && !state.reserved;
            const QByteArray key = stateKey(state);
            auto known = best.constFind(key);
            if (!goal && known != best.constEnd() && !cheaper(state, known.value()))
                return;
            if (!goal)
                best[key] = state;
            queue.push(std::move(state));
        };
        for (int start = 0; start <= last; ++start) {
            const int order = snapshot_->orderPositionOf(chain.at(start));
            if (order < 0)
                continue;
            SearchState initial;
            initial.start = start;
            initial.position = -1;
            for (int p = 0; p < order; ++p)
                initial.walks.emplace_back(p, snapshot_->topOrder.at(p));
            push(std::move(initial));
        }

        int states = 0;
        int checked = 0;
        QString firstDisagreement;
        QSet<QByteArray> expanded;
        while (!queue.empty()) {
            SearchState state = queue.top();
            queue.pop();
            if (++states > kMaxSearchStates) {
                reason = QString("hierarchyNameOf: gave up on %1 after %2 search states; set a "
                                 "unique object name, e.g. setObjectName(\"%3\")")
                             .arg(describe(widget), QString::number(kMaxSearchStates),
                                  suggestedObjectName(*snapshot_, widget));
                return QString();
            }
            if (state.position == last && state.walks.empty() && !state.reserved) {
                QString disagreement;
                if (resolvesBack(state.name, widget, disagreement))
                    return state.name;
                if (firstDisagreement.isEmpty())
                    firstDisagreement = disagreement;
                if (++checked >= kMaxCandidatesChecked)
                    break;
            }
            const QByteArray key = stateKey(state);
            if (expanded.contains(key))
                continue;
            expanded.insert(key);
            expand(state, chain, from, push);
        }
        reason = unreachable(widget, chain, firstDisagreement);
        return QString();
    }

    template <class Push>
    void expand(const SearchState& state, const QVector<int>& chain,
                const std::vector<std::array<int, 2>>& from, Push& push) {
        const int here = state.position < 0 ? state.start : state.position;
        for (int j = here; j < chain.size(); ++j) {
            const TreeSnapshot::Entry& entry = snapshot_->entries.at(chain.at(j));
            for (int k = 0; k < 2; ++k) {
                const int key = entry.keys[k];
                if (key < 0 || from[j][k] > here)
                    continue;
                SearchState next;
                next.start = state.start;
                next.position = j;
                for (const auto& walk : state.walks) {
                    const int match = snapshot_->firstMatch(walk.second, key);
                    if (match >= 0)
                        next.walks.emplace_back(walk.first, match);
                }
                // A node that lands where the walk already is helps only by ending walks
                // elsewhere.
                if (j == state.position && next.walks == state.walks)
                    continue;
                const QString& node = snapshot_->keyText(key);
                next.nodes = state.nodes + 1;
                next.characters = state.characters + node.size() + (state.nodes > 0 ? 1 : 0);
                next.name = state.nodes > 0 ? state.name + kSeparator + node : node;
                next.reserved =
                    next.nodes == 1 && node == QLatin1String(Rox_NameEngine::kDirtyIndicatorName);
                push(std::move(next));
            }
        }
    }

    QString unreachable(QWidget* widget, const QVector<int>& chain, const QString& disagreement) {
        const QString suggestion = suggestedObjectName(*snapshot_, widget);
        if (!disagreement.isEmpty()) {
            return QString("hierarchyNameOf: the shortest names of %1 do not lead back to it "
                           "(%2); set a unique object name, e.g. setObjectName(\"%3\")")
                .arg(describe(widget), disagreement, suggestion);
        }
        const TreeSnapshot::Entry& entry = snapshot_->entries.at(chain.last());
        const QString node = snapshot_->keyText(entry.keys[0] >= 0 ? entry.keys[0] : entry.keys[1]);
        QWidget* instead = Vel_Toolkit::Detail::resolveNameToWidget(node, nullptr);
        return QString("hierarchyNameOf: every name made of the object names and button texts "
                       "on the way down to %1 reaches another widget first (\"%2\" gives %3); "
                       "set a unique object name, e.g. setObjectName(\"%4\")")
            .arg(describe(widget), node, instead ? describe(instead) : QString("nothing"),
                 suggestion);
    }

    TreeSnapshot stable_{false};
    std::unique_ptr<TreeSnapshot> live_; // made when a widget has no stable name
    TreeSnapshot* snapshot_;             // the one the search reads
    QHash<QWidget*, Known> names_;       // once per widget
};

// The result of an exported call, with the failure reason set beside a null name.
QString reported(const QString& name, const QString& reason) {
    if (name.isNull())
        Vel_Toolkit::Detail::setFailureReason(reason);
    else
        Vel_Toolkit::Detail::clearFailureReason();
    return name;
}

QString notOnGuiThread(const char* operation) {
    return QString("%1: must be called on the GUI thread of a QApplication").arg(operation);
}

// The name of `widget` or of the nearest widget above it that has one.
QString nearestName(Namer& namer, QWidget* widget, QString& reason) {
    QString firstReason;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QString why;
        QString name = namer.nameOf(w, why);
        if (!name.isNull()) {
            reason.clear();
            return name;
        }
        if (firstReason.isEmpty())
            firstReason = why;
    }
    reason = firstReason;
    return QString();
}

// A scroll area (a view) draws on its viewport, which a tester does not mean: the area instead.
QWidget* meantWidget(QWidget* widget) {
    auto* area = widget->parentWidget() ? qobject_cast<QAbstractScrollArea*>(widget->parentWidget())
                                        : nullptr;
    return area && area->viewport() == widget ? area : widget;
}

// A table row and the cell of its first shown column share their index: the kind tells them
// apart.
bool sameItem(const Rox_ItemNodes::Item& a, const Rox_ItemNodes::Item& b) {
    return a.kind == b.kind && a.holder == b.holder && a.tab == b.tab && a.index == b.index;
}

// The name of the item of `widget` at `point`, proven by resolving it back: by its texts, else
// by positions; null when it has none (no item there, or nothing names the widget).
QString itemNameAt(Namer& namer, QWidget* widget, const QPoint& point) {
    QWidget* holder = Rox_ItemNodes::itemHolder(widget);
    Rox_ItemNodes::Item item = Rox_ItemNodes::itemAt(holder, point);
    QWidget* named = widget;
    // An open combo box popup's entry is named below the combo box.
    if (QComboBox* combo = Rox_ItemNodes::comboOfPopup(widget)) {
        const QModelIndex index =
            combo->view()->indexAt(combo->view()->viewport()->mapFromGlobal(point));
        item = Rox_ItemNodes::Item();
        if (index.isValid()) {
            item.kind = Rox_ItemNodes::Kind::ComboEntry;
            item.holder = combo;
            item.index = index;
        }
        named = combo;
    }
    if (!item.valid())
        return QString();
    // A tab widget's bar is named through the tab widget, as its items are.
    if (auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget());
        tabs && tabs->tabBar() == widget)
        named = tabs;
    QString why;
    const QString base = namer.nameOf(named, why);
    if (base.isNull())
        return QString();
    for (const bool byPosition : {false, true}) {
        QString name =
            base + kSeparator + Rox_ItemNodes::nodesOf(item, byPosition).join(kSeparator);
        const Rox_NameEngine::Result back = Rox_NameEngine::resolve(
            Rox_NameEngine::parse(name, true), nullptr, Rox_NameEngine::finderSettings());
        if (back.kind == Rox_NameEngine::Result::Item && sameItem(back.item, item))
            return name;
    }
    return QString();
}

using Rox_ItemNodes::Item;
using Rox_ItemNodes::Kind;

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::ListItem:
        return "list item";
    case Kind::TreeItem:
        return "tree item";
    case Kind::TableRow:
        return "table row";
    case Kind::TableCell:
        return "table cell";
    case Kind::Tab:
        return "tab";
    case Kind::ComboEntry:
        return "combo entry";
    case Kind::None:
        break;
    }
    return "item";
}

constexpr char kMenuItemKind[] = "menu item";

QString describeItem(const Item& item) {
    QString text = QString("the %1 \"%2\"")
                       .arg(QLatin1String(kindName(item.kind)), Rox_ItemNodes::itemText(item));
    if (item.kind == Kind::Tab)
        return text + QString(" (tab %1)").arg(item.tab);
    text += QString(" (row %1").arg(item.index.row());
    if (item.kind == Kind::TableCell)
        text += QString(", column %1").arg(item.index.column());
    return text + QLatin1Char(')');
}

QString describeResult(const Rox_NameEngine::Result& result) {
    switch (result.kind) {
    case Rox_NameEngine::Result::Widget:
        return describe(result.widget);
    case Rox_NameEngine::Result::Action:
        return QString("the menu item \"%1\"")
            .arg(Rox_ActionMatching::textWithoutMnemonic(result.action->text()));
    case Rox_NameEngine::Result::Expander:
        return QString("an expander of %1").arg(describe(result.widget));
    case Rox_NameEngine::Result::Item:
        return describeItem(result.item);
    case Rox_NameEngine::Result::None:
        break;
    }
    return QStringLiteral("nothing");
}

// Whether a search for a missing text among these rows would have the model fetch more: a
// position, or a text test (looked for as written first), is looked for to the last row.
bool fetchesMore(QWidget* holder, const Item* parent) {
    if (parent && parent->kind == Kind::TableRow)
        return false; // its cells go by their headers
    const QAbstractItemModel* model = nullptr;
    QModelIndex below;
    if (parent) {
        model = parent->index.model();
        below = parent->index.sibling(parent->index.row(), 0);
    } else if (auto* combo = qobject_cast<QComboBox*>(holder)) {
        model = combo->model();
        below = combo->rootModelIndex();
    } else if (auto* view = qobject_cast<QAbstractItemView*>(holder)) {
        model = view->model();
        below = view->rootIndex();
    }
    return model && model->canFetchMore(below);
}

// The node that picks `action` among the actions of `owner` as menuBarSelect reads its path:
// the text as read (without a trailing ellipsis first), else an object name; null when none
// without a "." picks it.
QString actionNode(const QWidget* owner, QAction* action) {
    const QString plain = Rox_ActionMatching::textWithoutMnemonic(action->text());
    QStringList candidates = {Rox_ActionMatching::textWithoutEllipsis(plain), plain,
                              action->objectName()};
    if (action->menu())
        candidates << action->menu()->objectName();
    for (const QString& node : candidates) {
        if (usableNode(node) &&
            Rox_ActionMatching::findActionByNode(owner->actions(), node) == action)
            return node;
    }
    return QString();
}

QList<QAction*> shownActions(const QWidget* owner) {
    QList<QAction*> shown;
    for (QAction* action : owner->actions()) {
        if (action->isVisible() && !action->isSeparator())
            shown.append(action);
    }
    return shown;
}

// Lists the items of widgets, each named and checked as widgetTree says.
class ItemLister {
public:
    explicit ItemLister(Namer& namer) : namer_(namer) {}

    void list(QWidget* widget, Vel_Toolkit::Vel_WidgetTreeNode& node) {
        if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget)) {
            listMenu(widget, node);
            return;
        }
        QWidget* holder = Rox_ItemNodes::itemHolder(widget);
        // A tab widget lists its bar's tabs, a combo box its popup's entries.
        if (!holder || Rox_ItemNodes::comboOfPopup(widget))
            return;
        if (auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget());
            tabs && tabs->tabBar() == widget)
            return;
        Level top;
        QString why;
        top.name = namer_.nameOf(widget, why);
        top.reason = QString("the widget has no name (%1)").arg(why);
        top.nodes = Rox_NameEngine::parse(top.name, true).nodes.size();
        shown_ = holder->isVisible();
        int budget = Vel_Toolkit::kMaxInspectedItemsPerView;
        node.items = listLevel(holder, top, budget, node.itemsLeftOut);
    }

private:
    // The item (or holder, at the top) whose items one call lists, as named.
    struct Level {
        const Item* parent = nullptr; // null at the top
        QString name;                 // null when unnamed
        QString reason;
        int nodes = 0; // nodes of `name`
        int depth = 0; // levels of items above this one
    };

    QList<Vel_Toolkit::Vel_InspectedItem> listLevel(QWidget* holder, const Level& level,
                                                    int& budget, int& leftOut) {
        const bool cells = level.parent && level.parent->kind == Kind::TableRow;
        int more = 0;
        const QVector<Item> items = Rox_ItemNodes::childItems(
            holder, level.parent, cells ? Vel_Toolkit::kMaxInspectedCellsPerRow : budget, more);
        QVector<QString> texts;
        texts.reserve(items.size());
        // A text names only the first item that has it.
        QHash<QString, int> firstOfText;
        for (int i = 0; i < items.size(); ++i) {
            texts.append(Rox_ItemNodes::itemText(items.at(i)));
            if (!cells && !firstOfText.contains(texts.last()))
                firstOfText.insert(texts.last(), i);
        }
        const bool lazy = fetchesMore(holder, level.parent);
        QList<Vel_Toolkit::Vel_InspectedItem> listed;
        for (int i = 0; i < items.size(); ++i) {
            if (!cells && budget <= 0) {
                more += items.size() - i;
                break;
            }
            if (!cells)
                --budget;
            const Item& item = items.at(i);
            Vel_Toolkit::Vel_InspectedItem entry;
            entry.kind = QLatin1String(kindName(item.kind));
            entry.text = texts.at(i);
            if (level.name.isNull())
                entry.unnamedReason = level.reason;
            else
                entry.name = itemName(item, level, cells || firstOfText.value(entry.text) == i,
                                      lazy, entry.unnamedReason);
            if (hasChildItems(item)) {
                if (level.depth + 1 >= Vel_Toolkit::kMaxInspectedItemDepth) {
                    Rox_ItemNodes::childItems(holder, &item, 0, entry.childrenLeftOut);
                } else {
                    Level below;
                    below.parent = &item;
                    below.name = entry.name;
                    below.reason = QStringLiteral("the item above it has no name");
                    below.nodes = level.nodes + 1;
                    below.depth = level.depth + 1;
                    entry.children = listLevel(holder, below, budget, entry.childrenLeftOut);
                }
            }
            listed.append(entry);
        }
        leftOut = more;
        return listed;
    }

    // The item's name below the level's name: its text where that names it back, else its
    // position.
    QString itemName(const Item& item, const Level& level, bool firstOfText, bool lazy,
                     QString& reason) {
        const QString byText = Rox_ItemNodes::nodeOf(item, false);
        const QString byPosition = Rox_ItemNodes::nodeOf(item, true);
        const bool textTest = byText.startsWith(QLatin1Char('{'));
        QStringList tried;
        QStringList nodes;
        if (byText != byPosition) {
            if (!firstOfText && !textTest)
                tried << QString("its text names an earlier item");
            else if (lazy && textTest)
                tried
                    << QString("the text test %1 would have the model fetch more rows").arg(byText);
            else
                nodes << byText;
        }
        if (lazy)
            tried << QString("the model fetches more rows when asked, and a search for the "
                             "position %1 would have it fetch")
                         .arg(byPosition);
        else
            nodes << byPosition;
        QString unplaced;
        if (shown_ && !laidOut(item, unplaced)) {
            reason = QString("no name leads back to %1 at a point on the screen: %2")
                         .arg(describeItem(item), unplaced);
            return QString();
        }
        for (const QString& node : nodes) {
            QString name = level.name + kSeparator + node;
            QString disagreement;
            if (leadsBack(name, node, item, level, disagreement))
                return name;
            tried << disagreement;
        }
        reason = QString("no name leads back to %1: %2").arg(describeItem(item), tried.join("; "));
        return QString();
    }

    // Whether an item has items below it that the inspector lists: a table row its cells, a tree
    // item children as its model says below its own index, as the view asks before it shows an
    // expander. A flat model whose rowCount ignores its parent still answers hasChildren with
    // false below a row (QAbstractTableModel, QAbstractListModel), so its rows get no copies of
    // themselves as children.
    static bool hasChildItems(const Item& item) {
        if (!item.valid() || !Rox_ItemNodes::hasChildren(item.kind))
            return false;
        if (item.kind != Kind::TreeItem)
            return true;
        const QAbstractItemModel* model = item.index.model();
        return model && model->hasChildren(item.index.sibling(item.index.row(), 0));
    }

    // Whether a shown view has a place for the item: it is laid out there (scrolled out counts,
    // a scroll brings it), or waits below a collapsed node that the pointer operations open.
    static bool laidOut(const Item& item, QString& why) {
        auto* view = qobject_cast<QAbstractItemView*>(item.holder);
        if (!view || !Rox_ItemNodes::isShown(item))
            return true;
        if (!view->visualRect(item.index).isEmpty())
            return true;
        why = QString("the view %1 shows it nowhere").arg(describe(view));
        return false;
    }

    bool leadsBack(const QString& name, const QString& node, const Item& item, const Level& level,
                   QString& disagreement) {
        const Rox_NameEngine::ParsedName parsed = Rox_NameEngine::parse(name, true);
        if (level.parent) {
            // The walk reaches the checked item above as its own name does, then reads this one
            // node among its children. No earlier window can take the longer name over: there
            // the parent's nodes matched nothing, or (the finder's menu items) ended on an item
            // without a place, whose submenu is then closed, and the finder reads shown menus
            // only.
            Rox_ItemNodes::NodeTest test;
            if (parsed.holdsEmptyNode() || parsed.nodes.size() != level.nodes + 1 ||
                parsed.nodes.last().form != Rox_NameEngine::Node::Plain ||
                parsed.nodes.last().text != node || !Rox_ItemNodes::readNode(node, test)) {
                disagreement = QString("\"%1\" does not read as one more node").arg(name);
                return false;
            }
            const Item found = Rox_ItemNodes::findChild(*level.parent, test);
            if (sameItem(found, item))
                return true;
            disagreement = QString("\"%1\" gives %2")
                               .arg(name, found.valid() ? describeItem(found) : QString("nothing"));
            return false;
        }
        // Both look-ups that take item names: the waits', item texts' and properties' reading
        // of every widget, and for an item on the screen the pointer operations' finder.
        Rox_NameEngine::Settings everyWidget = Rox_NameEngine::resolverSettings();
        everyWidget.items = true;
        for (const Rox_NameEngine::Settings& settings :
             {everyWidget, Rox_NameEngine::finderSettings()}) {
            if (settings.visibility == Rox_NameEngine::Visibility::ShownOnly && !shown_)
                continue;
            const Rox_NameEngine::Result back = Rox_NameEngine::resolve(parsed, nullptr, settings);
            if (back.kind != Rox_NameEngine::Result::Item || !sameItem(back.item, item)) {
                disagreement = QString("\"%1\" gives %2").arg(name, describeResult(back));
                return false;
            }
        }
        return true;
    }

    // ---- Menus -------------------------------------------------------------------------------

    // Where a menu's paths start: the menu bar it opens from (its path there), else itself.
    struct MenuStart {
        QWidget* start = nullptr; // the menu bar or menu whose actions the paths begin with
        QString prefix;           // the path of the menu below `start` ("" for start itself)
        QString reason;           // why, when prefix is null
        bool context = false;     // `start` is a context menu: paths are contextMenuSelect's
    };

    void listMenu(QWidget* owner, Vel_Toolkit::Vel_WidgetTreeNode& node) {
        MenuStart start;
        start.start = owner;
        start.prefix = QStringLiteral("");
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            const auto known = menuStarts().constFind(menu);
            if (known == menuStarts().constEnd()) {
                listContextMenu(menu, node);
                return;
            }
            start = known.value();
        }
        QString why;
        node.menuBarName = menuBarNameOf(start.start, why);
        if (node.menuBarName.isNull()) {
            start.prefix = QString();
            start.reason = QString("menuBarSelect has no name to start from (%1)").arg(why);
        }
        int budget = Vel_Toolkit::kMaxInspectedItemsPerView;
        QSet<const QWidget*> open{owner};
        node.items = listActions(owner, start, budget, node.itemsLeftOut, open);
    }

    QList<Vel_Toolkit::Vel_InspectedItem> listActions(QWidget* owner, const MenuStart& at,
                                                      int& budget, int& leftOut,
                                                      QSet<const QWidget*>& open) {
        QList<Vel_Toolkit::Vel_InspectedItem> listed;
        const QList<QAction*> actions = shownActions(owner);
        leftOut = 0;
        for (int i = 0; i < actions.size(); ++i) {
            if (budget <= 0) {
                leftOut = actions.size() - i;
                break;
            }
            --budget;
            QAction* action = actions.at(i);
            Vel_Toolkit::Vel_InspectedItem entry;
            entry.kind = QLatin1String(kMenuItemKind);
            entry.text = Rox_ActionMatching::textWithoutMnemonic(action->text());
            const QString node = actionNode(owner, action);
            if (at.prefix.isNull()) {
                entry.unnamedReason = at.reason;
            } else if (node.isNull()) {
                entry.unnamedReason = QString("no text or object name without a \".\" picks "
                                              "the menu item \"%1\" among its menu's items")
                                          .arg(entry.text);
            } else if (at.context) {
                // contextMenuSelect reads the last node among the opened menu's actions, as
                // actionNode has just checked, after a name that leads to that menu.
                entry.name = at.prefix.isEmpty() ? node : at.prefix + kSeparator + node;
            } else {
                const QString path = at.prefix.isEmpty() ? node : at.prefix + kSeparator + node;
                if (Rox_ActionMatching::findActionByPath(at.start->actions(), path) == action)
                    entry.name = path;
                else
                    entry.unnamedReason =
                        QString("the menu path \"%1\" picks another menu item").arg(path);
            }
            if (QMenu* sub = action->menu()) {
                if (open.contains(sub) || open.size() >= kMaxInspectedMenuDepth) {
                    entry.childrenLeftOut = shownActions(sub).size();
                } else {
                    MenuStart below = at;
                    below.prefix = entry.name;
                    below.reason = QStringLiteral("the menu item above it has no path");
                    if (at.context) {
                        below.prefix = QString();
                        below.reason = subMenuReason(entry.text);
                    }
                    open.insert(sub);
                    entry.children = listActions(sub, below, budget, entry.childrenLeftOut, open);
                    open.remove(sub);
                }
            }
            listed.append(entry);
        }
        return listed;
    }

    static QString subMenuReason(const QString& title) {
        return QString("contextMenuSelect chooses only in the menu its right click opens: choose "
                       "\"%1\" there, then click the item in the menu that opens")
            .arg(title);
    }

    // A menu that no menu bar opens: a context menu, whose items contextMenuSelect chooses after
    // a right click on the widget that opens it; or a sub-menu of one, whose items it cannot.
    void listContextMenu(QMenu* menu, Vel_Toolkit::Vel_WidgetTreeNode& node) {
        node.contextMenu = true;
        MenuStart start;
        start.start = menu;
        start.context = true;
        if (QAction* title = openingAction(menu)) {
            start.reason = subMenuReason(Rox_ActionMatching::textWithoutMnemonic(title->text()));
            node.contextMenuReason = start.reason;
        } else {
            start.prefix = contextMenuPrefix(menu);
            node.contextMenuTarget = contextMenuTargetOf(menu, node.contextMenuReason);
        }
        int budget = Vel_Toolkit::kMaxInspectedItemsPerView;
        QSet<const QWidget*> open{menu};
        node.items = listActions(menu, start, budget, node.itemsLeftOut, open);
    }

    // The item of another menu that opens `menu` as its sub-menu; null for none.
    static QAction* openingAction(const QMenu* menu) {
        for (QWidget* top : resolutionOrder()) {
            auto* other = qobject_cast<QMenu*>(top);
            if (!other || other == menu)
                continue;
            for (QAction* action : other->actions()) {
                if (action->menu() == menu)
                    return action;
            }
        }
        return nullptr;
    }

    // The name written before a context menu's items: its own when an object name of it leads
    // back to it from where contextMenuSelect reads it (the menu, then the widgets above it);
    // else none, and the items go alone, as contextMenuSelect also takes them.
    QString contextMenuPrefix(QMenu* menu) {
        if (!usableNode(menu->objectName()) || isQtInternal(menu))
            return QStringLiteral("");
        QString why;
        QString name = namer_.nameOf(menu, why);
        if (name.isNull() || namer_.isLive(menu))
            return QStringLiteral("");
        const Rox_NameEngine::ParsedName parsed = Rox_NameEngine::parse(name, false);
        for (QWidget* start = menu; start; start = start->parentWidget()) {
            const Rox_NameEngine::Result found =
                Rox_NameEngine::resolve(parsed, start, Rox_NameEngine::resolverSettings());
            if (found.kind == Rox_NameEngine::Result::Widget && found.widget == menu)
                return name;
        }
        return QStringLiteral("");
    }

    // Whether a right click on `widget` asks its program for a menu of its own.
    static bool asksForMenu(const QWidget* widget) {
        return widget->contextMenuPolicy() == Qt::CustomContextMenu && !isQtInternal(widget) &&
               !qobject_cast<const QMenu*>(widget);
    }

    // The name of the widget whose right click opens `menu`: its parent (a view for its
    // viewport) when that asks for a context menu or is no window (a widget that builds its
    // menu in its contextMenuEvent); else the one shown widget below it that asks for one. Null
    // with the reason when there is none or several, or when that widget has no name.
    QString contextMenuTargetOf(QMenu* menu, QString& reason) {
        QWidget* parent = menu->parentWidget();
        if (!parent) {
            reason = QStringLiteral("the menu has no parent widget, so the inspector cannot tell "
                                    "which widget opens it");
            return QString();
        }
        parent = meantWidget(parent);
        QWidget* opener = nullptr;
        if (asksForMenu(parent)) {
            opener = parent;
        } else {
            QList<QWidget*> asking;
            for (QWidget* widget : parent->findChildren<QWidget*>()) {
                if (widget->window() == parent->window() && widget->isVisible() &&
                    asksForMenu(widget))
                    asking << widget;
            }
            if (asking.size() == 1) {
                opener = asking.first();
            } else if (asking.isEmpty() && !parent->isWindow()) {
                opener = parent;
            } else if (asking.isEmpty()) {
                reason = QString("no shown widget of %1, the menu's parent, asks for a context "
                                 "menu of its own (contextMenuPolicy Qt::CustomContextMenu), so "
                                 "the inspector cannot tell which one opens it")
                             .arg(describe(parent));
                return QString();
            } else {
                reason = QString("%1 shown widgets of %2, the menu's parent, ask for context "
                                 "menus of their own (%3 first), so the inspector cannot tell "
                                 "which one opens it")
                             .arg(asking.size())
                             .arg(describe(parent), describe(asking.first()));
                return QString();
            }
        }
        if (!opener->isVisible()) {
            reason = QString("%1, which opens it, is hidden").arg(describe(opener));
            return QString();
        }
        QString why;
        QString name = namer_.nameOf(opener, why);
        if (name.isNull())
            reason = QString("%1, which opens it, has no name (%2)").arg(describe(opener), why);
        return name;
    }

    // The name menuBarSelect takes for `owner`: its own, else that of the main window whose
    // menu bar it is.
    QString menuBarNameOf(QWidget* owner, QString& reason) {
        QString name = namer_.nameOf(owner, reason);
        if (!name.isNull())
            return name;
        auto* window = qobject_cast<QMainWindow*>(owner->parentWidget());
        if (window && Vel_Toolkit::Detail::menuBarOf(window) == owner) {
            QString why;
            name = namer_.nameOf(window, why);
            if (!name.isNull())
                reason.clear();
        }
        return name;
    }

    // Every menu that a menu bar opens, with its path from that bar's titles; the first bar
    // (in window order) that opens a menu keeps it.
    const QHash<const QMenu*, MenuStart>& menuStarts() {
        if (menuStartsKnown_)
            return menuStarts_;
        menuStartsKnown_ = true;
        for (QWidget* top : resolutionOrder()) {
            QList<QMenuBar*> bars = top->findChildren<QMenuBar*>();
            if (auto* bar = qobject_cast<QMenuBar*>(top))
                bars.prepend(bar);
            for (QMenuBar* bar : bars) {
                MenuStart start;
                start.start = bar;
                start.prefix = QStringLiteral("");
                addMenuStarts(bar, start, 0);
            }
        }
        return menuStarts_;
    }

    void addMenuStarts(QWidget* owner, const MenuStart& at, int depth) {
        if (depth >= kMaxInspectedMenuDepth)
            return;
        for (QAction* action : shownActions(owner)) {
            QMenu* sub = action->menu();
            if (!sub || menuStarts_.contains(sub))
                continue;
            MenuStart below = at;
            const QString node = actionNode(owner, action);
            if (at.prefix.isNull()) {
                // The reason above it stands.
            } else if (node.isNull()) {
                below.prefix = QString();
                below.reason = QString("no text or object name without a \".\" picks the menu "
                                       "item \"%1\" that opens it")
                                   .arg(Rox_ActionMatching::textWithoutMnemonic(action->text()));
            } else {
                below.prefix = at.prefix.isEmpty() ? node : at.prefix + kSeparator + node;
            }
            menuStarts_.insert(sub, below);
            addMenuStarts(sub, below, depth + 1);
        }
    }

    Namer& namer_;
    bool shown_ = false; // whether the holder being listed is on the screen
    bool menuStartsKnown_ = false;
    QHash<const QMenu*, MenuStart> menuStarts_;
};

Vel_Toolkit::Vel_WidgetTreeNode describeNode(Namer& namer, ItemLister& items, QWidget* widget,
                                             int depth) {
    Vel_Toolkit::Vel_WidgetTreeNode node;
    node.className = QString::fromLatin1(widget->metaObject()->className());
    node.objectName = widget->objectName();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        node.isButton = true;
        node.buttonText = button->text();
    }
    node.screenGeometry = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    node.visible = widget->isVisible();
    node.enabled = widget->isEnabled();
    node.hasFocus = widget->hasFocus();
    node.hierarchyName = namer.nameOf(widget, node.unnamedReason);
    items.list(widget, node);
    for (QObject* child : widget->children()) {
        if (!child->isWidgetType())
            continue;
        auto* childWidget = static_cast<QWidget*>(child);
        if (childWidget->isWindow())
            continue;
        if (depth + 1 >= Vel_Toolkit::kMaxInspectedWidgetDepth)
            ++node.childrenLeftOut;
        else
            node.children.append(describeNode(namer, items, childWidget, depth + 1));
    }
    return node;
}

QVariant nullable(const QString& text) {
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariantMap itemData(const Vel_Toolkit::Vel_InspectedItem& item) {
    QVariantList children;
    for (const auto& child : item.children)
        children.append(itemData(child));
    QVariantMap data;
    data.insert("kind", item.kind);
    data.insert("text", item.text);
    data.insert("name", nullable(item.name));
    data.insert("reason", item.unnamedReason);
    data.insert("children", children);
    data.insert("itemsLeftOut", item.childrenLeftOut);
    return data;
}

QVariantMap nodeData(const Vel_Toolkit::Vel_WidgetTreeNode& node) {
    QVariantMap geometry;
    geometry.insert("x", node.screenGeometry.x());
    geometry.insert("y", node.screenGeometry.y());
    geometry.insert("width", node.screenGeometry.width());
    geometry.insert("height", node.screenGeometry.height());
    QVariantList children;
    for (const auto& child : node.children)
        children.append(nodeData(child));
    QVariantList items;
    for (const auto& item : node.items)
        items.append(itemData(item));
    QVariantMap data;
    data.insert("class", node.className);
    data.insert("objectName", node.objectName);
    data.insert("buttonText", node.isButton ? QVariant(node.buttonText) : QVariant());
    data.insert("geometry", geometry);
    data.insert("visible", node.visible);
    data.insert("enabled", node.enabled);
    data.insert("focus", node.hasFocus);
    data.insert("name", nullable(node.hierarchyName));
    data.insert("reason", node.unnamedReason);
    data.insert("children", children);
    data.insert("childrenLeftOut", node.childrenLeftOut);
    data.insert("items", items);
    data.insert("itemsLeftOut", node.itemsLeftOut);
    data.insert("menuBar", nullable(node.menuBarName));
    data.insert("contextMenu", node.contextMenu);
    data.insert("contextMenuTarget", nullable(node.contextMenuTarget));
    data.insert("contextMenuReason", node.contextMenuReason);
    return data;
}

// Catches the next spontaneous mouse press on a widget of this application, and swallows it,
// its double-click and its release, so that the widget never sees the click.
class PressCatcher : public QObject {
public:
    explicit PressCatcher(std::function<void()> onPress) : onPress_(std::move(onPress)) {
        qApp->installEventFilter(this);
    }

    QWidget* pressed() const { return pressed_; }
    bool caught() const { return caught_; }

    // After the press, stay until its release has been swallowed, but not for ever.
    void finish() {
        onPress_ = nullptr;
        finished_ = true;
        if (!caught_ || released_) {
            deleteLater();
            return;
        }
        QTimer::singleShot(kPickReleaseBoundMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!object->isWidgetType() || !event->spontaneous() || (finished_ && !caught_))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (caught_)
                return !released_;
            caught_ = true;
            pressed_ = static_cast<QWidget*>(object);
            button_ = static_cast<QMouseEvent*>(event)->button();
            if (onPress_)
                onPress_();
            return true;
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            return caught_ && !released_;
        case QEvent::MouseButtonRelease:
            if (!caught_ || released_)
                return false;
            if (static_cast<QMouseEvent*>(event)->button() == button_) {
                released_ = true;
                if (!onPress_)
                    deleteLater();
            }
            return true;
        default:
            return false;
        }
    }

private:
    std::function<void()> onPress_;
    QPointer<QWidget> pressed_;
    Qt::MouseButton button_ = Qt::NoButton;
    bool caught_ = false;
    bool released_ = false;
    bool finished_ = false;
};

} // namespace

namespace Vel_Toolkit {

QString hierarchyNameOf(QWidget* widget, QString& reason) {
    if (!widget) {
        reason = QStringLiteral("hierarchyNameOf: no widget was given");
        return reported(QString(), reason);
    }
    if (!onGuiThread()) {
        reason = notOnGuiThread("hierarchyNameOf");
        return reported(QString(), reason);
    }
    Namer namer;
    return reported(namer.nameOf(widget, reason), reason);
}

QString hierarchyNameOf(QWidget* widget) {
    QString reason;
    return hierarchyNameOf(widget, reason);
}

QList<Vel_WidgetTreeNode> widgetTree() {
    QList<Vel_WidgetTreeNode> tree;
    if (!onGuiThread()) {
        Detail::setFailureReason(notOnGuiThread("widgetTree"));
        return tree;
    }
    Namer namer;
    ItemLister items(namer);
    for (QWidget* top : resolutionOrder())
        tree.append(describeNode(namer, items, top, 0));
    Detail::clearFailureReason();
    return tree;
}

QVariantList widgetTreeData() {
    QVariantList data;
    for (const auto& node : widgetTree())
        data.append(nodeData(node));
    return data;
}

QString nameAt(int x, int y, QString& reason) {
    if (!onGuiThread()) {
        reason = notOnGuiThread("nameAt");
        return reported(QString(), reason);
    }
    QWidget* widget = QApplication::widgetAt(QPoint(x, y));
    if (!widget) {
        reason = QString("nameAt: no window of this application is at (%1, %2)").arg(x).arg(y);
        return reported(QString(), reason);
    }
    widget = meantWidget(widget);
    Namer namer;
    const QString item = itemNameAt(namer, widget, QPoint(x, y));
    if (!item.isNull()) {
        reason.clear();
        return reported(item, reason);
    }
    return reported(nearestName(namer, widget, reason), reason);
}

QString nameAt(int x, int y) {
    QString reason;
    return nameAt(x, y, reason);
}

QString pickWidget(int timeoutMs, QString& reason) {
    if (!onGuiThread()) {
        reason = notOnGuiThread("pickWidget");
        return reported(QString(), reason);
    }
    if (timeoutMs < 0 || timeoutMs > kMaxPickTimeoutMs) {
        reason = QString("pickWidget: the bound %1 ms is outside 0..%2 ms")
                     .arg(timeoutMs)
                     .arg(kMaxPickTimeoutMs);
        return reported(QString(), reason);
    }
    TaskScheduler* scheduler = TaskScheduler::instance();
    TaskSchedulerTask* task = scheduler->currentTask();
    QEventLoop loop;
    bool timedOut = false;
    auto wake = [&] {
        if (task)
            task->setReady(true);
        else
            loop.quit();
    };
    auto* catcher = new PressCatcher(wake);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        timedOut = true;
        wake();
    });
    timer.start(timeoutMs);
    qCDebug(velToolkitLog) << "pickWidget: waiting up to" << timeoutMs << "ms for a click";
    if (task) {
        while (!catcher->caught() && !timedOut) {
            task->setReady(false);
            scheduler->yieldToScheduler();
        }
        task->setReady(true);
    } else if (!catcher->caught()) {
        loop.exec();
    }
    timer.stop();
    QPointer<QWidget> pressed = catcher->pressed();
    const bool caught = catcher->caught();
    catcher->finish();
    if (!caught) {
        reason = QString("pickWidget: no mouse button was pressed in this application within "
                         "%1 ms")
                     .arg(timeoutMs);
        return reported(QString(), reason);
    }
    if (!pressed) {
        reason = QStringLiteral("pickWidget: the widget pressed went away");
        return reported(QString(), reason);
    }
    Namer namer;
    return reported(nearestName(namer, pressed, reason), reason);
}

QString pickWidget(int timeoutMs) {
    QString reason;
    return pickWidget(timeoutMs, reason);
}

} // namespace Vel_Toolkit
