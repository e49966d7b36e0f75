#include "Vel_TargetGeometry.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_TargetReasons.h"

#include "Rox_ItemNodes.h"
#include "Rox_NameEngine.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

QRect globalRectOf(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The rectangle of what the finder found; invalid when it has none.
QRect rectOf(const Rox_NameEngine::Result& found) {
    switch (found.kind) {
    case Rox_NameEngine::Result::Item:
        return Rox_ItemNodes::globalRect(found.item);
    case Rox_NameEngine::Result::Action: {
        const auto* menu = qobject_cast<const QMenu*>(found.widget);
        const QRect local = menu ? menu->actionGeometry(found.action) : QRect();
        return local.isValid() ? QRect(menu->mapToGlobal(local.topLeft()), local.size())
                               : QRect(found.point, QSize(1, 1));
    }
    case Rox_NameEngine::Result::Expander:
        return QRect(found.point, QSize(1, 1));
    case Rox_NameEngine::Result::Widget:
        return globalRectOf(found.widget);
    default:
        return QRect();
    }
}

} // namespace

namespace Vel_Toolkit {

QRect targetGeometry(const QString& name) {
    QRect rect;
    QString whyNot;
    Detail::runOnGuiThread([&] {
        const Rox_NameEngine::ParsedName parsed = Rox_NameEngine::parse(name, true);
        const Rox_NameEngine::Result found =
            Rox_NameEngine::resolve(parsed, nullptr, Rox_NameEngine::finderSettings());
        if (!found.found() || !found.widget || !found.widget->isVisible()) {
            whyNot = Detail::describeUnusableTarget(name, parsed, found, nullptr);
            return;
        }
        rect = rectOf(found);
        if (!rect.isValid() && found.kind == Rox_NameEngine::Result::Item)
            whyNot = Rox_ItemNodes::whyNoRect(found.item);
        else if (!rect.isValid())
            whyNot = QStringLiteral("it has no rectangle on the screen");
    });
    if (!rect.isValid()) {
        Detail::fail("targetGeometry", name, whyNot);
        return QRect();
    }
    Detail::clearFailureReason();
    return rect;
}

} // namespace Vel_Toolkit
