#include "Vel_DragAndDrop.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_InputTargets.h"
#include "Vel_KeyboardDevice.h"
#include "Vel_MouseDevice.h"
#include "Vel_Scheduling.h"
#include "Vel_Waits.h"

#include "Rox_PointOfInterest.h"
#include "TaskScheduler.h"

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <utility>

namespace {

constexpr Vel_MouseDevice::MouseButton kLeft = Vel_MouseDevice::LeftButton;
constexpr unsigned long kBeforePressMs = 500;
constexpr unsigned long kAfterPressMs = 200;
constexpr unsigned long kBetweenMovesMs = 200;
constexpr unsigned long kBeforeReleaseMs = 200;
constexpr unsigned long kAfterReleaseMs = 500;
constexpr unsigned long kWalkStepMs = 30;
// After the Escape that cancels a drop off its destination, before the button goes up.
constexpr unsigned long kAfterCancelMs = 200;
// How long the task sleeps at most between looks at a drag it handed to a worker. A drag always
// ends (its pauses are fixed), so the task looks again until it has.
constexpr int kWorkerLookMs = 1000;

// What a drag between named widgets checks: the press lands on the source, the drop on the
// destination. The forms that take points check nothing.
struct DragEnds {
    QPointer<QWidget> source;
    QPointer<QWidget> destination;
    bool dropChecked;                                       // false where no destination was named
    const Vel_Toolkit::Detail::ItemOnGuiThread* sourceItem; // the item pressed on, or null
};

Vel_MouseDevice& device() {
    return Vel_MouseDevice::mouse();
}

void pause(unsigned long milliseconds) {
    QThread::msleep(milliseconds);
}

// Right before the press of a checked drag: does it land on the source?
bool mayPress(const DragEnds* ends, const QPoint& from) {
    if (!ends)
        return true;
    QString whyNot;
    if (Vel_Toolkit::Detail::pressReachesTarget(ends->source, from, &whyNot, 0, ends->sourceItem))
        return true;
    return Vel_Toolkit::Detail::fail("dragAndDrop", QStringLiteral("no press: ") + whyNot);
}

bool slowedDrag(const QPoint& from, const QPoint& to, bool smoothly, const DragEnds* ends) {
    const boost::function<void()> step = [] { pause(kWalkStepMs); };
    device().walk(Vel_Toolkit::Detail::cursorPositionOnGuiThread(), from, step, false);
    pause(kBeforePressMs);
    if (!mayPress(ends, from))
        return false;
    device().press(kLeft);
    pause(kAfterPressMs);
    // Processing events is for the GUI thread's own loop only.
    device().walk(from, to, step, smoothly && Vel_Toolkit::Detail::isGuiThread());
    return true;
}

// There, back and there again: the drag starts on the first motion, and the target then sees
// the pointer arrive while the drag is under way.
bool plainDrag(const QPoint& from, const QPoint& to, const DragEnds* ends) {
    device().move(from);
    pause(kBeforePressMs);
    if (!mayPress(ends, from))
        return false;
    device().press(kLeft);
    pause(kAfterPressMs);
    device().move(to);
    pause(kBetweenMovesMs);
    device().move(from);
    pause(kBetweenMovesMs);
    device().move(to);
    return true;
}

// A drop that would not land on the destination is cancelled with Escape, the drag's own key,
// before the button goes up: the Escape goes to the drag, which holds the pointer, wherever the
// keyboard focus is.
void cancelIfOffTheDestination(const DragEnds* ends, const QPoint& to) {
    if (!ends || !ends->dropChecked)
        return;
    QString whyNot;
    if (Vel_Toolkit::Detail::dropReachesTarget(ends->destination, to, &whyNot))
        return;
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    if (keyboard.press(Qt::Key_Escape, false, false))
        keyboard.release(Qt::Key_Escape, false, false);
    Vel_Toolkit::Detail::fail("dragAndDrop", QStringLiteral("drop cancelled: ") + whyNot);
    pause(kAfterCancelMs);
}

void drag(const QPoint& from, const QPoint& to, bool smoothly, const DragEnds* ends) {
    const bool pressed = Vel_Toolkit::isSlowdownFlagOn() ? slowedDrag(from, to, smoothly, ends)
                                                         : plainDrag(from, to, ends);
    if (!pressed)
        return;
    pause(kBeforeReleaseMs);
    cancelIfOffTheDestination(ends, to);
    device().release(kLeft);
    pause(kAfterReleaseMs);
}

// A drag made from the testing task would hold the GUI thread in its pauses, and the drag's own
// loop (QDrag::exec) could never run: a worker makes the drag, as a threaded mouse action does,
// while the task sleeps and the application handles it. The worker's failure reason becomes the
// task's. Smoothly only means processing events on the GUI thread, which the worker leaves to
// the application's own loop.
class DragWorker : public QThread {
public:
    explicit DragWorker(std::function<void()> work) : work_(std::move(work)) {}
    QString reason; // read once the worker has finished

protected:
    void run() override {
        work_();
        reason = Vel_Toolkit::lastFailureReason();
        Vel_Toolkit::Detail::raceCheckerRelease(this); // the wait below is out of its sight
    }

private:
    std::function<void()> work_;
};

// True when the drag was handed to a worker and is done.
bool handedToWorker(const std::function<void()>& work) {
    if (!Vel_Toolkit::Detail::isGuiThread() || !TaskScheduler::instance()->currentTask())
        return false;
    DragWorker worker(work);
    worker.start();
    while (!worker.isFinished())
        Vel_Toolkit::Detail::waitUntil([&worker] { return worker.isFinished(); }, kWorkerLookMs);
    worker.wait();
    Vel_Toolkit::Detail::raceCheckerAcquire(&worker);
    if (worker.reason.isEmpty())
        Vel_Toolkit::Detail::clearFailureReason();
    else
        Vel_Toolkit::Detail::setFailureReason(worker.reason);
    return true;
}

} // namespace

namespace Vel_Toolkit {

void dragAndDrop(const QPoint& from, const QPoint& to, bool smoothly) {
    if (handedToWorker([=] { dragAndDrop(from, to, smoothly); }))
        return;
    drag(from, to, smoothly, nullptr);
}

void dragAndDrop(const QString& name, const QString& destinationName, const QPoint& offset,
                 bool smoothly) {
    if (handedToWorker([=] { dragAndDrop(name, destinationName, offset, smoothly); }))
        return;
    Detail::ItemOnGuiThread sourceItem;
    const Rox_PointOfInterest source = Detail::findOnGuiThread(name, nullptr, &sourceItem);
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
    const DragEnds ends{source.getWidget(), destination.getWidget(), true, sourceItem.itemOrNull()};
    drag(source.getScreenCoordinates(), destination.getScreenCoordinates() + offset, smoothly,
         &ends);
}

void dragAndDrop(const QString& name, const QPoint& offset, bool smoothly) {
    if (handedToWorker([=] { dragAndDrop(name, offset, smoothly); }))
        return;
    Detail::ItemOnGuiThread sourceItem;
    const Rox_PointOfInterest source = Detail::findOnGuiThread(name, nullptr, &sourceItem);
    if (!source.getWidget()) {
        Detail::failBecauseOfLast("dragAndDrop", name, QStringLiteral("the source was not found"));
        return;
    }
    const QPoint start = source.getScreenCoordinates();
    const DragEnds ends{source.getWidget(), nullptr, false, sourceItem.itemOrNull()};
    drag(start, start + offset, smoothly, &ends);
}

void dragAndDropSmoothly(const QString& name, const QString& destinationName) {
    dragAndDrop(name, destinationName, QPoint(), true);
}

} // namespace Vel_Toolkit
