#include "Vel_DragAndDrop.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_MouseDevice.h"
#include "Vel_Scheduling.h"

#include "Rox_PointOfInterest.h"

#include <QThread>

namespace {

constexpr Vel_MouseDevice::MouseButton kLeft = Vel_MouseDevice::LeftButton;
constexpr unsigned long kBeforePressMs = 500;
constexpr unsigned long kAfterPressMs = 200;
constexpr unsigned long kBetweenMovesMs = 200;
constexpr unsigned long kBeforeReleaseMs = 200;
constexpr unsigned long kAfterReleaseMs = 500;
constexpr unsigned long kWalkStepMs = 30;

Vel_MouseDevice& device() {
    return Vel_MouseDevice::mouse();
}

void pause(unsigned long milliseconds) {
    QThread::msleep(milliseconds);
}

void slowedDrag(const QPoint& from, const QPoint& to, bool smoothly) {
    const boost::function<void()> step = [] { pause(kWalkStepMs); };
    device().walk(Vel_Toolkit::Detail::cursorPositionOnGuiThread(), from, step, false);
    pause(kBeforePressMs);
    device().press(kLeft);
    pause(kAfterPressMs);
    // Processing events is for the GUI thread's own loop only.
    device().walk(from, to, step, smoothly && Vel_Toolkit::Detail::isGuiThread());
}

// There, back and there again: the drag starts on the first motion, and the target then sees
// the pointer arrive while the drag is under way.
void plainDrag(const QPoint& from, const QPoint& to) {
    device().move(from);
    pause(kBeforePressMs);
    device().press(kLeft);
    pause(kAfterPressMs);
    device().move(to);
    pause(kBetweenMovesMs);
    device().move(from);
    pause(kBetweenMovesMs);
    device().move(to);
}

} // namespace

namespace Vel_Toolkit {

void dragAndDrop(const QPoint& from, const QPoint& to, bool smoothly) {
    if (isSlowdownFlagOn())
        slowedDrag(from, to, smoothly);
    else
        plainDrag(from, to);
    pause(kBeforeReleaseMs);
    device().release(kLeft);
    pause(kAfterReleaseMs);
}

void dragAndDrop(const QString& name, const QString& destinationName, const QPoint& offset,
                 bool smoothly) {
    const Rox_PointOfInterest source = Detail::findOnGuiThread(name, nullptr);
    const QString sourceMiss = Detail::failureDetail();
    const Rox_PointOfInterest destination = Detail::findOnGuiThread(destinationName, nullptr);
    if (!source.getWidget() || !destination.getWidget()) {
        Detail::fail("dragAndDrop", name,
                     source.getWidget()
                         ? QStringLiteral("the destination ") + Detail::quoted(destinationName) +
                               QStringLiteral(": ") + Detail::failureDetail()
                         : QStringLiteral("the source: ") + sourceMiss);
        return;
    }
    dragAndDrop(source.getScreenCoordinates(), destination.getScreenCoordinates() + offset,
                smoothly);
}

void dragAndDrop(const QString& name, const QPoint& offset, bool smoothly) {
    const Rox_PointOfInterest source = Detail::findOnGuiThread(name, nullptr);
    if (!source.getWidget()) {
        Detail::failBecauseOfLast("dragAndDrop", name, QStringLiteral("the source was not found"));
        return;
    }
    const QPoint start = source.getScreenCoordinates();
    dragAndDrop(start, start + offset, smoothly);
}

void dragAndDropSmoothly(const QString& name, const QString& destinationName) {
    dragAndDrop(name, destinationName, QPoint(), true);
}

} // namespace Vel_Toolkit
