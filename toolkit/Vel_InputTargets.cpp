#include "Vel_InputTargets.h"

#include "Vel_Actionability.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_InputDelivery.h"
#include "Vel_Waits.h"

#include "Vel_QtCompat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <vector>

namespace {

using Vel_Toolkit::Detail::Actionability;
using Vel_Toolkit::Detail::ItemOnGuiThread;

// How long a press waits for the application to handle the pointer's arrival at its point.
constexpr int kPointerArrivalWaitMs = 500;
constexpr unsigned long kArrivalPollMs = 1;
// How long keys wait for the focus to come back to a window of the application.
constexpr int kFocusReturnWaitMs = 1000;

// The last pointer position the application has handled, from the mouse events its windows
// receive from the window system. Watched from the application object's construction.
class PointerWatcher : public QObject {
public:
    QPoint lastSeen() const { return lastSeen_; }
    bool hasSeen() const { return seen_; }
    quint64 buttonEvents() const { return buttonEvents_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWindowType())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            ++buttonEvents_;
            note(Vel_QtCompat::eventGlobalPos(static_cast<QMouseEvent*>(event)));
            break;
        case QEvent::MouseMove:
            note(Vel_QtCompat::eventGlobalPos(static_cast<QMouseEvent*>(event)));
            break;
        case QEvent::Enter:
            if (auto* enter = dynamic_cast<QEnterEvent*>(event))
                note(Vel_QtCompat::eventGlobalPos(enter));
            break;
        default:
            break;
        }
        return false;
    }

private:
    void note(const QPoint& point) {
        lastSeen_ = point;
        seen_ = true;
    }
    QPoint lastSeen_;
    bool seen_ = false;
    quint64 buttonEvents_ = 0;
};

// Not a child of the application, and no start-up routine: the library may be unloaded
// before the application goes, and neither may then point into it. Made on first use (a press
// check, or the first pointer move of an operation) and deleted at unload, which also takes
// it off the application's filters.
struct WatcherHolder {
    QPointer<PointerWatcher> watcher;
    ~WatcherHolder() { delete watcher.data(); }
};

WatcherHolder& watcherHolder() {
    static WatcherHolder holder;
    return holder;
}

QPointer<PointerWatcher>& watcherSlot() {
    return watcherHolder().watcher;
}

} // namespace

namespace Vel_Toolkit {
namespace Detail {

void watchPointerArrivals() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || watcherSlot() || !isGuiThread())
        return;
    auto* watcher = new PointerWatcher;
    application->installEventFilter(watcher);
    watcherSlot() = watcher;
}

} // namespace Detail
} // namespace Vel_Toolkit

namespace {

QString pointText(const QPoint& point) {
    return QStringLiteral("(") + QString::number(point.x()) + QStringLiteral(", ") +
           QString::number(point.y()) + QStringLiteral(")");
}

// Lets the application handle the events of the pointer's arrival at `point`, and the button
// events of the operation sent so far (until it has handled `buttonEvents` in all): a target may
// react to them (go away on Enter, or on the click before). Bounded: the events may never come
// (the pointer was put there by someone else while another window was under it).
void waitForTheApplication(const QPoint& point, quint64 buttonEvents) {
    const PointerWatcher* watcher = watcherSlot();
    if (!watcher)
        return;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!watcherSlot())
            return;
        if (watcher->hasSeen() && watcher->lastSeen() == point &&
            watcher->buttonEvents() >= buttonEvents)
            return;
        if (clock.elapsed() >= kPointerArrivalWaitMs)
            return;
        QThread::msleep(kArrivalPollMs);
    }
}

// The item a press at `point` lands on is `item`; `whyNot` says what is there otherwise.
bool pressLandsOnItem(const ItemOnGuiThread& named, const QPoint& point, QString* whyNot) {
    const Rox_ItemNodes::Item& item = named.item;
    const QString& text = named.text;
    if (!item.valid()) {
        if (whyNot)
            *whyNot = QStringLiteral("the item ") + Vel_Toolkit::Detail::quoted(text) +
                      QStringLiteral(" went away as the pointer arrived");
        return false;
    }
    const Rox_ItemNodes::Item at = Rox_ItemNodes::itemAt(item.holder, point);
    if (Rox_ItemNodes::isPressOn(item, at))
        return true;
    if (whyNot)
        *whyNot = QStringLiteral("at ") + pointText(point) + QStringLiteral(" is ") +
                  (at.valid() ? QStringLiteral("the item ") +
                                    Vel_Toolkit::Detail::quoted(Rox_ItemNodes::itemText(at))
                              : QStringLiteral("no item")) +
                  QStringLiteral(" of ") + Vel_Toolkit::Detail::describeObject(item.holder) +
                  QStringLiteral(", not the item ") + Vel_Toolkit::Detail::quoted(text);
    return false;
}

bool checkPress(QWidget* target, const QPoint& point, bool waitForArrival, quint64 buttonEvents,
                const ItemOnGuiThread* item, QString* whyNot) {
    // The text is taken before the pointer's arrival is handled: the item may go with it.
    if (item && item->item.holder != target)
        item = nullptr; // an item is checked only on the widget that holds it
    const QPointer<QWidget> guarded(target);
    auto fail = [whyNot](const QString& reason) {
        if (whyNot)
            *whyNot = reason;
        return false;
    };
    auto gone = [&] { return !guarded || !guarded->isVisible(); };
    if (gone())
        return fail(QStringLiteral("the target is gone or hidden"));
    Actionability found = Vel_Toolkit::Detail::targetObstacle(guarded, point);
    if (!found.ok())
        return fail(found.reason);
    bool windowKnown = false;
    found = Vel_Toolkit::Detail::windowObstacle(guarded, point, &windowKnown);
    if (!found.ok())
        return fail(found.reason);
    if (windowKnown) {
        if (waitForArrival) {
            // Everything the pointer's way there caused (the window's Enter, a child's Enter
            // that hides it) is handled before the target is looked at again; the arrival seen
            // by the watcher can come before the events that follow from it.
            Vel_Devices::awaitInjectedInputHandled();
            waitForTheApplication(point, buttonEvents);
        }
        if (gone())
            return fail(QStringLiteral("the target went away as the pointer arrived"));
    }
    found = Vel_Toolkit::Detail::widgetObstacle(guarded, point, windowKnown);
    if (!found.ok())
        return fail(found.reason);
    return !item || pressLandsOnItem(*item, point, whyNot);
}

bool checkOnGuiThread(QWidget* target, const QPoint& point, bool waitForArrival,
                      quint64 buttonEvents, const ItemOnGuiThread* item, QString* whyNot) {
    bool reaches = false;
    QString reason;
    const QPointer<QWidget> guarded(target);
    Vel_Toolkit::Detail::runOnGuiThread(
        [&] { reaches = checkPress(guarded, point, waitForArrival, buttonEvents, item, &reason); });
    if (!reaches && whyNot)
        *whyNot = reason.isEmpty() ? QStringLiteral("the check could not run") : reason;
    return reaches;
}

} // namespace

namespace Vel_Toolkit {
namespace Detail {

bool pressReachesTarget(QWidget* target, const QPoint& point, QString* whyNot,
                        quint64 buttonEventsHandled, const ItemOnGuiThread* item) {
    return checkOnGuiThread(target, point, true, buttonEventsHandled, item, whyNot);
}

bool dropReachesTarget(QWidget* target, const QPoint& point, QString* whyNot) {
    return checkOnGuiThread(target, point, false, 0, nullptr, whyNot);
}

quint64 buttonEventsHandled() {
    quint64 count = 0;
    runOnGuiThread([&] {
        if (const PointerWatcher* watcher = watcherSlot())
            count = watcher->buttonEvents();
    });
    return count;
}

namespace {

Actionability keysNow() {
    Actionability found{Obstacle::NoFocus, QStringLiteral("the check could not run")};
    runOnGuiThread([&] { found = keyActionability(nullptr); });
    return found;
}

} // namespace

bool keysReachThisApplication(QString* whyNot) {
    const Actionability found = keysNow();
    if (!found.ok() && whyNot)
        *whyNot = found.reason;
    return found.ok();
}

bool keysMayGo(const char* operation) {
    Actionability found = keysNow();
    // A window that has just closed gives the focus back through the window manager, a moment
    // later: that moment is waited for, not a focus that is elsewhere.
    if (found.obstacle == Obstacle::NoFocus && isGuiThread())
        waitUntil(
            [&] {
                found = keysNow();
                return found.obstacle != Obstacle::NoFocus;
            },
            kFocusReturnWaitMs);
    if (found.ok())
        return true;
    return fail(operation, QStringLiteral("no key sent: ") + found.reason);
}

} // namespace Detail
} // namespace Vel_Toolkit
