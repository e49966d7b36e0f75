#include "Vel_Actionability.h"

#include "Vel_FailureReason.h"

#include "Vel_GuiThread.h"
#include "Vel_InputBackend.h"
#include "Vel_ScreenPixels.h"
#include "Vel_Waits.h"

#include "Rox_WindowOrder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <vector>

namespace {

using Vel_Platform::NativeWindow;
using Vel_Toolkit::Detail::Actionability;
using Vel_Toolkit::Detail::describeObject;
using Vel_Toolkit::Detail::Obstacle;

// Windows are opened from one another a few levels deep; a longer chain is a loop.
constexpr int kMaxWindowChain = 32;

Actionability obstacle(Obstacle kind, const QString& reason) {
    return Actionability{kind, reason};
}

QString pointText(const QPoint& point) {
    return QStringLiteral("(") + QString::number(point.x()) + QStringLiteral(", ") +
           QString::number(point.y()) + QStringLiteral(")");
}

// The widget window that `window` was opened from: its parent's window, else its transient
// parent's widget; null at the end of the chain.
const QWidget* openerOf(const QWidget* window) {
    if (const QWidget* parent = window->parentWidget())
        return parent->window();
    const QWindow* handle = window->windowHandle();
    const QWindow* transient = handle ? handle->transientParent() : nullptr;
    if (!transient)
        return nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (candidate->windowHandle() == transient)
            return candidate;
    return nullptr;
}

// Whether `window` was opened from `ancestor`, directly or through other windows (or is it).
bool openedFrom(const QWidget* window, const QWidget* ancestor) {
    const QWidget* current = window;
    for (int depth = 0; current && depth < kMaxWindowChain; ++depth) {
        if (current == ancestor)
            return true;
        current = openerOf(current);
    }
    return false;
}

bool isPopupWindow(const QWidget* window) {
    return window->windowType() == Qt::Popup;
}

// A popup in a reason: unnamed popups are named by what they belong to (a combo box's list is
// its child, a completer's list has the completed field as its focus proxy).
QString describePopup(const QWidget* popup) {
    QString text = describeObject(popup);
    const QWidget* owner = popup->parentWidget() ? popup->parentWidget() : popup->focusProxy();
    if (popup->objectName().isEmpty() && owner)
        text += QStringLiteral(" of ") + describeObject(owner);
    return text;
}

std::shared_ptr<Vel_Platform::Vel_InputBackend> backend() {
    return Vel_Platform::inputBackend();
}

bool isOurs(NativeWindow window) {
    for (QWindow* ours : QGuiApplication::allWindows())
        if (ours->handle() && static_cast<NativeWindow>(ours->winId()) == window)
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
            return QStringLiteral("this application's window ") + describeObject(widget);
    }
    return isOurs(window) ? QStringLiteral("a window of this application")
                          : QStringLiteral("window 0x") + QString::number(window, 16) +
                                QStringLiteral(" of another application");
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

// Whether the application shows a window that could hold the keyboard focus.
bool showsAWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (window->isVisible() && type != Qt::ToolTip && type != Qt::SplashScreen &&
            !window->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
            return true;
    }
    return false;
}

QWidget* widgetOfWindow(const QWindow* window) {
    if (!window)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

} // namespace

namespace Vel_Toolkit {
namespace Detail {

QString describeWindow(const QWidget* window) {
    if (!window)
        return QStringLiteral("no window");
    const QString title = window->windowTitle();
    if (!title.isEmpty())
        return QStringLiteral("the window ") + quoted(title);
    return QStringLiteral("the window ") + describeObject(window);
}

QWidget* modalBlockerOf(const QWidget* target) {
    if (!target)
        return nullptr;
    const QWidget* window = target->window();
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        if (candidate == window || !candidate->isVisible() || !candidate->isModal())
            continue;
        // What was opened from the modal window (a popup of its combo box, a dialog of its
        // own) takes input.
        if (openedFrom(window, candidate))
            continue;
        if (candidate->windowModality() == Qt::ApplicationModal || openedFrom(candidate, window))
            return candidate;
    }
    return nullptr;
}

QWidget* popupOutside(const QWidget* target) {
    QWidget* active = QApplication::activePopupWidget();
    if (!active || !target)
        return nullptr;
    // A press on any popup of the open chain reaches it: a menu passes presses on to the menus
    // it was opened from.
    const QWidget* window = target->window();
    if (isPopupWindow(window) && window->isVisible())
        return nullptr;
    return active;
}

QRect visiblePart(const QWidget* target) {
    if (!target)
        return QRect();
    QRect part(target->mapToGlobal(QPoint(0, 0)), target->size());
    for (const QWidget* widget = target; !widget->isWindow() && widget->parentWidget();) {
        widget = widget->parentWidget();
        part &= QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens |= screen->geometry();
    return screens.isEmpty() ? part : (part & screens);
}

bool scrollIntoView(QWidget* target) {
    if (!target)
        return false;
    bool scrolled = false;
    for (QWidget* widget = target; !widget->isWindow() && widget->parentWidget();) {
        widget = widget->parentWidget();
        auto* area = qobject_cast<QScrollArea*>(widget);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(target))
            continue;
        const int horizontal = area->horizontalScrollBar()->value();
        const int vertical = area->verticalScrollBar()->value();
        // Innermost first: the outer areas then bring the scrolled inner part into their view.
        area->ensureWidgetVisible(target);
        scrolled = scrolled || horizontal != area->horizontalScrollBar()->value() ||
                   vertical != area->verticalScrollBar()->value();
    }
    return scrolled;
}

Actionability targetObstacle(QWidget* target, const QPoint& point) {
    if (!target)
        return obstacle(Obstacle::Gone, QStringLiteral("the target is gone"));
    if (!target->isVisible())
        return obstacle(Obstacle::Hidden, describeObject(target) + QStringLiteral(" is hidden"));
    if (!target->isEnabled())
        return obstacle(Obstacle::Disabled,
                        describeObject(target) + QStringLiteral(" is disabled"));
    if (const QWidget* modal = modalBlockerOf(target))
        return obstacle(Obstacle::Blocked, describeWindow(modal) +
                                               QStringLiteral(" (modal) blocks ") +
                                               describeObject(target->window()));
    if (const QWidget* popup = popupOutside(target))
        return obstacle(Obstacle::Popup, QStringLiteral("the popup ") + describePopup(popup) +
                                             QStringLiteral(" is open over it"));
    QString offScreen;
    if (!Vel_ScreenPixels::onScreen(point, &offScreen))
        return obstacle(Obstacle::OffScreen, offScreen);
    const QRect shown = visiblePart(target);
    if (shown.isEmpty())
        return obstacle(Obstacle::OutOfView, QStringLiteral("no part of ") +
                                                 describeObject(target) +
                                                 QStringLiteral(" is in view (its parents show "
                                                                "none of it)"));
    if (!shown.contains(point))
        return obstacle(Obstacle::OutOfView,
                        pointText(point) + QStringLiteral(" is outside the part of ") +
                            describeObject(target) + QStringLiteral(" that is in view"));
    return Actionability{};
}

Actionability windowObstacle(QWidget* target, const QPoint& point, bool* known) {
    *known = false;
    if (!target)
        return obstacle(Obstacle::Gone, QStringLiteral("the target is gone"));
    const NativeWindow expected = static_cast<NativeWindow>(target->window()->effectiveWinId());
    const std::shared_ptr<Vel_Platform::Vel_InputBackend> input = backend();
    // The window system answers in its own (device) pixels.
    const QPoint pixel = Vel_ScreenPixels::toDevicePixels(point);
    const NativeWindow atPoint =
        input ? input->topLevelWindowAt(pixel.x(), pixel.y(), ourInputTransparentWindows())
              : Vel_Platform::kUnknownWindow;
    if (atPoint == Vel_Platform::kUnknownWindow)
        return Actionability{};
    *known = true;
    if (atPoint != expected)
        return obstacle(Obstacle::Covered,
                        QStringLiteral("at ") + pointText(point) + QStringLiteral(" the top is ") +
                            describeNativeWindow(atPoint) + QStringLiteral(", not the window of ") +
                            describeObject(target));
    return Actionability{};
}

Actionability widgetObstacle(QWidget* target, const QPoint& point, bool windowKnown) {
    if (!target)
        return obstacle(Obstacle::Gone, QStringLiteral("the target is gone"));
    QWidget* under =
        windowKnown ? widgetOfWindowAt(target->window(), point) : QApplication::widgetAt(point);
    if (under == target || target->isAncestorOf(under))
        return Actionability{};
    return obstacle(Obstacle::Covered, QStringLiteral("at ") + pointText(point) +
                                           QStringLiteral(" is ") + describeObject(under) +
                                           QStringLiteral(", not ") + describeObject(target));
}

Actionability keyActionability(const QWidget* target) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Actionability{}; // no windows to tell apart
    // An open popup holds the keyboard grab: keys go to it.
    if (QApplication::activePopupWidget())
        return Actionability{};
    const std::shared_ptr<Vel_Platform::Vel_InputBackend> input = backend();
    const NativeWindow focus = input ? input->keyboardFocusWindow() : Vel_Platform::kUnknownWindow;
    if (focus != Vel_Platform::kUnknownWindow && !isOurs(focus))
        return obstacle(Obstacle::FocusElsewhere,
                        QStringLiteral("the keyboard focus is in ") + describeNativeWindow(focus));
    // The window system may send the keys to one of our windows (the focus on the root goes to
    // the window under the pointer) while Qt has no focus window: Qt then drops them.
    QWindow* focusWindow = QGuiApplication::focusWindow();
    if (!focusWindow && QApplication::activeWindow())
        focusWindow = QApplication::activeWindow()->windowHandle();
    if (!focusWindow && showsAWindow())
        return obstacle(Obstacle::NoFocus,
                        QStringLiteral("no window of the application has the keyboard focus"));
    if (target && focusWindow && target->window()->windowHandle() != focusWindow) {
        const QWidget* holder = widgetOfWindow(focusWindow);
        return obstacle(Obstacle::FocusElsewhere,
                        QStringLiteral("the keyboard focus is in ") +
                            (holder ? describeWindow(holder) : QStringLiteral("another window")) +
                            QStringLiteral(", not in the window of ") + describeObject(target));
    }
    return Actionability{};
}

Actionability actionability(QWidget* target, const QPoint& point, ActionKind kind) {
    if (kind == ActionKind::Keys) {
        if (!target)
            return keyActionability(nullptr);
        Actionability found = targetObstacle(target, target->mapToGlobal(target->rect().center()));
        if (found.obstacle == Obstacle::Gone || found.obstacle == Obstacle::Hidden ||
            found.obstacle == Obstacle::Disabled || found.obstacle == Obstacle::Blocked)
            return found;
        return keyActionability(target);
    }
    Actionability found = targetObstacle(target, point);
    if (!found.ok())
        return found;
    bool known = false;
    found = windowObstacle(target, point, &known);
    if (!found.ok())
        return found;
    return widgetObstacle(target, point, known);
}

Actionability actionabilityOnGuiThread(QWidget* target, const QPoint& point, ActionKind kind) {
    Actionability result{Obstacle::Gone, QStringLiteral("the check could not run")};
    const QPointer<QWidget> guarded(target);
    runOnGuiThread([&] {
        result = target && !guarded
                     ? Actionability{Obstacle::Gone, QStringLiteral("the target is gone")}
                     : actionability(guarded, point, kind);
    });
    return result;
}

namespace {

bool windowIsElsewhere(const Rox_PointOfInterest& poi) {
    bool known = false;
    Actionability found;
    runOnGuiThread(
        [&] { found = windowObstacle(poi.getWidget(), poi.getScreenCoordinates(), &known); });
    return found.obstacle == Obstacle::Covered;
}

} // namespace

Rox_PointOfInterest aimOnceTheWindowIsThere(const Rox_PointOfInterest& poi,
                                            const std::function<Rox_PointOfInterest()>& aimAgain) {
    if (!poi.getWidget() || !windowIsElsewhere(poi))
        return poi;
    Rox_PointOfInterest aimed = poi;
    waitUntil(
        [&] {
            aimed = aimAgain();
            return !aimed.getWidget() || !windowIsElsewhere(aimed);
        },
        kWindowPlacementWaitMs);
    return aimed;
}

} // namespace Detail
} // namespace Vel_Toolkit
