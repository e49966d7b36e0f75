#include "Rox_WindowOrder.h"

#include <functional>

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

bool isTopLevel(const QWidget* widget) {
    // What QApplication::topLevelWidgets() counts as one.
    return widget->isWindow() && widget->windowType() != Qt::Desktop;
}

// Keeps, for every window, the sequence number of the last event that brought it forward, and,
// from the first read on, the set of top-level widgets, so that reading it does not walk every
// widget of the application as QApplication::topLevelWidgets() does.
class WindowStamps : public QObject {
public:
    quint64 stampOf(const QWidget* widget) const { return stamps_.value(widget, 0); }

    QWidgetList topLevels() {
        if (!tracking_) {
            // Widgets made before now (or before the library was loaded) are known only to Qt.
            tracking_ = true;
            for (QWidget* widget : QApplication::topLevelWidgets())
                consider(widget);
        }
        QWidgetList result;
        result.reserve(members_.size());
        // Dropped after the walk: Qt 6's hash may move an entry that follows an erased one to a
        // place the walk has yet to reach, and the walk then gave that window twice.
        QList<QWidget*> dropped;
        for (auto it = members_.cbegin(); it != members_.cend(); ++it) {
            QWidget* widget = it.value().data();
            // A widget that is no longer a window sends an event on its way back (ParentChange,
            // Show...), so it is dropped here and taken again then.
            if (!widget || !isTopLevel(widget))
                dropped.append(it.key());
            else
                result.append(widget);
        }
        for (QWidget* key : dropped)
            members_.remove(key);
        return result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType())
            return false;
        QWidget* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::Destroy) {
            // Sent after Qt took the widget off its own list, and after the events of its
            // teardown, which would otherwise leave a stamp for the next widget at its address.
            members_.remove(widget);
            stamps_.remove(widget);
            return false;
        }
        if (!widget->isWindow())
            return false;
        switch (type) {
        case QEvent::Create:
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::ZOrderChange:
            stamp(widget);
            break;
        default:
            // Its first event as a window after a parent or window-flag change: it counts from
            // then, which keeps the order total.
            if (!stamps_.contains(widget))
                stamp(widget);
            break;
        }
        // Any event of its own may be the first one of a widget that has become a window, so
        // every window event is a chance to take it in; other widgets cost nothing more.
        if (tracking_)
            consider(widget);
        return false;
    }

private:
    void consider(QWidget* widget) {
        if (isTopLevel(widget) && !members_.contains(widget))
            members_.insert(widget, widget); // replaces a dead entry at a reused address
    }

    void stamp(QWidget* window) {
        if (!stamps_.contains(window)) {
            // Forgotten with the window, so that a new widget at the same address starts afresh.
            connect(window, &QObject::destroyed, this,
                    [this](QObject* gone) { stamps_.remove(gone); });
        }
        stamps_.insert(window, ++clock_);
    }

    QHash<const QObject*, quint64> stamps_;
    quint64 clock_ = 0;
    // Guarded: should another filter swallow a Destroy event, the entry reads as gone.
    QHash<QWidget*, QPointer<QWidget>> members_;
    bool tracking_ = false;
};

// Not a child of the application: should the library be unloaded first, the application must
// not delete an object whose code went with it. Deleted at unload instead, which also takes it
// off the application's filters.
struct StampsHolder {
    QPointer<WindowStamps> stamps;
    QPointer<QCoreApplication> watched; // a later application object is watched anew
    ~StampsHolder() { delete stamps.data(); }
};

StampsHolder& holder() {
    static StampsHolder instance;
    return instance;
}

WindowStamps* stampsOrNull() {
    return holder().stamps;
}

void startWatching() {
    QCoreApplication* application = QCoreApplication::instance();
    StampsHolder& h = holder();
    if (!application || (h.stamps && h.watched == application))
        return;
    delete h.stamps.data();
    h.stamps = new WindowStamps;
    h.watched = application;
    application->installEventFilter(h.stamps);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatching)

void Rox_WindowOrder::watch() {
    startWatching();
}

QWidgetList Rox_WindowOrder::topLevelWidgets() {
    startWatching();
    WindowStamps* stamps = stampsOrNull();
    // Without an application of widgets there is nothing to keep; Qt's answer is then empty.
    if (!stamps || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return sorted(QApplication::topLevelWidgets());
    return sorted(stamps->topLevels());
}

QWidgetList Rox_WindowOrder::sorted(QWidgetList windows) {
    const WindowStamps* stamps = stampsOrNull();
    auto stampOf = [stamps](const QWidget* w) { return stamps ? stamps->stampOf(w) : 0; };
    std::sort(windows.begin(), windows.end(), [&](const QWidget* a, const QWidget* b) {
        if (a->isVisible() != b->isVisible())
            return a->isVisible();
        const quint64 stampA = stampOf(a), stampB = stampOf(b);
        if (stampA != stampB)
            return stampA > stampB; // 0 (never heard of) sorts last
        if (a->objectName() != b->objectName())
            return a->objectName() < b->objectName();
        const QString classA = QString::fromLatin1(a->metaObject()->className());
        const QString classB = QString::fromLatin1(b->metaObject()->className());
        if (classA != classB)
            return classA < classB;
        // Windows alike in all of the above: any fixed order, so that every list of the same
        // windows sorts the same whatever order it came in.
        return std::less<const QWidget*>()(a, b);
    });
    return windows;
}
