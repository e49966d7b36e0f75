// Without a window manager nothing gives a window the focus after a dialog closes, so typing
// would go nowhere: a script activates the window it wants to type into.
#include "Vel_ActivateWindow.h"

#include "Vel_FailureReason.h"
#include "Vel_NameResolution.h"
#include "Vel_Waits.h"

#include "Rox_NameEngine.h"
#include "Rox_WindowOrder.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

const char* const kOperation = "activateWindow";

// Visible windows first, by object name and then by title (as written, or as shown: Qt's "[*]"
// placeholder taken out), so that a hidden namesake (a closed
// dialog kept for reuse) never takes the place of the one on screen; of two visible namesakes,
// the one shown or raised last, as name resolution chooses (Qt's own list is in hash order).
QWidget* visibleTopLevelNamed(const QString& name) {
    const QWidgetList windows = Rox_WindowOrder::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->objectName() == name)
            return window;
    }
    for (QWidget* window : windows) {
        if (window->isVisible() &&
            (window->windowTitle() == name ||
             Rox_NameEngine::shownWindowTitle(window->windowTitle()) == name))
            return window;
    }
    return nullptr;
}

QWidget* windowNamed(const QString& name) {
    if (QWidget* window = visibleTopLevelNamed(name))
        return window;
    QWidget* widget = Vel_Toolkit::fullyResolveNameToWidget(name);
    return widget ? widget->window() : nullptr;
}

void requestActivation(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace

namespace Vel_Toolkit {

bool activateWindow(const QString& name, int timeoutMs) {
    Detail::clearFailureReason();
    if (name.isEmpty())
        return Detail::fail(kOperation, name, QStringLiteral("an empty name names no window"));
    QPointer<QWidget> window = windowNamed(name);
    if (!window)
        return Detail::fail(kOperation, name, QStringLiteral("no window has that name"));
    if (!window->isVisible())
        return Detail::fail(kOperation, name,
                            Detail::describeObject(window) + QStringLiteral(" is hidden"));
    requestActivation(window);
    // A request can be lost while the server is still mapping the window: ask again each look.
    const bool active = Detail::waitUntil(
        [&window] {
            if (!window)
                return true;
            if (QApplication::activeWindow() == window)
                return true;
            requestActivation(window);
            return false;
        },
        timeoutMs);
    if (!window)
        return Detail::fail(kOperation, name, QStringLiteral("the window went away"));
    if (!active) {
        return Detail::fail(
            kOperation, name,
            Detail::describeObject(window) + QStringLiteral(" is not active after ") +
                QString::number(timeoutMs) + QStringLiteral(" ms; the active window is ") +
                Detail::describeObject(QApplication::activeWindow()));
    }
    return true;
}

} // namespace Vel_Toolkit
