#include "Vel_InputTargets.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_InputDelivery.h"

#include "Vel_InputBackend.h"
#include "Vel_QtCompat.h"
#include "Vel_ScreenPixels.h"

#include "Rox_WindowOrder.h"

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

using Vel_Toolkit::Detail::ItemOnGuiThread;

using Vel_Platform::NativeWindow;

// How long a press waits for the application to handle the pointer's arrival at its point.
constexpr int kPointerArrivalWaitMs = 500;
constexpr unsigned long kArrivalPollMs = 1;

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

std::shared_ptr<Vel_Platform::Vel_InputBackend> backend() {
    return Vel_Platform::inputBackend();
}

// The native windows of this application that exist on the display.
std::vector<NativeWindow> ourWindows() {
    std::vector<NativeWindow> windows;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle())
            windows.push_back(static_cast<NativeWindow>(window->winId()));
    }
    return windows;
}

bool isOurs(NativeWindow window) {
    for (NativeWindow ours : ourWindows())
        if (ours == window)
            return true;
    return false;
}

// Our windows that a press passes through: the drag's pixmap and others made transparent for
// input.
std::vector<NativeWindow> ourInputTransparentWindows() {
    std::vector<NativeWindow> windows;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle() && window->flags().testFlag(Qt::WindowTransparentForInput))
            windows.push_back(static_cast<NativeWindow>(window->winId()));
    }
    return windows;
}

QString describeNativeWindow(NativeWindow window) {
    if (window == Vel_Platform::kNoWindow)
        return QStringLiteral("no window");
    for (QWidget* widget : Rox_WindowOrder::topLevelWidgets()) {
        if (widget->windowHandle() && widget->windowHandle()->handle() &&
            static_cast<NativeWindow>(widget->windowHandle()->winId()) == window)
            return QStringLiteral("this application's window ") +
                   Vel_Toolkit::Detail::describeObject(widget);
    }
    return isOurs(window) ? QStringLiteral("a window of this application")
                          : QStringLiteral("window 0x") + QString::number(window, 16) +
                                QStringLiteral(" of another application");
}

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

// The widget of `window` under `point`, or null. Used once the window system has said that
// `window` is on top there: QApplication::widgetAt asks Qt which of its windows is on top, and
// during a drag Qt 6 answers with the drag's pixmap window (Qt 5 looks through it).
QWidget* widgetOfWindowAt(QWidget* window, const QPoint& point) {
    const QPoint local = window->mapFromGlobal(point);
    if (!window->rect().contains(local))
        return nullptr;
    QWidget* child = window->childAt(local);
    return child ? child : window;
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
    const NativeWindow expected = static_cast<NativeWindow>(guarded->window()->effectiveWinId());
    const std::shared_ptr<Vel_Platform::Vel_InputBackend> input = backend();
    // The window system answers in its own (device) pixels.
    const QPoint pixel = Vel_ScreenPixels::toDevicePixels(point);
    const NativeWindow atPoint =
        input ? input->topLevelWindowAt(pixel.x(), pixel.y(), ourInputTransparentWindows())
              : Vel_Platform::kUnknownWindow;
    if (atPoint != Vel_Platform::kUnknownWindow) {
        if (atPoint != expected)
            return fail(QStringLiteral("at ") + pointText(point) + QStringLiteral(" the top is ") +
                        describeNativeWindow(atPoint) + QStringLiteral(", not the window of ") +
                        Vel_Toolkit::Detail::describeObject(guarded));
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
    QWidget* under = atPoint != Vel_Platform::kUnknownWindow
                         ? widgetOfWindowAt(guarded->window(), point)
                         : QApplication::widgetAt(point);
    if (under != guarded && !guarded->isAncestorOf(under))
        return fail(QStringLiteral("at ") + pointText(point) + QStringLiteral(" is ") +
                    Vel_Toolkit::Detail::describeObject(under) + QStringLiteral(", not ") +
                    Vel_Toolkit::Detail::describeObject(guarded));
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

bool keysReachThisApplication(QString* whyNot) {
    bool ours = false;
    QString reason;
    runOnGuiThread([&] {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            ours = true; // no windows to tell apart
            return;
        }
        if (QApplication::activePopupWidget()) {
            ours = true;
            return;
        }
        const std::shared_ptr<Vel_Platform::Vel_InputBackend> input = backend();
        const NativeWindow focus =
            input ? input->keyboardFocusWindow() : Vel_Platform::kUnknownWindow;
        ours = focus == Vel_Platform::kUnknownWindow || isOurs(focus);
        if (!ours)
            reason = QStringLiteral("the keyboard focus is in ") + describeNativeWindow(focus);
    });
    if (!ours && whyNot)
        *whyNot = reason.isEmpty() ? QStringLiteral("the check could not run") : reason;
    return ours;
}

bool keysMayGo(const char* operation) {
    QString whyNot;
    if (keysReachThisApplication(&whyNot))
        return true;
    return fail(operation, QStringLiteral("no key sent: ") + whyNot);
}

} // namespace Detail
} // namespace Vel_Toolkit
