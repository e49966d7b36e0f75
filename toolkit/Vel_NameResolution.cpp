// Breadth-first resolution of hierarchy names, and the virtual dirty-indicator widget.
#include "Vel_NameResolution.h"
#include "Vel_Connections.h"
#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"

#include "Vel_HierarchyNames.h"

#include "Mv_ConnectionEnvironment.h"
#include "Mv_ConnectionToModel.h"
#include "Mvt_SimpleValue.h"
#include "Rox_WindowOrder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QQueue>

namespace {

const char* const kDirtyIndicatorName = "ShotlistDirtyIndicator_internal";
const char* const kSourceClipDirtyConnection = "SourceClipData.Dirty";
const char* const kShotListDirtyConnection = "ShotList.Dirty";

using Vel_Toolkit::Detail::BoolConnection;
using Vel_Toolkit::Detail::connectByName;

// Made on first use of the reserved name and kept until unload, where they detach from their
// models; never reconnected.
struct DirtyFlagConnections {
    BoolConnection sourceClipDirty;
    BoolConnection shotListDirty;
    DirtyFlagConnections() {
        connectByName(sourceClipDirty, kSourceClipDirtyConnection);
        connectByName(shotListDirty, kShotListDirtyConnection);
    }
};

DirtyFlagConnections& dirtyFlagConnections() {
    static DirtyFlagConnections connections;
    return connections;
}

bool isDirty() {
    DirtyFlagConnections& connections = dirtyFlagConnections();
    if (!connections.sourceClipDirty.isConnectedToModel() ||
        !connections.shotListDirty.isConnectedToModel())
        return false;
    return Vel_Toolkit::Detail::readBool(connections.sourceClipDirty) ||
           Vel_Toolkit::Detail::readBool(connections.shotListDirty);
}

bool canCreateWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           Vel_Toolkit::Detail::isGuiThread();
}

// Never shown. Held as a QPointer: should someone delete it, the next request makes a new one
// instead of handing out a dangling pointer.
QWidget* dirtyIndicatorWidget() {
    static QPointer<QWidget> widget;
    if (!widget && canCreateWidgets())
        widget = new QWidget;
    return widget;
}

QWidget* resolveDirtyIndicator() {
    QWidget* widget = dirtyIndicatorWidget();
    if (!widget)
        return nullptr;
    widget->setEnabled(isDirty());
    return widget;
}

// The node a button answers to: its text, one leading mnemonic "&" left out, in apostrophes.
// Null for anything else, and for every object when the node is not quoted.
// Whether `node` is the quoted text of `object`, a button, without its one leading "&".
// Compared in place: building the quoted label for every button passed made look-ups of
// quoted texts an order of magnitude slower than object names.
bool matchesButtonLabel(QObject* object, const QString& node) {
    if (node.size() < 2 || node.at(0) != QChar('\'') || node.at(node.size() - 1) != QChar('\''))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button)
        return false;
    const QString text = button->text();
    const int skip = text.startsWith(QChar('&')) ? 1 : 0;
    return QStringView(node).mid(1, node.size() - 2) == QStringView(text).mid(skip);
}

bool matchesNode(QObject* object, const QString& node) {
    if (object->isWidgetType() && node == object->objectName())
        return true;
    return matchesButtonLabel(object, node);
}

// The first object matching `node` breadth-first from `start`, `start` itself first; or null.
QObject* findBreadthFirst(QObject* start, const QString& node) {
    QQueue<QObject*> queue;
    queue.enqueue(start);
    while (!queue.isEmpty()) {
        QObject* object = queue.dequeue();
        if (matchesNode(object, node))
            return object;
        for (QObject* child : object->children())
            queue.enqueue(child);
    }
    return nullptr;
}

QWidget* asWidget(QObject* object) {
    return object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
}

// The deepest widget matched from `root`; `remaining` keeps the nodes not matched ("" when all).
QWidget* resolveFromRoot(QObject* root, const QString& name, QString& remaining) {
    remaining = name;
    if (!root)
        return nullptr;
    if (name.isNull())
        return asWidget(root);
    // An empty node names nothing. Left in, it would match any widget without an object name
    // while the remaining name stays as it is, and the loop below would never end. Without
    // one, every match shortens `remaining`.
    if (Vel_Toolkit::holdsEmptyHierarchyNode(name))
        return nullptr;
    QObject* current = root;
    while (!remaining.isEmpty()) {
        QObject* match = findBreadthFirst(current, Vel_Toolkit::firstHierarchyNode(remaining));
        if (!match)
            break;
        current = match;
        remaining = Vel_Toolkit::remainingHierarchyName(remaining);
    }
    return asWidget(current);
}

// The part of a reason for a name that resolved only partway: the node that matched nothing
// and the deepest widget matched before it, in the window that matched most nodes.
QString describeMiss(const QString& name, int topLevelCount, QWidget* deepest,
                     const QString& remaining) {
    using Vel_Toolkit::Detail::describeObject;
    using Vel_Toolkit::Detail::quoted;
    if (Vel_Toolkit::holdsEmptyHierarchyNode(name))
        return QStringLiteral("the name holds an empty node, which names nothing");
    if (topLevelCount == 0)
        return QStringLiteral("there is no top-level widget to search");
    const QString node = Vel_Toolkit::firstHierarchyNode(remaining);
    if (!deepest || remaining == name)
        return QStringLiteral("node ") + quoted(node) +
               QStringLiteral(" matched no widget in any of the ") +
               QString::number(topLevelCount) + QStringLiteral(" top-level widgets");
    const QString matched = name.left(name.size() - remaining.size() - 1);
    return QStringLiteral("node ") + quoted(node) + QStringLiteral(" matched nothing below ") +
           describeObject(deepest) + QStringLiteral(", the match of ") + quoted(matched);
}

} // namespace

namespace Vel_Toolkit {

QWidget* fullyResolveNameToWidget(const QString& name) {
    QString whyNot;
    QWidget* widget = Detail::resolveNameToWidget(name, &whyNot);
    if (widget)
        Detail::clearFailureReason();
    else
        Detail::fail("fullyResolveNameToWidget", name, whyNot);
    return widget;
}

namespace Detail {

QWidget* resolveNameToWidget(const QString& name, QString* whyNot) {
    if (name == QLatin1String(kDirtyIndicatorName)) {
        QWidget* indicator = resolveDirtyIndicator();
        if (!indicator && whyNot)
            *whyNot = QStringLiteral("the dirty indicator can be made on the GUI thread only");
        return indicator;
    }
    // Visible windows first, the one shown or raised last first: the order a person expects
    // when a closed dialog was only hidden and a namesake is open.
    const QWidgetList topLevels = Rox_WindowOrder::topLevelWidgets();
    QWidget* deepest = nullptr;
    QString deepestRemaining = name;
    for (QWidget* topLevel : topLevels) {
        QString remaining;
        QWidget* widget = resolveFromRoot(topLevel, name, remaining);
        if (widget && remaining.isEmpty())
            return widget;
        if (widget && remaining.size() < deepestRemaining.size()) {
            deepest = widget;
            deepestRemaining = remaining;
        }
    }
    if (whyNot)
        *whyNot = describeMiss(name, topLevels.size(), deepest, deepestRemaining);
    return nullptr;
}

} // namespace Detail
} // namespace Vel_Toolkit
