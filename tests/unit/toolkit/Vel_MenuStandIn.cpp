#include "Vel_MenuStandIn.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr unsigned kAbsolute = 0x8000;
constexpr unsigned kLeftUp = 0x0004;
constexpr unsigned kRightUp = 0x0010;
constexpr unsigned short kEscape = 0x1B;
constexpr unsigned kKeyUp = 0x0002;

// Only clicks open sub-menus here. The moves that QCursor::setPos makes would also open them by
// hovering, after the menu's delay, on Qt 6's offscreen platform but not on Qt 5's; a refused
// click must leave the sub-menu closed on both.
class MenuHoverBlocker : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::MouseMove && qobject_cast<QMenu*>(watched);
    }
};

void blockMenuHover() {
    static QObject* const blocker = [] {
        auto* filter = new MenuHoverBlocker(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    (void)blocker;
}

void openPopupOf(QAction* action, const QPoint& at) {
    if (action->isEnabled() && action->menu())
        action->menu()->popup(at);
}

void clickAt(const QPoint& global) {
    QWidget* widget = QApplication::widgetAt(global);
    if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
        if (QAction* action = bar->actionAt(bar->mapFromGlobal(global)))
            openPopupOf(action, bar->mapToGlobal(bar->actionGeometry(action).bottomLeft()));
        return;
    }
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu)
        return;
    QAction* action = menu->actionAt(menu->mapFromGlobal(global));
    if (!action || !action->isEnabled() || action->isSeparator())
        return;
    if (action->menu()) {
        openPopupOf(action, menu->mapToGlobal(menu->actionGeometry(action).topRight()));
        return;
    }
    vel_closeAllPopups();
    action->trigger();
}

void requestContextMenuAt(const QPoint& global) {
    if (QWidget* widget = QApplication::widgetAt(global)) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, widget->mapFromGlobal(global), global);
        QApplication::sendEvent(widget, &event);
    }
}

} // namespace

void vel_closeAllPopups() {
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void vel_playOnMenuStandIn(const Vel_Platform::INPUT& record, bool accepted) {
    blockMenuHover();
    if (!accepted)
        return;
    if (record.type == Vel_Platform::VEL_INPUT_MOUSE) {
        // The recording backend's screen is 1920 x 1080.
        if (record.mi.dwFlags & kAbsolute)
            QCursor::setPos(static_cast<int>(record.mi.dx * 1920LL / 65536),
                            static_cast<int>(record.mi.dy * 1080LL / 65536));
        if (record.mi.dwFlags & kLeftUp)
            clickAt(QCursor::pos());
        if (record.mi.dwFlags & kRightUp)
            requestContextMenuAt(QCursor::pos());
        return;
    }
    if (record.ki.wVk == kEscape && !(record.ki.dwFlags & kKeyUp)) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
}
