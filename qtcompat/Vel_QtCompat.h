// The differences between the Qt 5.15 and Qt 6 APIs that this project meets, in one place, so
// that the rest of the code reads the same on both.
#pragma once

#include <QtGlobal>

#include <QDropEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVariant>

#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeySequence>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0) && !defined(_WIN32)
#include <QX11Info>
#endif

struct _XDisplay;

namespace Vel_QtCompat {

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// The parameter type of QWidget::enterEvent.
using EnterEvent = QEnterEvent;
// The result parameter of QAbstractNativeEventFilter::nativeEventFilter.
using NativeEventResult = qintptr;

inline QPoint eventPos(const QMouseEvent* event) {
    return event->position().toPoint();
}
inline QPoint eventGlobalPos(const QMouseEvent* event) {
    return event->globalPosition().toPoint();
}
inline QPoint eventGlobalPos(const QEnterEvent* event) {
    return event->globalPosition().toPoint();
}
inline QPoint eventPos(const QDropEvent* event) {
    return event->position().toPoint();
}
inline bool isItemExpanded(const QTreeWidget*, const QTreeWidgetItem* item) {
    return item->isExpanded();
}
inline bool convertVariant(QVariant& value, int typeId) {
    return value.convert(QMetaType(typeId));
}
// The key and modifiers of the `index`-th key of a sequence, as one int.
inline int keyCombination(const QKeySequence& sequence, int index) {
    return sequence[static_cast<uint>(index)].toCombined();
}
#ifndef _WIN32
// The X display of the application's own connection, or null when it is not on X11.
inline _XDisplay* nativeX11Display(QGuiApplication* application) {
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}
#endif
#else
using EnterEvent = QEvent;
using NativeEventResult = long;

inline QPoint eventPos(const QMouseEvent* event) {
    return event->pos();
}
inline QPoint eventGlobalPos(const QMouseEvent* event) {
    return event->screenPos().toPoint();
}
inline QPoint eventGlobalPos(const QEnterEvent* event) {
    return event->screenPos().toPoint();
}
inline QPoint eventPos(const QDropEvent* event) {
    return event->pos();
}
// The tree's own query is the one the host's trees have always answered.
inline bool isItemExpanded(const QTreeWidget* tree, const QTreeWidgetItem* item) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return tree->isItemExpanded(item);
    QT_WARNING_POP
}
inline bool convertVariant(QVariant& value, int typeId) {
    return value.convert(typeId);
}
inline int keyCombination(const QKeySequence& sequence, int index) {
    return sequence[static_cast<uint>(index)];
}
#ifndef _WIN32
// The X display of the application's own connection, or null when it is not on X11. Needs
// Qt::X11Extras linked.
inline _XDisplay* nativeX11Display(QGuiApplication*) {
    return QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
}
#endif
#endif

} // namespace Vel_QtCompat
