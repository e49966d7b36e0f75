#include "Rox_NameEngine.h"

#include "Rox_ActionMatching.h"
#include "Rox_ButtonClickPoint.h"
#include "Rox_TreeWidget.h"
#include "Rox_TreeWidgetItem.h"
#include "Rox_WindowOrder.h"

#include <QAbstractButton>
#include <QAction>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QSet>
#include <QVariant>

#include <vector>

namespace {

const QLatin1Char kSeparator('.');
const QLatin1Char kQuote('\'');
const QLatin1Char kEscape('\\');
const QLatin1Char kMnemonic('&');
const QLatin1String kExpanderPrefix("nodeExpander(");
const QLatin1String kTitlePlaceholder("[*]");
const QByteArray kLabelProperty("label");
const QByteArray kWindowTitleProperty("windowTitle");

using Rox_NameEngine::Node;
using Rox_NameEngine::Result;
using Rox_NameEngine::Selector;
using Rox_NameEngine::Settings;
using Rox_NameEngine::Visibility;

bool isQuoted(QStringView node) {
    return node.size() >= 2 && node.front() == kQuote && node.back() == kQuote;
}

const QLatin1Char kBraceOpen('{');
const QLatin1Char kBraceClose('}');
const QLatin1Char kIndexOpen('[');
const QLatin1Char kEquals('=');

// Where the node that begins at `begin` ends: at the next "." that is not inside a quoted value
// of its braces ({text='v1.2'} is one node; a bare value still ends at a "."). A quoted button
// node is never read so: its text ends at the first ".", as it always has. A quoted value that
// is not closed leaves the node ending at its first "." too, so such a name splits as every name
// did before; no later value can open a quote then (the one not closed would have ended at it),
// which keeps the parse linear.
int nodeEnd(const QString& name, int begin) {
    int firstStop = name.indexOf(kSeparator, begin);
    if (firstStop < 0)
        firstStop = name.size();
    if (begin < name.size() && name.at(begin) == kQuote)
        return firstStop;
    bool braces = false;
    bool quoted = false;
    for (int i = begin; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (quoted) {
            if (c == kEscape)
                ++i;
            else if (c == kQuote)
                quoted = false;
            continue;
        }
        if (c == kSeparator)
            return i;
        if (!braces)
            braces = c == kBraceOpen;
        else if (c == kBraceClose)
            braces = false;
        else if (c == kQuote && name.at(i - 1) == kEquals)
            quoted = true;
    }
    return quoted ? firstStop : name.size();
}

// ---- Selectors -------------------------------------------------------------------------------

bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentifierPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

class SelectorReader {
public:
    // `origin`: where the text begins in its name, so that a reason says where in the name.
    // `beforeStop`: a "." followed the text in its name (a bare value cannot hold one).
    SelectorReader(const QString& text, Selector& selector, int origin, bool beforeStop)
        : text_(text), selector_(selector), origin_(origin), beforeStop_(beforeStop) {}

    bool read(QString& whyNot) {
        selector_ = Selector();
        if (!readClass(whyNot))
            return false;
        const bool braces = peek(QLatin1Char('{'));
        if (braces && !readBraces(whyNot))
            return false;
        const bool index = peek(QLatin1Char('['));
        if (index && !readIndex(whyNot))
            return false;
        if (!braces && !index)
            return fail(whyNot, QStringLiteral("a selector needs {...} or [n] at ") + where());
        if (at_ != text_.size())
            return fail(whyNot, QStringLiteral("unexpected text after the selector at ") + where());
        return true;
    }

private:
    bool peek(QChar c) const { return at_ < text_.size() && text_.at(at_) == c; }

    // A position of the text as a position of its name.
    QString where(int at) const { return QString::number(origin_ + at); }
    QString where() const { return where(at_); }

    QString bracesNotClosed() const {
        QString why = QStringLiteral("the braces opened at ") + where(braces_) +
                      QStringLiteral(" are not closed");
        if (beforeStop_)
            why +=
                QStringLiteral(" before the \".\" at ") + where(text_.size()) +
                QStringLiteral(": a full stop is part of a value only in quotes ({text='v1.2'})");
        return why;
    }

    static bool fail(QString& whyNot, const QString& why) {
        whyNot = why;
        return false;
    }

    bool readIdentifier(QString& out) {
        const int begin = at_;
        if (at_ >= text_.size() || !isIdentifierStart(text_.at(at_)))
            return false;
        while (at_ < text_.size() && isIdentifierPart(text_.at(at_)))
            ++at_;
        out = text_.mid(begin, at_ - begin);
        return true;
    }

    // Class, or namespace::Class.
    bool readClass(QString& whyNot) {
        if (at_ >= text_.size() || !isIdentifierStart(text_.at(at_)))
            return true; // no class: any widget
        QString name;
        QString part;
        while (readIdentifier(part)) {
            name += part;
            if (!text_.mid(at_).startsWith(QLatin1String("::")))
                break;
            at_ += 2;
            name += QLatin1String("::");
            if (at_ >= text_.size() || !isIdentifierStart(text_.at(at_)))
                return fail(whyNot, QStringLiteral("a class name ends with \"::\" at ") + where());
        }
        selector_.className = name.toLatin1();
        return true;
    }

    // A value: bare up to "," or "}", or in single quotes; \' and \\ are escapes in both.
    bool readValue(QString& value, QString& whyNot) {
        const bool quoted = peek(kQuote);
        const int opened = at_;
        if (quoted)
            ++at_;
        while (at_ < text_.size()) {
            const QChar c = text_.at(at_);
            if (quoted && c == kQuote) {
                ++at_;
                return true;
            }
            if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char('}')))
                return true;
            if (!quoted && c == kQuote)
                return fail(whyNot, QStringLiteral("a quote inside a bare value at ") + where() +
                                        QStringLiteral("; write \\'"));
            if (c == kEscape) {
                if (at_ + 1 >= text_.size() ||
                    (text_.at(at_ + 1) != kQuote && text_.at(at_ + 1) != kEscape))
                    return fail(whyNot, QStringLiteral("\\ escapes only ' and \\ (at ") + where() +
                                            QStringLiteral(")"));
                ++at_;
            }
            value.append(text_.at(at_));
            ++at_;
        }
        return fail(whyNot, quoted
                                ? QStringLiteral("a quoted value is not closed (its quote is at ") +
                                      where(opened) + QStringLiteral(")")
                                : bracesNotClosed());
    }

    bool readBraces(QString& whyNot) {
        braces_ = at_;
        ++at_; // {
        for (;;) {
            Rox_NameEngine::PropertyTest test;
            QString property;
            if (!readIdentifier(property))
                return fail(whyNot, QStringLiteral("a property name is expected at ") + where());
            test.property = property.toLatin1();
            if (text_.mid(at_).startsWith(QLatin1String("~="))) {
                test.contains = true;
                at_ += 2;
            } else if (peek(QLatin1Char('='))) {
                ++at_;
            } else {
                return fail(whyNot, QStringLiteral("\"=\" or \"~=\" is expected after ") +
                                        property + QStringLiteral(" at ") + where());
            }
            if (!readValue(test.value, whyNot))
                return false;
            selector_.tests.append(test);
            if (peek(QLatin1Char(','))) {
                ++at_;
                continue;
            }
            if (peek(QLatin1Char('}'))) {
                ++at_;
                return true;
            }
            return fail(whyNot, at_ < text_.size()
                                    ? QStringLiteral("\",\" or \"}\" is expected at ") + where()
                                    : bracesNotClosed());
        }
    }

    bool readIndex(QString& whyNot) {
        ++at_; // [
        const int begin = at_;
        qint64 index = 0;
        while (at_ < text_.size() && text_.at(at_).isDigit() && text_.at(at_).unicode() < 128) {
            index = index * 10 + (text_.at(at_).unicode() - '0');
            if (index > Rox_NameEngine::kMaxSelectorIndex)
                return fail(whyNot, QStringLiteral("the index is larger than ") +
                                        QString::number(Rox_NameEngine::kMaxSelectorIndex));
            ++at_;
        }
        if (at_ == begin || !peek(QLatin1Char(']')))
            return fail(whyNot, QStringLiteral("[n] takes a whole number from 0"));
        ++at_;
        selector_.index = static_cast<int>(index);
        return true;
    }

    const QString& text_;
    Selector& selector_;
    const int origin_;
    const bool beforeStop_;
    int at_ = 0;
    int braces_ = 0; // where the braces open
};

// ---- Properties ------------------------------------------------------------------------------

QWidget* formLabel(const QLayout* layout, const QWidget* field) {
    if (!layout)
        return nullptr;
    if (auto* form = qobject_cast<const QFormLayout*>(layout)) {
        if (QWidget* label = form->labelForField(const_cast<QWidget*>(field)))
            return label;
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget* label = formLabel(layout->itemAt(i)->layout(), field))
            return label;
    }
    return nullptr;
}

QString readableLabel(const QString& text) {
    QString plain = Rox_ActionMatching::textWithoutMnemonic(text);
    if (plain.endsWith(QLatin1Char(':')))
        plain.chop(1);
    return plain;
}

// The buddy labels of each window looked at, found once: a selector compares the label of every
// widget it passes, and looking through the window's labels for each would be quadratic.
class BuddyLabels {
public:
    const QLabel* of(const QWidget* widget) {
        const QWidget* window = widget->window();
        if (!windows_.contains(window)) {
            windows_.insert(window);
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                if (label->buddy() && !labels_.contains(label->buddy()))
                    labels_.insert(label->buddy(), label);
            }
        }
        return labels_.value(widget);
    }

private:
    QSet<const QWidget*> windows_;
    QHash<const QWidget*, const QLabel*> labels_;
};

QString labelText(const QWidget* widget, BuddyLabels& labels) {
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return QString(QLatin1String(""));
    if (const QLabel* buddy = labels.of(widget))
        return readableLabel(buddy->text());
    if (auto* label = qobject_cast<QLabel*>(formLabel(parent->layout(), widget)))
        return readableLabel(label->text());
    return QString(QLatin1String(""));
}

QString propertyTextWith(const QWidget* widget, const QByteArray& property, BuddyLabels& labels) {
    if (property == kLabelProperty)
        return labelText(widget, labels);
    if (property == kWindowTitleProperty)
        return Rox_NameEngine::shownWindowTitle(widget->windowTitle());
    const QVariant value = widget->property(property.constData());
    if (!value.isValid())
        return QString();
    QString text = value.toString();
    if (text.isNull())
        text = QString(QLatin1String(""));
    return text;
}

// ---- Matching --------------------------------------------------------------------------------

// A node as the walk reads it, with the matchers that apply to it.
struct Match {
    Result::Kind kind = Result::None;
    QWidget* widget = nullptr;
    QAction* action = nullptr;
    Rox_ItemNodes::Item item;
    QPoint point;
    bool hasPoint = false;
};

struct Context;
using Matcher = bool (*)(Context&, QObject*, Match&);

struct WalkNode {
    const Node* node = nullptr;
    Selector selector;
    std::vector<Matcher> matchers;
    // The item reading: the node as an item of the widget or item before, when it can be one.
    bool readsItems = false;
    Rox_ItemNodes::NodeTest itemTest;
    bool selectorValid = false; // a selector candidate that reads as one
};

// The selector reading of the first node, found during the name reading's search of the same
// window from the same start: the selector reading then does not search that window again.
struct FirstSelector {
    enum Known { Unknown, None, Found };
    Known known = Unknown;
    Match match;
};

struct Context {
    const Settings& settings;
    const WalkNode* node = nullptr;
    int selectorSeen = 0; // visible widgets the selector matched so far in this node's search
    const WalkNode* firstSelectorNode = nullptr; // the first node read as a selector, if it is one
    bool recordFirst = false;                    // the name reading: record firstSelector
    bool useFirst = false;                       // the selector reading: use it
    std::vector<FirstSelector> firstSelector;    // one per window tried
    size_t window = 0;
    // Whether a class inherits the selector's, per meta-object: a tree has few classes, and
    // QObject::inherits compares class names all the way up.
    std::vector<std::pair<const QMetaObject*, bool>> inheritsKnown;
    BuddyLabels labels;
    const QByteArray* inheritsOf = nullptr;
    QString itemWhyNot; // why the item the node being read names is no target, if it names one

    bool inherits(const QObject* object, const QByteArray& className) {
        if (inheritsOf != &className) {
            inheritsKnown.clear();
            inheritsOf = &className;
        }
        const QMetaObject* meta = object->metaObject();
        for (const auto& known : inheritsKnown)
            if (known.first == meta)
                return known.second;
        const bool answer = object->inherits(className.constData());
        inheritsKnown.emplace_back(meta, answer);
        return answer;
    }
    // The breadth-first queue, kept per thread from one resolution to the next: growing it anew
    // for each of a large tree's searches cost more than the search itself.
    std::vector<QObject*>& queue;
    explicit Context(const Settings& s) : settings(s), queue(sharedQueue()) {}

    static std::vector<QObject*>& sharedQueue() {
        thread_local std::vector<QObject*> kept;
        return kept;
    }
};

bool matchObjectName(Context& context, QObject* object, Match& match) {
    if (!object->isWidgetType() || object->objectName() != context.node->node->text)
        return false;
    match.kind = Result::Widget;
    match.widget = static_cast<QWidget*>(object);
    return true;
}

bool matchButtonText(Context& context, QObject* object, Match& match) {
    if (!Rox_NameEngine::matchesButtonNode(object, context.node->node->text))
        return false;
    match.kind = Result::Widget;
    match.widget = static_cast<QWidget*>(object);
    return true;
}

QRect actionGeometry(QWidget* owner, QAction* action) {
    if (auto* bar = qobject_cast<QMenuBar*>(owner))
        return bar->actionGeometry(action);
    if (auto* menu = qobject_cast<QMenu*>(owner))
        return menu->actionGeometry(action);
    return QRect();
}

bool matchMenuAction(Context& context, QObject* object, Match& match) {
    if (!qobject_cast<QMenuBar*>(object) && !qobject_cast<QMenu*>(object))
        return false;
    auto* owner = static_cast<QWidget*>(object);
    for (QAction* action : owner->actions()) {
        if (action->isVisible() &&
            Rox_ActionMatching::actionMatchesNode(action, context.node->node->text)) {
            match.kind = Result::Action;
            match.widget = owner;
            match.action = action;
            const QRect geometry = actionGeometry(owner, action);
            match.hasPoint = !geometry.isEmpty();
            if (match.hasPoint)
                match.point = owner->mapToGlobal(geometry.center());
            return true;
        }
    }
    return false;
}

bool hasExpander(const QTreeWidget* tree, const QTreeWidgetItem* item) {
    if (!item->parent() && !tree->rootIsDecorated())
        return false;
    switch (item->childIndicatorPolicy()) {
    case QTreeWidgetItem::ShowIndicator:
        return true;
    case QTreeWidgetItem::DontShowIndicator:
        return false;
    default:
        return item->childCount() > 0;
    }
}

// The arrow sits half an indentation left of the item's visual rectangle, at its middle.
bool matchExpander(Context& context, QObject* object, Match& match) {
    auto* tree = qobject_cast<Rox_TreeWidget*>(object);
    if (!tree)
        return false;
    const QString& text = context.node->node->text;
    const QString path = text.mid(kExpanderPrefix.size(), text.size() - kExpanderPrefix.size() - 1);
    Rox_TreeWidgetItem* item = tree->findItemByPath(Rox_NameEngine::treePathPieces(path));
    if (!item || !hasExpander(tree, item))
        return false;
    const QRect rect = tree->visualItemRect(item);
    if (!rect.isValid())
        return false;
    const QPoint arrow(rect.left() - tree->indentation() / 2, rect.center().y());
    if (!tree->viewport()->rect().contains(arrow))
        return false;
    match.kind = Result::Expander;
    match.widget = tree;
    match.point = tree->viewport()->mapToGlobal(arrow);
    match.hasPoint = true;
    return true;
}

bool selectorTestsHold(Context& context, const QWidget* widget, const Selector& selector) {
    for (const Rox_NameEngine::PropertyTest& test : selector.tests) {
        const QString text = propertyTextWith(widget, test.property, context.labels);
        if (text.isNull())
            return false;
        if (test.contains ? !text.contains(test.value) : text != test.value)
            return false;
    }
    return true;
}

// Visible widgets only, counted in the search's breadth-first order until the n-th.
bool matchSelector(Context& context, QObject* object, Match& match) {
    if (!object->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(object);
    const Selector& selector = context.node->selector;
    if (!widget->isVisible())
        return false;
    if (!selector.className.isEmpty() && !context.inherits(widget, selector.className))
        return false;
    if (!selectorTestsHold(context, widget, selector))
        return false;
    if (context.selectorSeen++ < selector.index)
        return false;
    match.kind = Result::Widget;
    match.widget = widget;
    return true;
}

// The node matchers, tried in this order on each object of a node's search. A new node form
// adds its matcher here and says in matchersFor which nodes it reads.
// The item reading keeps every widget matcher of both readings before it (a child widget wins
// over an item) and reads the node as an item when no widget below the one before matches.
enum class Reading { Names, Selectors, Items };

void matchersFor(WalkNode& walk, const Settings& settings, Reading reading) {
    walk.matchers.clear();
    walk.readsItems = false;
    const Node& node = *walk.node;
    if (reading == Reading::Selectors && node.selectorCandidate) {
        walk.matchers.push_back(matchSelector);
        return;
    }
    if (reading == Reading::Items) {
        if (node.form == Node::Plain)
            walk.readsItems = Rox_ItemNodes::readNode(node.text, walk.itemTest);
        if (walk.selectorValid)
            walk.matchers.push_back(matchSelector);
    }
    walk.matchers.push_back(matchObjectName);
    if (node.form == Node::Quoted)
        walk.matchers.push_back(matchButtonText);
    if (settings.menuActions)
        walk.matchers.push_back(matchMenuAction);
    if (settings.expanders && node.form == Node::Expander)
        walk.matchers.push_back(matchExpander);
}

bool isHiddenWidget(const QObject* object) {
    return object->isWidgetType() && !static_cast<const QWidget*>(object)->isVisible();
}

void completeWidgetMatch(Match& match) {
    if (match.kind == Result::Widget) {
        match.point = Rox_NameEngine::widgetPointOfInterest(match.widget);
        match.hasPoint = true;
    }
}

// An item's point: the centre of the part of its visual rectangle inside its view. Without a
// reveal, an item with no such part (scrolled out, below a collapsed node) is given its holder's
// point, where a look that does not aim (the inspector's proofs, the finder) finds it; with the
// pointer's settings, which aim, it is no target (but for a tab, which they scroll in themselves).
// With shownItemsOnly an item not shown is none.
Match itemMatch(Context& context, const Rox_ItemNodes::Item& item) {
    Match match;
    if (!item.valid())
        return match;
    if (context.settings.revealItems) {
        Rox_ItemNodes::reveal(item);
    } else if (context.settings.shownItemsOnly && !Rox_ItemNodes::isShown(item)) {
        context.itemWhyNot = Rox_ItemNodes::whyNotShown(item);
        return match;
    }
    const QRect rect = Rox_ItemNodes::globalRect(item);
    // A tab comes into its bar by the bar's scroll buttons, which the pointer operations press
    // themselves: out of view it is still their target.
    const bool revealed = context.settings.revealItems && item.kind != Rox_ItemNodes::Kind::Tab;
    if (!rect.isValid() && revealed) {
        context.itemWhyNot = Rox_ItemNodes::whyNoRect(item);
        return match;
    }
    match.kind = Result::Item;
    match.widget = item.holder;
    match.item = item;
    match.point =
        rect.isValid() ? rect.center() : Rox_NameEngine::widgetPointOfInterest(item.holder);
    match.hasPoint = true;
    return match;
}

// The selector reading of the first node, tried on `object` while the name reading searches.
void recordFirstSelector(Context& context, QObject* object, FirstSelector& slot) {
    const WalkNode* reading = context.node;
    context.node = context.firstSelectorNode;
    Match match;
    if (matchSelector(context, object, match)) {
        completeWidgetMatch(match);
        slot.known = FirstSelector::Found;
        slot.match = match;
    }
    context.node = reading;
}

Match searchNode(Context& context, QWidget* from, bool firstNode) {
    if (firstNode && context.useFirst) {
        const FirstSelector& known = context.firstSelector[context.window];
        if (known.known == FirstSelector::Found)
            return known.match;
        if (known.known == FirstSelector::None)
            return Match();
    }
    FirstSelector* slot =
        firstNode && context.recordFirst ? &context.firstSelector[context.window] : nullptr;
    std::vector<QObject*>& queue = context.queue;
    queue.clear();
    queue.push_back(from);
    context.selectorSeen = 0;
    const bool shownOnly = context.settings.visibility == Visibility::ShownOnly;
    for (size_t i = 0; i < queue.size(); ++i) {
        QObject* object = queue[i];
        if (shownOnly && isHiddenWidget(object))
            continue;
        if (slot && slot->known == FirstSelector::Unknown)
            recordFirstSelector(context, object, *slot);
        Match match;
        for (Matcher matcher : context.node->matchers) {
            if (matcher(context, object, match)) {
                completeWidgetMatch(match);
                return match;
            }
        }
        const QObjectList& children = object->children();
        queue.insert(queue.end(), children.begin(), children.end());
    }
    if (slot && slot->known == FirstSelector::Unknown)
        slot->known = FirstSelector::None;
    if (context.node->readsItems && !(shownOnly && isHiddenWidget(from)))
        return itemMatch(context, Rox_ItemNodes::findItem(Rox_ItemNodes::itemHolder(from),
                                                          context.node->itemTest));
    return Match();
}

// Where the search for the next node starts: below a widget, in an action's sub-menu, or on a
// tab's page (an item with children of its own is searched by searchBelowItem instead).
QWidget* continuationOf(const Match& match) {
    switch (match.kind) {
    case Result::Widget:
        return match.widget;
    case Result::Action:
        return match.action->menu();
    case Result::Item:
        return Rox_ItemNodes::tabPage(match.item);
    default:
        return nullptr;
    }
}

struct Walk {
    Match last; // the match of the last node, when every node matched
    bool complete = false;
    Match deepest; // the deepest match with a point
    int deepestNodes = 0;
    QString itemWhyNot; // why the item node `whyNotNode` named is no target
    int whyNotNode = -1;
};

// A tree's item matched node `first`: the rest of the name is a path below the tree, read by the
// tree path reader, which tries each namesake of a level before it gives up. An invalid match
// when it reaches nothing (or a node of the rest cannot be an item): the walk then goes on node
// by node, for the deepest match of the miss.
Match wholeTreePath(Context& context, const Match& top, const std::vector<WalkNode>& nodes,
                    size_t first) {
    QStringList pieces;
    for (size_t i = first; i < nodes.size(); ++i) {
        if (!nodes[i].readsItems)
            return Match();
        pieces.append(nodes[i].node->text);
    }
    Rox_ItemNodes::TreePathAccept accept;
    if (context.settings.shownItemsOnly && !context.settings.revealItems) {
        // Where a text repeats, a shown namesake's path wins over a collapsed one's.
        QWidget* tree = top.item.holder;
        accept = [tree](const QModelIndex& index) {
            Rox_ItemNodes::Item item;
            item.kind = Rox_ItemNodes::Kind::TreeItem;
            item.holder = tree;
            item.index = index;
            return Rox_ItemNodes::isShown(item);
        };
    }
    Match found =
        itemMatch(context, Rox_ItemNodes::readTreePath(top.item.holder, pieces, accept).item);
    if (found.kind == Result::None && accept) {
        // The reason names the item the path reaches, not the first hidden level on its way.
        const Rox_ItemNodes::Item hidden =
            Rox_ItemNodes::readTreePath(top.item.holder, pieces).item;
        if (hidden.valid())
            context.itemWhyNot = Rox_ItemNodes::whyNotShown(hidden);
    }
    return found;
}

Walk walkFrom(Context& context, QWidget* start, const std::vector<WalkNode>& nodes) {
    Walk walk;
    QWidget* from = start;
    const Match* item = nullptr; // the item matched before, when the next node is below it
    int matched = 0;
    QString pathWhyNot; // why the item a whole tree path reached is no target
    for (size_t at = 0; at < nodes.size(); ++at) {
        const WalkNode& node = nodes[at];
        context.node = &node;
        context.itemWhyNot.clear();
        Match match;
        if (item) {
            if (node.readsItems)
                match = itemMatch(context, Rox_ItemNodes::findChild(item->item, node.itemTest));
        } else if (from) {
            match = searchNode(context, from, at == 0);
            if (match.kind == Result::Item && match.item.kind == Rox_ItemNodes::Kind::TreeItem &&
                at + 1 < nodes.size()) {
                const Match whole = wholeTreePath(context, match, nodes, at);
                if (whole.kind == Result::Item) {
                    walk.last = whole;
                    walk.deepest = whole;
                    walk.deepestNodes = static_cast<int>(nodes.size());
                    walk.complete = true;
                    return walk;
                }
                pathWhyNot = context.itemWhyNot;
            }
        }
        if (match.kind == Result::None) {
            if (!context.itemWhyNot.isEmpty()) {
                walk.itemWhyNot = pathWhyNot.isEmpty() ? context.itemWhyNot : pathWhyNot;
                walk.whyNotNode = static_cast<int>(at);
            }
            return walk;
        }
        ++matched;
        if (match.hasPoint) {
            walk.deepest = match;
            walk.deepestNodes = matched;
        }
        walk.last = match;
        const bool below =
            match.kind == Result::Item && Rox_ItemNodes::hasChildren(match.item.kind);
        item = below ? &walk.last : nullptr;
        from = below ? nullptr : continuationOf(match);
    }
    walk.complete = !nodes.empty() && walk.last.hasPoint;
    return walk;
}

Result resultOf(const Match& match) {
    Result result;
    result.kind = match.kind;
    result.widget = match.widget;
    result.action = match.action;
    result.item = match.item;
    result.point = match.point;
    return result;
}

// One reading of the whole name over every window; `miss` keeps the deepest of all readings.
bool resolveReading(Context& context, const std::vector<WalkNode>& nodes, QWidget* start,
                    bool complete, Result& found, Result& miss) {
    const auto tryFrom = [&](QWidget* root) {
        const Walk walk = walkFrom(context, root, nodes);
        if (complete && walk.complete) {
            found = resultOf(walk.last);
            return true;
        }
        // The item reason belongs to the miss only where it is of the node after the deepest.
        const QString why = walk.whyNotNode == walk.deepestNodes ? walk.itemWhyNot : QString();
        if (walk.deepestNodes > miss.deepestNodes) {
            miss.deepest = walk.deepest.widget;
            miss.deepestNodes = walk.deepestNodes;
            miss.itemWhyNot = why;
        } else if (walk.deepestNodes == miss.deepestNodes && miss.itemWhyNot.isEmpty()) {
            miss.itemWhyNot = why;
        }
        return false;
    };
    if (start) {
        context.firstSelector.resize(1);
        context.window = 0;
        return tryFrom(start);
    }
    const bool shownOnly = context.settings.visibility == Visibility::ShownOnly;
    const QWidgetList windows = Rox_WindowOrder::topLevelWidgets();
    context.firstSelector.resize(static_cast<size_t>(windows.size()));
    for (int i = 0; i < windows.size(); ++i) {
        if (shownOnly && !windows.at(i)->isVisible())
            break; // the hidden ones come last
        context.window = static_cast<size_t>(i);
        if (tryFrom(windows.at(i)))
            return true;
    }
    return false;
}

} // namespace

namespace Rox_NameEngine {

ParsedName parse(const QString& name, bool readExpanders) {
    ParsedName parsed;
    const bool expanderCloses = name.endsWith(QLatin1Char(')'));
    int begin = 0;
    while (begin <= name.size() && !name.isEmpty()) {
        const QStringView rest = QStringView(name).mid(begin);
        Node node;
        node.position = begin;
        if (readExpanders && expanderCloses && rest.startsWith(kExpanderPrefix)) {
            node.form = Node::Expander;
            node.text = rest.toString();
            parsed.nodes.append(node);
            break;
        }
        const int end = nodeEnd(name, begin);
        if (end == begin) {
            parsed.emptyNodePosition = begin;
            break;
        }
        node.text = name.mid(begin, end - begin);
        node.beforeStop = end < name.size();
        if (isQuoted(node.text))
            node.form = Node::Quoted;
        else
            node.selectorCandidate = couldBeSelector(node.text);
        parsed.nodes.append(node);
        begin = end + 1;
    }
    return parsed;
}

void splitFirstNode(const QString& name, QString& node, QString& rest) {
    const int separator = name.indexOf(kSeparator);
    if (separator < 0) {
        node = name;
        rest = QString(QLatin1String(""));
        return;
    }
    node = name.left(separator);
    rest = separator == 0 ? name : name.mid(separator + 1);
}

bool readSelector(const QString& text, Selector& selector, QString* whyNot) {
    QString why;
    SelectorReader reader(text, selector, 0, false);
    if (reader.read(why))
        return true;
    if (whyNot)
        *whyNot = why;
    return false;
}

bool readSelectorNode(const Node& node, Selector& selector, QString* whyNot) {
    QString why;
    SelectorReader reader(node.text, selector, node.position, node.beforeStop);
    if (reader.read(why))
        return true;
    if (whyNot)
        *whyNot = why;
    return false;
}

bool couldBeSelector(QStringView node) {
    return node.contains(kBraceOpen) || node.endsWith(QLatin1Char(']'));
}

bool writtenAsSelector(QStringView node) {
    int at = 0;
    if (!node.isEmpty() && isIdentifierStart(node.front())) {
        while (at < node.size() &&
               (isIdentifierPart(node.at(at)) || node.at(at) == QLatin1Char(':')))
            ++at;
    }
    return at < node.size() && (node.at(at) == kBraceOpen || node.at(at) == kIndexOpen);
}

Malformation malformation(const ParsedName& parsed) {
    Malformation found;
    for (int i = 0; i < parsed.nodes.size(); ++i) {
        const Node& node = parsed.nodes.at(i);
        if (!node.selectorCandidate || !writtenAsSelector(node.text))
            continue;
        Selector selector;
        if (!readSelectorNode(node, selector, &found.why)) {
            found.node = i;
            return found;
        }
    }
    return found;
}

Settings resolverSettings() {
    return Settings();
}

Settings finderSettings() {
    Settings settings;
    settings.visibility = Visibility::ShownOnly;
    settings.menuActions = true;
    settings.expanders = true;
    settings.items = true;
    return settings;
}

Settings pointerSettings() {
    Settings settings = finderSettings();
    settings.revealItems = true;
    return settings;
}

Settings shownSettings() {
    Settings settings = finderSettings();
    settings.shownItemsOnly = true;
    return settings;
}

Result resolve(const ParsedName& parsed, QWidget* start, const Settings& settings) {
    Result miss;
    if (parsed.nodes.isEmpty())
        return miss;
    std::vector<WalkNode> nodes(static_cast<size_t>(parsed.nodes.size()));
    bool selectors = false;
    for (int i = 0; i < parsed.nodes.size(); ++i) {
        nodes[static_cast<size_t>(i)].node = &parsed.nodes.at(i);
        matchersFor(nodes[static_cast<size_t>(i)], settings, Reading::Names);
        selectors = selectors || parsed.nodes.at(i).selectorCandidate;
    }
    // Selectors are read before the name reading so that its search of the first node can find
    // the first node's selector match on the way; an invalid one is reported only after it.
    int invalidNode = -1;
    QString invalidWhy;
    for (int i = 0; selectors && i < parsed.nodes.size(); ++i) {
        WalkNode& walk = nodes[static_cast<size_t>(i)];
        if (!walk.node->selectorCandidate)
            continue;
        QString why;
        walk.selectorValid = readSelectorNode(*walk.node, walk.selector, &why);
        if (!walk.selectorValid && invalidNode < 0) {
            invalidNode = i;
            invalidWhy = why;
        }
    }
    Context context(settings);
    if (selectors && invalidNode < 0 && nodes.front().node->selectorCandidate) {
        context.firstSelectorNode = &nodes.front();
        context.recordFirst = true;
    }
    const bool complete = !parsed.holdsEmptyNode();
    Result found;
    if (resolveReading(context, nodes, start, complete, found, miss))
        return found;
    int depth = miss.deepestNodes;
    if (selectors && invalidNode < 0) {
        for (WalkNode& walk : nodes)
            matchersFor(walk, settings, Reading::Selectors);
        context.useFirst = context.recordFirst;
        context.recordFirst = false;
        if (resolveReading(context, nodes, start, complete, found, miss)) {
            found.readAsSelectors = true;
            return found;
        }
        miss.readAsSelectors = miss.deepestNodes > depth;
        depth = miss.deepestNodes;
    }
    if (settings.items) {
        for (WalkNode& walk : nodes)
            matchersFor(walk, settings, Reading::Items);
        context.useFirst = false;
        context.recordFirst = false;
        if (resolveReading(context, nodes, start, complete, found, miss)) {
            found.readAsItems = true;
            return found;
        }
        if (miss.deepestNodes > depth) {
            miss.readAsItems = true;
            miss.readAsSelectors = false;
        }
    }
    if (invalidNode >= 0) {
        miss.invalidNode = invalidNode;
        miss.invalidWhy = invalidWhy;
    }
    return miss;
}

QPoint widgetPointOfInterest(QWidget* widget) {
    return widget->mapToGlobal(Rox_ButtonClickPoint::clickPoint(*widget));
}

QString buttonNode(const QAbstractButton* button) {
    const QString text = button->text();
    const int skip = text.startsWith(kMnemonic) ? 1 : 0;
    QString node;
    node.reserve(text.size() - skip + 2);
    node.append(kQuote);
    node.append(QStringView(text).mid(skip));
    node.append(kQuote);
    return node;
}

bool matchesButtonNode(const QObject* object, const QString& node) {
    if (!isQuoted(node))
        return false;
    auto* button = qobject_cast<const QAbstractButton*>(object);
    if (!button)
        return false;
    const QString text = button->text();
    const int skip = text.startsWith(kMnemonic) ? 1 : 0;
    return QStringView(node).mid(1, node.size() - 2) == QStringView(text).mid(skip);
}

QString labelOf(const QWidget* widget) {
    BuddyLabels labels;
    return labelText(widget, labels);
}

QString shownWindowTitle(const QString& title) {
    QString shown;
    shown.reserve(title.size());
    for (int i = 0; i < title.size();) {
        const QStringView rest = QStringView(title).mid(i);
        if (rest.startsWith(kTitlePlaceholder)) {
            if (rest.mid(kTitlePlaceholder.size()).startsWith(kTitlePlaceholder)) {
                shown += kTitlePlaceholder;
                i += 2 * kTitlePlaceholder.size();
            } else {
                i += kTitlePlaceholder.size();
            }
            continue;
        }
        shown += title.at(i);
        ++i;
    }
    return shown;
}

QString propertyText(const QWidget* widget, const QByteArray& property) {
    BuddyLabels labels;
    return propertyTextWith(widget, property, labels);
}

QStringList treePathPieces(const QString& path) {
    return path.split(kSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QStringList treePathTexts(const QStringList& pieces) {
    QStringList texts;
    for (int i = 0; i < pieces.size(); ++i) {
        QString text = pieces.at(i);
        while (text.endsWith(QLatin1Char(kTreePathEscape)) && i + 1 < pieces.size())
            text = text.left(text.size() - 1) + kSeparator + pieces.at(++i);
        texts.append(text);
    }
    return texts;
}

QStringList treePathPrefixes(const QString& path) {
    QStringList pieces = treePathPieces(path);
    QStringList prefixes;
    QString prefix;
    while (!pieces.isEmpty()) {
        prefix += pieces.takeFirst();
        while (prefix.endsWith(QLatin1Char(kTreePathEscape)) && !pieces.isEmpty())
            prefix += kSeparator + pieces.takeFirst();
        prefixes.append(prefix);
        prefix += kSeparator;
    }
    return prefixes;
}

QString escapedTreeText(const QString& text) {
    QString escaped = text;
    return escaped.replace(kSeparator, QStringLiteral("\\."));
}

} // namespace Rox_NameEngine
