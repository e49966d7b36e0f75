/*
 * Turns a change notification from a boolean model into the resumption of a suspended scheduler
 * task. The public wait checks that the item's loading model exists, then builds a waiter on the
 * task's own stack and yields. While the task is suspended, the waiter's listener passes messages
 * through the shared dispatcher to the default handler, which runs the resume callable. The waiter
 * must therefore outlive the yield.
 */
#include "Vel_DataModelWait.h"

#include "Vel_Connections.h"
#include "Vel_FailureReason.h"
#include "Vel_Scheduling.h"

#include "Mv_Messages.h"
#include "Mv_Utils.h"
#include "Rox_TreeWidgetItem.h"
#include "TaskScheduler.h"

#include <QtGlobal>

namespace {

const char* const kLoadingSuffix = ".Loading";

using Vel_Toolkit::Detail::BoolConnection;
using Vel_Toolkit::Detail::connectByName;

QString loadingConnectionName(const Rox_TreeWidgetItem& item) {
    // The suffix is added after the conversion, so it reaches the connection name unchanged.
    return Mv_Utils::Mv_MakeLegalConnectionIdentifier(item.getIdentifier()) + kLoadingSuffix;
}

// Only the automation task waits: suspending any other caller would leave nobody to resume it.
TaskSchedulerTask* automationTaskIfCurrent(const QString& automationName) {
    TaskSchedulerTask* current = TaskScheduler::instance()->currentTask();
    // An empty configured name matches no task, not even one whose own name is empty.
    if (!current || automationName.isEmpty())
        return nullptr;
    if (current->getName() != Vel_Toolkit::Detail::taskNameBytes(automationName))
        return nullptr;
    return current;
}

void waitForValue(const QString& connectionName, bool awaitedValue) {
    TaskSchedulerTask* task = automationTaskIfCurrent(Vel_Toolkit::Detail::automationTaskName());
    if (!task)
        return;
    // Connected before the value is read below, so a change after that read already has a
    // listener.
    Vel_Toolkit::Detail::Vel_ValueWaiter waiter(&Vel_Toolkit::resumeTestingTask, awaitedValue,
                                                connectionName);
    // Not ready: the scheduler leaves the task alone until the waiter's notification resumes it.
    task->setReady(waiter.isValueReached());
    // Yields even if the value is already there. The value is not read again afterwards, since a
    // destroyed model ends the wait too.
    TaskScheduler::instance()->yieldToScheduler();
}

} // namespace

namespace Vel_Toolkit {

void waitForDMConnection(Rox_TreeWidgetItem* item) {
    if (!item) {
        qDebug("Rox_TreeWidgetItem not valid");
        Detail::fail("waitForDMConnection", QStringLiteral("no tree item was given"));
        return;
    }
    const QString name = loadingConnectionName(*item);
    BoolConnection loading;
    connectByName(loading, name);
    if (!loading.isConnectedToModel()) {
        qDebug("Tree does not have Loading connection");
        Detail::fail("waitForDMConnection", name, QStringLiteral("no model answers that name"));
        return;
    }
    // An empty reason means the model was found, not that a wait took place.
    Detail::clearFailureReason();
    waitForValue(name, false);
}

namespace Detail {

Vel_ValueWaiter::Vel_ValueWaiter(boost::function<void()> callable, bool awaitedValue,
                                 const QString& connectionName)
    : callable_(std::move(callable)), awaitedValue_(awaitedValue) {
    Mv_NotificationDispatcher<Vel_ValueWaiter>& dispatcher = valueWaiterDispatcher();
    // Set before connecting, so a message raised by the connection itself is handled. It captures
    // this, so the waiter must stay at one address.
    listener_.setReceiveMessageCB([this, &dispatcher](const Mv_MessageInterface& message) {
        dispatcher.dispatch(*this, message);
    });
    connectByName(listener_, connectionName);
}

Vel_ValueWaiter::~Vel_ValueWaiter() {
    // No notification may reach a waiter that is half destroyed.
    listener_.setReceiveMessageCB({});
    listener_.disconnect();
}

bool Vel_ValueWaiter::isValueReached() {
    if (!listener_.isConnectedToModel())
        return false;
    // Starts as the opposite: when false is awaited it holds true, so an unwritten value cannot
    // match.
    bool value = !awaitedValue_;
    return listener_.getValue(&value) && value == awaitedValue_;
}

Mv_NotificationDispatcher<Vel_ValueWaiter>& valueWaiterDispatcher() {
    // The initialiser runs once, even under concurrent first calls, so no caller sees the
    // dispatcher without its handler.
    static Mv_NotificationDispatcher<Vel_ValueWaiter>* const dispatcher = [] {
        auto* created = new Mv_NotificationDispatcher<Vel_ValueWaiter>;
        created->setDefaultHandler(&valueWaiterDefaultHandler);
        return created;
    }();
    return *dispatcher;
}

// Reads the model afresh for each message. Nothing disarms the waiter, so the callable may run
// more than once.
void valueWaiterDefaultHandler(Vel_ValueWaiter& waiter, const Mv_MessageInterface& message) {
    if (!waiter.callable())
        return;
    if (waiter.isValueReached() || Mv_MsgModelDestroyed::from(message))
        waiter.callable()();
}

} // namespace Detail
} // namespace Vel_Toolkit
