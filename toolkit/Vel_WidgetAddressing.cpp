// Finding visible points of interest through the name engine, and the widget object's member-wise
// copies.
#include "Vel_WidgetAddressing.h"
#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_TargetReasons.h"
#include "Vel_Waits.h"

#include "Rox_Application.h"
#include "Rox_NameEngine.h"
#include "Rox_WindowOrder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>

Vel_WidgetObject::Vel_WidgetObject() = default;

Vel_WidgetObject::Vel_WidgetObject(const Rox_PointOfInterest& pointOfInterest, quint64 opaqueWord,
                                   const QPoint& viewLocalCoords, bool targetIsChildView)
    : Rox_PointOfInterest(pointOfInterest), opaqueWord_(opaqueWord),
      viewLocalCoords_(viewLocalCoords), targetIsChildView_(targetIsChildView) {}

Vel_WidgetObject::Vel_WidgetObject(const Vel_WidgetObject& other) = default;

Vel_WidgetObject& Vel_WidgetObject::operator=(const Vel_WidgetObject& other) = default;

Vel_WidgetObject::~Vel_WidgetObject() = default;

QPoint Vel_WidgetObject::getViewLocalCoords() const {
    return viewLocalCoords_;
}

bool Vel_WidgetObject::isTargetAChildView() const {
    return targetIsChildView_;
}

quint64 Vel_WidgetObject::getOpaqueWord() const {
    return opaqueWord_;
}

namespace {

// How long the window system may take to act on a request to maximize.
constexpr int kMaximizeWaitMs = 2000;

// Whether `window` covers the part of its screen that windows may take.
bool fillsItsScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return true;
    const QRect available = screen->availableGeometry();
    return window->frameGeometry().contains(available) || window->geometry().contains(available);
}

QWidget* onlyVisibleMainWindow() {
    QWidget* found = nullptr;
    for (QWidget* window : Rox_WindowOrder::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(window) || !window->isVisible())
            continue;
        if (found)
            return nullptr;
        found = window;
    }
    return found;
}

} // namespace

namespace Vel_Toolkit {

Rox_PointOfInterest find(const QString& name, QWidget* start) {
    QString whyNot;
    const Rox_PointOfInterest found = Detail::findTarget(name, start, &whyNot);
    if (found.getWidget())
        Detail::clearFailureReason();
    else
        Detail::fail("find", name, whyNot);
    return found;
}

void maximizeAppMainWindow() {
    auto* application = qobject_cast<Rox_Application*>(QCoreApplication::instance());
    QWidget* mainWindow = application ? application->mainWindow() : nullptr;
    // An application that is not the host's names no main window: if exactly one main window is
    // on the screen, that is the one a user would maximize.
    if (!mainWindow)
        mainWindow = onlyVisibleMainWindow();
    if (!mainWindow) {
        Detail::fail("maximizeAppMainWindow",
                     application ? QStringLiteral("the application has no main window")
                                 : QStringLiteral("the application is not the host's application "
                                                  "class and shows no single main window"));
        return;
    }
    mainWindow->showMaximized();
    // A maximized state that nothing acts on (a display without a window manager) is not a
    // maximized window: the reason says so, and a caller that can read it is told.
    const QPointer<QWidget> guarded(mainWindow);
    if (!Detail::waitUntil([&] { return !guarded || fillsItsScreen(guarded); }, kMaximizeWaitMs)) {
        Detail::fail("maximizeAppMainWindow",
                     Detail::describeObject(guarded) +
                         QStringLiteral(" did not fill its screen within %1 ms: nothing acted "
                                        "on the request (no window manager on the display?)")
                             .arg(kMaximizeWaitMs));
        return;
    }
    Detail::clearFailureReason();
}

namespace Detail {

namespace {

Rox_PointOfInterest findTargetWith(const QString& name, QWidget* start, QString* whyNot,
                                   const Rox_NameEngine::Settings& settings,
                                   Rox_ItemNodes::Item* item = nullptr) {
    const Rox_NameEngine::ParsedName parsed = Rox_NameEngine::parse(name, true);
    const Rox_NameEngine::Result found = Rox_NameEngine::resolve(parsed, start, settings);
    QWidget* widget = found.found() ? found.widget : nullptr;
    if (item)
        *item = Rox_ItemNodes::Item();
    if (widget && widget->testAttribute(Qt::WA_WState_Visible)) {
        if (item && found.kind == Rox_NameEngine::Result::Item)
            *item = found.item;
        return Rox_PointOfInterest(widget, found.point);
    }
    if (whyNot)
        *whyNot = describeUnusableTarget(name, parsed, found, start);
    return Rox_PointOfInterest();
}

} // namespace

Rox_PointOfInterest findTarget(const QString& name, QWidget* start, QString* whyNot) {
    return findTargetWith(name, start, whyNot, Rox_NameEngine::finderSettings());
}

Rox_PointOfInterest findPointerTarget(const QString& name, QWidget* start, QString* whyNot) {
    return findTargetWith(name, start, whyNot, Rox_NameEngine::pointerSettings());
}

Rox_PointOfInterest findPointerTargetAndItem(const QString& name, QWidget* start, QString* whyNot,
                                             Rox_ItemNodes::Item* item) {
    return findTargetWith(name, start, whyNot, Rox_NameEngine::pointerSettings(), item);
}

} // namespace Detail
} // namespace Vel_Toolkit
