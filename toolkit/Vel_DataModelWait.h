// Waiting, without a busy loop, until a host tree item's data model has finished loading.
#pragma once

#include "Vel_ToolkitExport.h"

#include "Mv_ConnectionToModel.h"
#include "Mv_MessageInterface.h"
#include "Mv_NotificationDispatcher.h"
#include "Mvt_SimpleValue.h"

#include <QString>

#include <boost/function.hpp>

class Rox_TreeWidgetItem;

namespace Vel_Toolkit {

// Suspends the automation task (the task named by "AutomationTaskName") until the item's
// "<identifier>.Loading" model reads false. Returns at once for a null item, an item without a
// loading model, or a caller that is not the automation task; the first two write a debug message.
VEL_EXPORT void waitForDMConnection(Rox_TreeWidgetItem* item);

namespace Detail {

// Waits for a boolean model to take a value: owns a listener on the model and the callable to
// run when the value is there.
class VEL_EXPORT Vel_ValueWaiter {
public:
    using Listener = Mv_ConnectionToModel<Mvt_SimpleValue<bool>>;

    // Connects the listener to `connectionName` and routes its notifications through
    // valueWaiterDispatcher().
    Vel_ValueWaiter(boost::function<void()> callable, bool awaitedValue,
                    const QString& connectionName);
    Vel_ValueWaiter(const Vel_ValueWaiter&) = delete;
    Vel_ValueWaiter& operator=(const Vel_ValueWaiter&) = delete;
    ~Vel_ValueWaiter();

    // Connected, and the model answers the awaited value.
    bool isValueReached();
    const boost::function<void()>& callable() const { return callable_; }
    Listener& listener() { return listener_; }

private:
    boost::function<void()> callable_;
    const bool awaitedValue_;
    Listener listener_;
};

// The process-wide dispatcher of simple-value notifications to value waiters; created on first
// use with the default handler (valueWaiterDefaultHandler) and never destroyed.
VEL_EXPORT Mv_NotificationDispatcher<Vel_ValueWaiter>& valueWaiterDispatcher();

// Runs the waiter's callable when its value is reached, and when its model goes away (the value
// can then never come, and the waiting task must not stay suspended for ever).
VEL_EXPORT void valueWaiterDefaultHandler(Vel_ValueWaiter& waiter,
                                          const Mv_MessageInterface& message);

} // namespace Detail
} // namespace Vel_Toolkit
