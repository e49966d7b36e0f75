// The notification dispatcher: only notifications reach the handler, with their context.
#include "Mv_TestSupport.h"

#include <Mv_NotificationDispatcher.h>

#include <gtest/gtest.h>

namespace {

// Checks which messages a dispatcher hands to its handler and what it reports back when it does
// not. The handler receives the context object passed to dispatch, here a waiter that notes
// message ids, so the return value and the handler's effect can be compared. The last test joins
// the pieces: a model notifies a listener, the listener's callback calls the dispatcher, and the
// handler reads the value back through that same listener.
struct Waiter {
    std::vector<int> seenMessageIds;
};

TEST(MvNotificationDispatcher, PassesOnlyNotificationsToTheHandler) {
    Mv_NotificationDispatcher<Waiter> dispatcher;
    dispatcher.setDefaultHandler([](Waiter& waiter, const Mv_MessageInterface& message) {
        waiter.seenMessageIds.push_back(message.messageId());
    });
    bool boolPlace = false;
    QVariant variantPlace;
    struct Case {
        const char* label;
        // Only a reference is kept, so the messages are named locals that outlive the table.
        const Mv_MessageInterface& message;
        bool passed;
    };
    const Mvt_Bool::MsgValueChanged valueChanged(true);
    const Mvt_Text::MsgValueChanged textChanged("x");
    const Mv_MsgReadOnlyChanged readOnlyChanged(true);
    const Mv_MsgModelDestroyed destroyed;
    const Mv_MessageInterface otherRootNotification(Mv_RootNotificationInterfaceId, 99);
    const Mvt_Bool::MsgGet get(&boolPlace);
    const Mvt_Bool::MsgSet set(true);
    const Mvt_Bool::MsgGetVariant getVariant(&variantPlace);
    const Mvt_Bool::MsgIsReadOnly isReadOnly(&boolPlace);
    // Carries the id of a value change under another interface and must be refused, while id 99
    // under the root notification interface passes. The interface decides, not the message id.
    const Mv_MessageInterface foreign(4711, Mv_MsgValueChangedId);
    const Case cases[] = {
        {"value changed", valueChanged, true},
        {"text value changed", textChanged, true},
        {"read-only changed", readOnlyChanged, true},
        {"model destroyed", destroyed, true},
        {"other root notification", otherRootNotification, true},
        {"get", get, false},
        {"set", set, false},
        {"variant get", getVariant, false},
        {"read-only query", isReadOnly, false},
        {"foreign interface", foreign, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new waiter for each case keeps ids from earlier cases out of the comparison.
        Waiter waiter;
        EXPECT_EQ(dispatcher.dispatch(waiter, c.message), c.passed);
        EXPECT_EQ(waiter.seenMessageIds,
                  c.passed ? std::vector<int>{c.message.messageId()} : std::vector<int>{});
    }
}

TEST(MvNotificationDispatcher, WithoutHandlerNothingIsPassed) {
    Mv_NotificationDispatcher<Waiter> dispatcher;
    EXPECT_FALSE(dispatcher.hasHandler());
    Waiter waiter;
    // Even a genuine notification is reported as not passed while there is no handler.
    EXPECT_FALSE(dispatcher.dispatch(waiter, Mvt_Bool::MsgValueChanged(false)));
    dispatcher.setDefaultHandler([](Waiter&, const Mv_MessageInterface&) {});
    EXPECT_TRUE(dispatcher.hasHandler());
    // An empty function counts as no handler, so this takes the dispatcher back to its first
    // state.
    dispatcher.setDefaultHandler({});
    EXPECT_FALSE(dispatcher.hasHandler());
}

// As a value waiter uses it: the listener's callback is the dispatcher bound to the waiter.
TEST(MvNotificationDispatcher, BoundToAListenerSeesTheModelsNotifications) {
    const QString name = mvUniqueName("Dispatch");
    Mve_SimpleValue<bool> loading(true);
    mvPublish(loading, name);

    struct ValueWaiter {
        Mv_BoolListener listener;
        bool awaited = false;
        int resumed = 0;
    };
    Mv_NotificationDispatcher<ValueWaiter> dispatcher;
    dispatcher.setDefaultHandler([](ValueWaiter& waiter, const Mv_MessageInterface&) {
        // Starts as the opposite of the awaited value, so a place left unwritten could not pass
        // for a match.
        bool value = !waiter.awaited;
        if (waiter.listener.getValue(&value) && value == waiter.awaited)
            ++waiter.resumed;
    });
    // Declared after the model and the dispatcher and therefore destroyed before them, so the
    // callback, which refers to both dispatcher and waiter, is gone first.
    ValueWaiter waiter;
    waiter.listener.SetConnectionName(name);
    ASSERT_TRUE(waiter.listener.connect(Mv_ConnectionEnvironment::blankEnvironment()));
    waiter.listener.setReceiveMessageCB(
        [&](const Mv_MessageInterface& message) { dispatcher.dispatch(waiter, message); });

    // The handler does run here, but it reads true while false is awaited, so the count stays 0.
    loading.setReadOnly(true); // a change that finds another value does nothing
    EXPECT_EQ(waiter.resumed, 0);
    loading.setValue(false);
    EXPECT_EQ(waiter.resumed, 1);
    loading.setReadOnly(false); // any change re-checks the value
    EXPECT_EQ(waiter.resumed, 2);
}

} // namespace
