#include "Vel_PointerOperations.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_InputTargets.h"
#include "Vel_NameResolution.h"
#include "Vel_Scheduling.h"
#include "Vel_Settle.h"
#include "Vel_WidgetAddressing.h"

#include "Rox_RevealButton.h"

namespace {

Vel_MouseDevice& device() {
    return Vel_MouseDevice::mouse();
}

// These functions also run on the worker of a threaded mouse action: widgets are looked at on
// the GUI thread only.
Rox_PointOfInterest findByName(const QString& name) {
    return Vel_Toolkit::Detail::findOnGuiThread(name, nullptr);
}

// With the slowdown option on, the pointer first walks to the target in small, paced steps.
void walkSlowlyTo(const QPoint& target) {
    device().walk(
        Vel_Toolkit::Detail::cursorPositionOnGuiThread(), target,
        [] { Vel_Toolkit::yieldToTaskScheduler(2000); }, false);
}

bool moveTo(const QPoint& target, int maxWaitPasses, bool rereadEachPass) {
    Vel_Toolkit::Detail::runOnGuiThread(&Vel_Toolkit::Detail::watchPointerArrivals);
    if (Vel_Toolkit::isSlowdownFlagOn())
        walkSlowlyTo(target);
    const bool moved = device().move(target);
    Vel_Toolkit::Detail::pointerWait(target, maxWaitPasses, rereadEachPass);
    return moved;
}

// Press and release `count` times; nothing more after the first refusal.
bool clickButton(bool ok, Vel_MouseDevice::MouseButton button, int count) {
    for (int i = 0; i < count && ok; ++i)
        ok = device().press(button) && device().release(button);
    return ok;
}

// Right before a press on a target: will it land there? If not, nothing is pressed and the
// reason names what is there instead.
bool pressWillReach(const char* operation, const Rox_PointOfInterest& poi) {
    QString whyNot;
    if (Vel_Toolkit::Detail::pressReachesTarget(poi.getWidget(), poi.getScreenCoordinates(),
                                                &whyNot))
        return true;
    return Vel_Toolkit::Detail::fail(operation, QStringLiteral("no press: ") + whyNot);
}

// As clickButton, each press only once the check says it lands on the target.
bool clickTarget(const char* operation, bool ok, const Rox_PointOfInterest& poi,
                 Vel_MouseDevice::MouseButton button, int count) {
    for (int i = 0; i < count && ok; ++i)
        ok = pressWillReach(operation, poi) && device().press(button) && device().release(button);
    return ok;
}

} // namespace

namespace Vel_Toolkit {

bool mouseMove(Rox_PointOfInterest poi) {
    if (!poi.getWidget())
        return false;
    return moveTo(poi.getScreenCoordinates(), 10000, false);
}

bool AMouseMove(QPoint point) {
    return moveTo(point, 2000, true);
}

bool mouseMove(const QString& name) {
    return mouseMove(findByName(name));
}

bool mouseClick(Rox_PointOfInterest poi, MouseButton button, short count) {
    bool result = false;
    if (poi.getWidget())
        result = clickTarget("mouseClick", mouseMove(poi), poi, button, count);
    Detail::longSettle();
    return result;
}

bool AMouseClick(QPoint point, MouseButton button, short count) {
    const bool result = clickButton(AMouseMove(point), button, count);
    Detail::settleRereadingFlag();
    return result;
}

bool mouseClick(const QString& name, MouseButton button, short count) {
    const Rox_PointOfInterest poi = findByName(name);
    if (!poi.getWidget())
        return false;
    return mouseClick(poi, button, count);
}

bool mouseDoubleClick(Rox_PointOfInterest poi, MouseButton button) {
    if (!poi.getWidget())
        return false;
    const bool result = clickTarget("mouseDoubleClick", mouseMove(poi), poi, button, 2);
    Detail::longSettle();
    return result;
}

bool mouseDoubleClick(const QString& name, MouseButton button) {
    const Rox_PointOfInterest poi = findByName(name);
    if (!poi.getWidget())
        return false;
    return mouseDoubleClick(poi, button);
}

bool mousePress(Rox_PointOfInterest poi, MouseButton button) {
    return mouseMove(poi) && pressWillReach("mousePress", poi) && device().press(button);
}

bool mouseRelease(MouseButton button) {
    return device().release(button);
}

bool mouseLeftClick(const QString& name) {
    return mouseClick(name, Vel_MouseDevice::LeftButton, 1);
}

bool mouseRightClick(const QString& name) {
    return mouseClick(name, Vel_MouseDevice::RightButton, 1);
}

bool mouseLeftDoubleClick(const QString& name) {
    return mouseDoubleClick(name, Vel_MouseDevice::LeftButton);
}

bool mouseRightDoubleClick(const QString& name) {
    return mouseDoubleClick(name, Vel_MouseDevice::RightButton);
}

bool revealWidget(const QString& name) {
    auto* button = qobject_cast<Rox_RevealButton*>(fullyResolveNameToWidget(name));
    if (!button)
        return false;
    if (button->getRevealState())
        return true;
    return mouseLeftClick(name);
}

} // namespace Vel_Toolkit
