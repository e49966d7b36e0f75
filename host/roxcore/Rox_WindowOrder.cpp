#include "Rox_WindowOrder.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

// Keeps, for every window, the sequence number of the last event that brought it forward.
class WindowStamps : public QObject {
public:
    quint64 stampOf(const QWidget* widget) const { return stamps_.value(widget, 0); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Create:
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::ZOrderChange:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                stamp(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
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
    QWidgetList windows = QApplication::topLevelWidgets();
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
        return QString::fromLatin1(a->metaObject()->className()) <
               QString::fromLatin1(b->metaObject()->className());
    });
    return windows;
}
