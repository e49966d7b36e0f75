// Waits that let the application run: between checks the waiting task is not ready, and only a
// timer of kWaitPollIntervalMs (or anyone who makes the task ready) brings it back, so a wait
// costs a check every few milliseconds, not a spinning core.
#include "Vel_Waits.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_NameResolution.h"
#include "Vel_TargetReasons.h"
#include "Vel_WidgetAddressing.h"

#include "Rox_NameEngine.h"

#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

using Vel_Toolkit::Detail::describeObject;
using Vel_Toolkit::Detail::describeValue;
using Vel_Toolkit::Detail::quoted;

bool onGuiThread() {
    return Vel_Toolkit::Detail::isGuiThread();
}

QString within(int timeoutMs) {
    return QStringLiteral(" within ") + QString::number(std::max(0, timeoutMs)) +
           QStringLiteral(" ms");
}

QString after(int timeoutMs) {
    return QStringLiteral(" after ") + QString::number(std::max(0, timeoutMs)) +
           QStringLiteral(" ms");
}

// Suspends the running task until the timer makes it ready again. Someone else may make it ready
// first (a notification that resumes the testing task): the caller just checks early. The timer
// dies with this frame, so it never wakes the task later, in the middle of another wait.
void sleepTask(TaskSchedulerTask* task, int milliseconds) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [task] { task->setReady(true); });
    task->setReady(false);
    wake.start(milliseconds);
    TaskScheduler::instance()->yieldToScheduler();
    task->setReady(true);
}

// Outside tasks on the GUI thread: the application's events are handled meanwhile, the tasks
// tick inside this loop, and the thread sleeps while nothing happens.
void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct PropertyLook {
    bool widgetFound = false;
    bool hasProperty = false;
    QVariant value;
    QString whyNot; // filled only when asked for
};

bool hasNamedProperty(const QObject* object, const char* property) {
    return object->metaObject()->indexOfProperty(property) >= 0 ||
           object->dynamicPropertyNames().contains(QByteArray(property));
}

// A string property that was never set holds a null string; it reads as the empty one, which
// is what the widget shows, so that only a missing target or property gives no value.
QVariant emptyForNullString(const QVariant& value) {
    if (value.userType() == QMetaType::QString && value.toString().isNull())
        return QString(QLatin1String(""));
    return value;
}

// A name no widget answers to may name an item: its pseudo-properties are read instead.
bool lookAtItemProperty(const QString& name, const char* property, PropertyLook& look) {
    Rox_NameEngine::Settings settings = Rox_NameEngine::resolverSettings();
    settings.items = true;
    const Rox_NameEngine::Result found =
        Rox_NameEngine::resolve(Rox_NameEngine::parse(name, false), nullptr, settings);
    if (found.kind != Rox_NameEngine::Result::Item)
        return false;
    look.widgetFound = true;
    look.value = emptyForNullString(Rox_ItemNodes::itemProperty(found.item, QByteArray(property)));
    look.hasProperty = look.value.isValid();
    look.whyNot = look.hasProperty
                      ? QString()
                      : QStringLiteral("the item ") + quoted(Rox_ItemNodes::itemText(found.item)) +
                            QStringLiteral(" of ") + describeObject(found.widget) +
                            QStringLiteral(" has no property ") +
                            quoted(QString::fromLatin1(property));
    return true;
}

PropertyLook lookAtProperty(const QString& name, const char* property, bool explain) {
    PropertyLook look;
    Vel_Toolkit::Detail::runOnGuiThread([&] {
        QWidget* widget =
            Vel_Toolkit::Detail::resolveNameToWidget(name, explain ? &look.whyNot : nullptr);
        if (!widget && lookAtItemProperty(name, property, look))
            return;
        if (!widget)
            return;
        look.widgetFound = true;
        look.hasProperty = hasNamedProperty(widget, property);
        if (look.hasProperty)
            look.value = emptyForNullString(widget->property(property));
        else if (explain)
            look.whyNot = describeObject(widget) + QStringLiteral(" has no property ") +
                          quoted(QString::fromLatin1(property));
    });
    return look;
}

bool isPropertyName(const char* property) {
    return property && *property;
}

// Whether `name` gives a shown target; `whyNot` explains a miss when given.
bool targetVisible(const QString& name, QString* whyNot, QString* found) {
    bool visible = false;
    Vel_Toolkit::Detail::runOnGuiThread([&] {
        QWidget* widget = Vel_Toolkit::Detail::findShownTarget(name, whyNot);
        visible = widget != nullptr;
        if (visible && found)
            *found = describeObject(widget);
    });
    return visible;
}

// A name written wrong (a node shaped as a selector that does not read as one) that finds nothing
// at its first look will find nothing later either: its wait ends there, with the miss's reason,
// which says what is wrong and where. One that finds something (a text that happens to look so)
// is waited on as any other.
bool malformed(const QString& name) {
    return Rox_NameEngine::malformation(Rox_NameEngine::parse(name, true)).found();
}

const QLatin1String kNeverComes("the name is not valid, so nothing can come: ");

} // namespace

namespace Vel_Toolkit {

bool waitForWidget(const QString& name, int timeoutMs) {
    const bool wrong = malformed(name);
    if (Detail::waitUntil([&] { return targetVisible(name, nullptr, nullptr); },
                          wrong ? 0 : timeoutMs)) {
        Detail::clearFailureReason();
        return true;
    }
    QString whyNot;
    if (targetVisible(name, &whyNot, nullptr)) {
        // It came in the very last moment: a success all the same.
        Detail::clearFailureReason();
        return true;
    }
    if (wrong)
        return Detail::fail("waitForWidget", name, kNeverComes + whyNot);
    return Detail::fail("waitForWidget", name,
                        QStringLiteral("no visible target came") + within(timeoutMs) +
                            QStringLiteral(": ") + whyNot);
}

bool waitForWidgetGone(const QString& name, int timeoutMs) {
    QString whyNot;
    if (malformed(name) && !targetVisible(name, &whyNot, nullptr))
        // Not gone: it never named anything. A mistyped name must not pass as a vanished widget.
        return Detail::fail("waitForWidgetGone", name, kNeverComes + whyNot);
    if (Detail::waitUntil([&] { return !targetVisible(name, nullptr, nullptr); }, timeoutMs)) {
        Detail::clearFailureReason();
        return true;
    }
    QString found;
    if (!targetVisible(name, nullptr, &found)) {
        Detail::clearFailureReason();
        return true;
    }
    return Detail::fail("waitForWidgetGone", name,
                        found + QStringLiteral(" was still visible") + after(timeoutMs));
}

bool waitForProperty(const QString& name, const char* property, const QVariant& value,
                     int timeoutMs) {
    if (!isPropertyName(property))
        return Detail::fail("waitForProperty", name, QStringLiteral("no property name was given"));
    const auto holds = [&] {
        const PropertyLook look = lookAtProperty(name, property, false);
        return look.hasProperty && look.value == value;
    };
    const bool wrong = malformed(name) && !lookAtProperty(name, property, false).widgetFound;
    if (Detail::waitUntil(holds, wrong ? 0 : timeoutMs)) {
        Detail::clearFailureReason();
        return true;
    }
    const PropertyLook look = lookAtProperty(name, property, true);
    if (look.hasProperty && look.value == value) {
        Detail::clearFailureReason();
        return true;
    }
    if (wrong && !look.widgetFound)
        return Detail::fail("waitForProperty", name, kNeverComes + look.whyNot);
    const QString propertyText = quoted(QString::fromLatin1(property));
    if (!look.hasProperty)
        return Detail::fail("waitForProperty", name, look.whyNot + after(timeoutMs));
    return Detail::fail("waitForProperty", name,
                        QStringLiteral("property ") + propertyText + QStringLiteral(" was ") +
                            describeValue(look.value) + after(timeoutMs) +
                            QStringLiteral(", not ") + describeValue(value));
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    if (!condition)
        return Detail::fail("waitFor", QStringLiteral("no condition was given"));
    bool threw = false;
    const auto holds = [&] {
        try {
            return condition();
        } catch (...) {
            threw = true;
            return true; // ends the wait; the result says it failed
        }
    };
    const bool held = Detail::waitUntil(holds, timeoutMs);
    if (threw)
        return Detail::fail("waitFor", QStringLiteral("the condition threw an exception"));
    if (!held)
        return Detail::fail("waitFor",
                            QStringLiteral("the condition did not hold") + within(timeoutMs));
    Detail::clearFailureReason();
    return true;
}

QVariant widgetProperty(const QString& name, const char* property) {
    if (!isPropertyName(property)) {
        Detail::fail("widgetProperty", name, QStringLiteral("no property name was given"));
        return QVariant();
    }
    const PropertyLook look = lookAtProperty(name, property, true);
    if (!look.hasProperty) {
        Detail::fail("widgetProperty", name, look.whyNot);
        return QVariant();
    }
    Detail::clearFailureReason();
    return look.value;
}

namespace Detail {

void pauseFor(int milliseconds) {
    if (milliseconds <= 0)
        return;
    if (!onGuiThread()) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    if (TaskSchedulerTask* task = TaskScheduler::instance()->currentTask()) {
        sleepTask(task, milliseconds);
        return;
    }
    runEventsFor(milliseconds);
}

bool waitUntil(const std::function<bool()>& holds, int timeoutMs) {
    const qint64 bound = std::max(0, timeoutMs);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (holds())
            return true;
        const qint64 left = bound - clock.elapsed();
        if (left <= 0)
            return false;
        pauseFor(static_cast<int>(std::min<qint64>(kWaitPollIntervalMs, left)));
    }
}

QWidget* findShownTarget(const QString& name, QString* whyNot) {
    const Rox_NameEngine::ParsedName parsed = Rox_NameEngine::parse(name, true);
    const Rox_NameEngine::Result found =
        Rox_NameEngine::resolve(parsed, nullptr, Rox_NameEngine::shownSettings());
    QWidget* widget = found.found() ? found.widget : nullptr;
    if (widget && widget->testAttribute(Qt::WA_WState_Visible))
        return widget;
    if (whyNot)
        *whyNot = !found.found() && !found.itemWhyNot.isEmpty()
                      ? found.itemWhyNot
                      : describeUnusableTarget(name, parsed, found, nullptr);
    return nullptr;
}

} // namespace Detail
} // namespace Vel_Toolkit
