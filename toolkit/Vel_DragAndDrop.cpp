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

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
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
// A drag the application still holds after the pause that follows the release is given this
// long, in all, to end (its drop, or its leave) before the drag is said not to have ended.
constexpr int kDragEndBoundMs = 2000;
// Between looks at a drag that has not ended yet.
constexpr unsigned long kDragEndPollMs = 20;

Vel_MouseDevice& device() {
    return Vel_MouseDevice::mouse();
}

void pause(unsigned long milliseconds) {
    QThread::msleep(milliseconds);
}

// What a drag between named widgets checks: the press lands on the source, the drop on the
// destination. The forms that take points check only that a drag the application made was
// dropped somewhere.
struct DragEnds {
    QString sourceName;
    QPointer<QWidget> source;
    QPointer<QWidget> destination;
    bool dropChecked;                                       // false where no destination was named
    const Vel_Toolkit::Detail::ItemOnGuiThread* sourceItem; // the item pressed on, or null
};

bool within(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* w = widget; w && ancestor; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// The widget a drop at `point` is given to, as Qt chooses it: the widget there or the nearest
// of its parents in its window that takes drops; null when none does.
QWidget* dropTakerAt(const QPoint& point) {
    QWidget* widget = QApplication::widgetAt(point);
    while (widget && !widget->acceptDrops() && !widget->isWindow())
        widget = widget->parentWidget();
    return widget && widget->acceptDrops() ? widget : nullptr;
}

// What the application's own drag machinery made of the pointer's travel, from the drag events
// its windows and widgets receive: whether a drag got under way, whether the destination saw
// it, and whether the drop was taken. A window's drop event is only answered once its widget
// has handled it, so that one is delivered here at once and its answer read (what QDrag::exec
// returns to the source is made from that answer); installed right before the press, this
// filter is the application's last, so every other filter still sees the event once. Lives and
// is read on the GUI thread only.
class DropWatcher : public QObject {
public:
    explicit DropWatcher(QWidget* destination) : destination_(destination) {}

    bool dragSeen = false;           // a window of the application received a drag event
    bool inFlight = false;           // entered or moved, and neither dropped nor left since
    bool destinationReached = false; // the destination or a widget in it got a drag event
    bool dropDelivered = false;
    bool dropAccepted = false;
    QPointer<QWidget> dropReceiver; // the widget the drop was given to

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave &&
            type != QEvent::Drop)
            return false;
        if (!watched->isWindowType()) {
            QWidget* widget = qobject_cast<QWidget*>(watched);
            if (type == QEvent::Drop)
                dropReceiver = widget;
            else if (type != QEvent::DragLeave && destination_ && within(widget, destination_))
                destinationReached = true;
            return false;
        }
        if (type == QEvent::DragLeave) {
            inFlight = false;
            return false;
        }
        dragSeen = true;
        if (type != QEvent::Drop) {
            inFlight = true;
            return false;
        }
        if (delivering_)
            return false;
        delivering_ = true;
        QCoreApplication::sendEvent(watched, event);
        delivering_ = false;
        inFlight = false;
        dropDelivered = true;
        dropAccepted = event->isAccepted();
        if (released_) {
            // Let go while the drop was being handled (a dialog of the destination's own):
            // gone once the loop that delivered it is back.
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return true; // delivered above
    }

public:
    // Ends the watch; the watcher is gone at once unless it is delivering a drop.
    void release() {
        if (delivering_)
            released_ = true;
        else
            delete this;
    }

private:
    QPointer<QWidget> destination_;
    bool delivering_ = false;
    bool released_ = false;
};

// Why no drop was taken where the drag asked for one, or empty when it was; on the GUI thread.
// `destination` is null for the forms that name no destination: any drop taken will do.
QString refusalOf(const DropWatcher& watcher, const DragEnds* ends, const QPoint& to) {
    using Vel_Toolkit::Detail::describeObject;
    const QWidget* destination = ends && ends->dropChecked ? ends->destination.data() : nullptr;
    const bool named = ends && ends->dropChecked;
    if (!watcher.dragSeen) {
        // A press, moves and a release the application made no drag of: a selection swept over
        // items, a splitter or a slider moved. A refusal only where a drop was to be taken.
        const QWidget* taker = dropTakerAt(to);
        if (named && within(taker, destination))
            return QStringLiteral("no drag started: ") + describeObject(destination) +
                   QStringLiteral(" takes drops, but the application made no drag of the press "
                                  "on the source");
        return QString();
    }
    if (watcher.inFlight)
        return QStringLiteral("no drop: the drag had not ended ") +
               QString::number(kAfterReleaseMs + kDragEndBoundMs) +
               QStringLiteral(" ms after the release");
    if (watcher.dropAccepted) {
        // A receiver that went while it handled the drop cannot be told apart: it took it.
        if (!named || !watcher.dropReceiver || within(watcher.dropReceiver, destination))
            return QString();
        return QStringLiteral("no drop on the destination: the drop was taken by ") +
               describeObject(watcher.dropReceiver) + QStringLiteral(", not by ") +
               describeObject(destination);
    }
    if (watcher.dropDelivered)
        return QStringLiteral("no drop: ") +
               describeObject(watcher.dropReceiver ? watcher.dropReceiver.data() : destination) +
               QStringLiteral(" refused the drop");
    if (!named)
        return QStringLiteral("no drop: nothing took the drag");
    if (watcher.destinationReached)
        return QStringLiteral("no drop: ") + describeObject(destination) +
               QStringLiteral(" did not accept the drag");
    return QStringLiteral("no drop: ") + describeObject(destination) +
           QStringLiteral(" takes no drops");
}

// A DropWatcher for the length of one drag, made, read and let go on the GUI thread.
class WatchedDrop {
public:
    explicit WatchedDrop(const DragEnds* ends) : ends_(ends) {
        QWidget* destination = ends && ends->dropChecked ? ends->destination.data() : nullptr;
        Vel_Toolkit::Detail::runOnGuiThread([&] {
            if (QCoreApplication* application = QCoreApplication::instance()) {
                watcher_ = new DropWatcher(destination);
                application->installEventFilter(watcher_);
            }
        });
    }
    ~WatchedDrop() {
        DropWatcher* watcher = watcher_;
        if (!watcher)
            return;
        // Queued when the GUI thread did not take the call up in time: it runs there later.
        if (!Vel_Toolkit::Detail::runOnGuiThread([watcher] { watcher->release(); }))
            QMetaObject::invokeMethod(
                watcher, [watcher] { watcher->release(); }, Qt::QueuedConnection);
    }
    WatchedDrop(const WatchedDrop&) = delete;
    WatchedDrop& operator=(const WatchedDrop&) = delete;

    // After the release and its pause: fails the drag when no drop was taken where it should
    // have been. A drag still under way is looked at again, bounded; only a worker can wait for
    // it, since the GUI thread's own drag loop is what ends it.
    void judge(const QPoint& to) const {
        if (!watcher_) {
            Vel_Toolkit::Detail::fail("dragAndDrop",
                                      QStringLiteral("no drop could be seen: the application "
                                                     "did not take up the watch"));
            return;
        }
        // What stands when the GUI thread does not answer the look.
        QString refusal = QStringLiteral("no drop could be seen: the application did not answer");
        bool inFlight = false;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            Vel_Toolkit::Detail::runOnGuiThread([&] {
                inFlight = watcher_->inFlight;
                refusal = refusalOf(*watcher_, ends_, to);
            });
            if (!inFlight || Vel_Toolkit::Detail::isGuiThread() ||
                clock.elapsed() >= kDragEndBoundMs)
                break;
            pause(kDragEndPollMs);
        }
        if (refusal.isEmpty())
            return;
        if (ends_)
            Vel_Toolkit::Detail::fail("dragAndDrop", ends_->sourceName, refusal);
        else
            Vel_Toolkit::Detail::fail("dragAndDrop", refusal);
    }

private:
    const DragEnds* ends_;
    DropWatcher* watcher_ = nullptr;
};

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
// keyboard focus is. True when it was cancelled.
bool cancelledOffTheDestination(const DragEnds* ends, const QPoint& to) {
    if (!ends || !ends->dropChecked)
        return false;
    QString whyNot;
    if (Vel_Toolkit::Detail::dropReachesTarget(ends->destination, to, &whyNot))
        return false;
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    if (keyboard.press(Qt::Key_Escape, false, false))
        keyboard.release(Qt::Key_Escape, false, false);
    Vel_Toolkit::Detail::fail("dragAndDrop", QStringLiteral("drop cancelled: ") + whyNot);
    pause(kAfterCancelMs);
    return true;
}

void drag(const QPoint& from, const QPoint& to, bool smoothly, const DragEnds* ends) {
    // Watching from before the press: the drag starts on the first motion after it.
    const WatchedDrop watched(ends);
    const bool pressed = Vel_Toolkit::isSlowdownFlagOn() ? slowedDrag(from, to, smoothly, ends)
                                                         : plainDrag(from, to, ends);
    if (!pressed)
        return;
    pause(kBeforeReleaseMs);
    const bool cancelled = cancelledOffTheDestination(ends, to);
    device().release(kLeft);
    pause(kAfterReleaseMs);
    if (!cancelled)
        watched.judge(to);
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
    Detail::clearFailureReason();
    drag(from, to, smoothly, nullptr);
}

void dragAndDrop(const QString& name, const QString& destinationName, const QPoint& offset,
                 bool smoothly) {
    if (handedToWorker([=] { dragAndDrop(name, destinationName, offset, smoothly); }))
        return;
    Detail::clearFailureReason();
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
    const DragEnds ends{name, source.getWidget(), destination.getWidget(), true,
                        sourceItem.itemOrNull()};
    drag(source.getScreenCoordinates(), destination.getScreenCoordinates() + offset, smoothly,
         &ends);
}

void dragAndDrop(const QString& name, const QPoint& offset, bool smoothly) {
    if (handedToWorker([=] { dragAndDrop(name, offset, smoothly); }))
        return;
    Detail::clearFailureReason();
    Detail::ItemOnGuiThread sourceItem;
    const Rox_PointOfInterest source = Detail::findOnGuiThread(name, nullptr, &sourceItem);
    if (!source.getWidget()) {
        Detail::failBecauseOfLast("dragAndDrop", name, QStringLiteral("the source was not found"));
        return;
    }
    const QPoint start = source.getScreenCoordinates();
    const DragEnds ends{name, source.getWidget(), nullptr, false, sourceItem.itemOrNull()};
    drag(start, start + offset, smoothly, &ends);
}

void dragAndDropSmoothly(const QString& name, const QString& destinationName) {
    dragAndDrop(name, destinationName, QPoint(), true);
}

} // namespace Vel_Toolkit
