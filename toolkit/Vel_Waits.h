// Bounded waits for widgets, properties and conditions, on the calling task.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace Vel_Toolkit {

// The bound of a wait whose caller gives none, in milliseconds.
constexpr int kDefaultWaitTimeoutMs = 10000;
// How often a waiting task looks again, in milliseconds. Between looks it is not ready, so the
// scheduler does not tick for it and the GUI thread sleeps in its event loop.
constexpr int kWaitPollIntervalMs = 5;

// Every wait checks at once and then every kWaitPollIntervalMs until its answer holds (true) or
// `timeoutMs` has passed (false, with lastFailureReason() saying what was found instead). A bound
// of 0, or less, checks once. Inside a scheduler task the task sleeps between checks while the
// application runs on; on the GUI thread outside tasks an event loop runs meanwhile; on any other
// thread the thread sleeps and widgets are looked at on the GUI thread.

// True as soon as `name` gives a point of interest on a visible widget, as the finder finds it
// (so menu items and tree expanders can be waited for too). An item counts only while it is
// shown: not below a collapsed tree node, nor a combo entry while its list is closed; an item
// only scrolled out of its view counts, since a scroll brings it. The pointer operations still
// expand and scroll an item into view themselves.
VEL_EXPORT bool waitForWidget(const QString& name, int timeoutMs = kDefaultWaitTimeoutMs);

// True as soon as no visible widget (or shown item, as waitForWidget reads them) has that name.
VEL_EXPORT bool waitForWidgetGone(const QString& name, int timeoutMs = kDefaultWaitTimeoutMs);

// True as soon as the property of the widget that fullyResolveNameToWidget(name) gives equals
// `value`; for a name of an item (no widget has it), the item's pseudo-property (as
// widgetProperty). False at once for a null or empty property name.
VEL_EXPORT bool waitForProperty(const QString& name, const char* property, const QVariant& value,
                                int timeoutMs = kDefaultWaitTimeoutMs);

// True as soon as `condition` returns true; it runs on the calling thread. An empty condition,
// or one that throws, gives false at once.
VEL_EXPORT bool waitFor(const std::function<bool()>& condition,
                        int timeoutMs = kDefaultWaitTimeoutMs);

// The property's value on the widget that fullyResolveNameToWidget(name) gives; invalid when there
// is no such widget or the widget has no such property (static or dynamic). A name no widget has
// that names an item gives the item's pseudo-property: text, selected, current, checked (the
// check state, 0 to 2), expanded, enabled, row, column, toolTip.
VEL_EXPORT QVariant widgetProperty(const QString& name, const char* property);

namespace Detail {

// Lets the application run for about `milliseconds` without spinning: inside a task the task is
// not ready until a timer (or anyone else) makes it ready again; on the GUI thread outside tasks
// an event loop runs until the timer fires; elsewhere the thread sleeps. Zero or less returns at
// once.
VEL_EXPORT void pauseFor(int milliseconds);

// Checks `holds` at once and after every kWaitPollIntervalMs pause until it is true (true) or
// `timeoutMs` has passed (false). Sets no reason: the caller knows what it waited for.
VEL_EXPORT bool waitUntil(const std::function<bool()>& holds, int timeoutMs);

// The widget of the target `name` gives as waitForWidget reads it (an item's holder for an item
// that is shown), else null with `whyNot` (when given) set to the part of a sentence that says
// why. GUI thread only.
VEL_EXPORT QWidget* findShownTarget(const QString& name, QString* whyNot);

} // namespace Detail
} // namespace Vel_Toolkit
