// Name resolution through the name engine with every widget searched, and the virtual
// dirty-indicator widget.
#include "Vel_NameResolution.h"
#include "Vel_Connections.h"
#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_NameSuggestions.h"

#include "Mv_ConnectionEnvironment.h"
#include "Mv_ConnectionToModel.h"
#include "Mvt_SimpleValue.h"
#include "Rox_NameEngine.h"
#include "Rox_WindowOrder.h"

#include <QApplication>
#include <QObject>
#include <QPointer>

namespace {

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

// The part of a reason for a name that resolved only partway: the node that matched nothing
// and the deepest widget matched before it, in the window that matched most nodes.
QString describeMiss(const QString& name, const Rox_NameEngine::ParsedName& parsed,
                     int topLevelCount, const Rox_NameEngine::Result& miss) {
    using Vel_Toolkit::Detail::describeObject;
    using Vel_Toolkit::Detail::quoted;
    if (parsed.holdsEmptyNode())
        return QStringLiteral("the name holds an empty node, which names nothing");
    if (topLevelCount == 0)
        return QStringLiteral("there is no top-level widget to search");
    if (miss.invalidNode >= 0)
        return QStringLiteral("node ") + quoted(parsed.nodes.at(miss.invalidNode).text) +
               QStringLiteral(" is no name of any widget and no valid selector: ") +
               miss.invalidWhy;
    if (miss.deepestNodes >= parsed.nodes.size())
        return QStringLiteral("the whole name matched, but not as one widget");
    const QString& node = parsed.nodes.at(miss.deepestNodes).text;
    if (!miss.deepest)
        return QStringLiteral("node ") + quoted(node) +
               QStringLiteral(" matched no widget in any of the ") +
               QString::number(topLevelCount) + QStringLiteral(" top-level widgets");
    const QString matched = name.left(parsed.nodes.at(miss.deepestNodes).position - 1);
    return QStringLiteral("node ") + quoted(node) + QStringLiteral(" matched nothing below ") +
           describeObject(miss.deepest) + QStringLiteral(", the match of ") + quoted(matched) +
           Vel_Toolkit::Detail::nearestBelow(node, miss.deepest);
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
    if (name == QLatin1String(Rox_NameEngine::kDirtyIndicatorName)) {
        QWidget* indicator = resolveDirtyIndicator();
        if (!indicator && whyNot)
            *whyNot = QStringLiteral("the dirty indicator can be made on the GUI thread only");
        return indicator;
    }
    // Visible windows first, the one shown or raised last first: the order a person expects
    // when a closed dialog was only hidden and a namesake is open.
    const QWidgetList topLevels = Rox_WindowOrder::topLevelWidgets();
    if (name.isEmpty()) {
        if (topLevels.isEmpty() && whyNot)
            *whyNot = QStringLiteral("there is no top-level widget to search");
        return topLevels.value(0);
    }
    const Rox_NameEngine::ParsedName parsed = Rox_NameEngine::parse(name, false);
    if (parsed.holdsEmptyNode() || topLevels.isEmpty()) {
        if (whyNot)
            *whyNot = describeMiss(name, parsed, topLevels.size(), Rox_NameEngine::Result());
        return nullptr;
    }
    const Rox_NameEngine::Result found =
        Rox_NameEngine::resolve(parsed, nullptr, Rox_NameEngine::resolverSettings());
    if (found.found())
        return found.widget;
    if (whyNot)
        *whyNot = describeMiss(name, parsed, topLevels.size(), found);
    return nullptr;
}

} // namespace Detail
} // namespace Vel_Toolkit
