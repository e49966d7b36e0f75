// Lifetimes: either side may go first, also while a message is being delivered.
#include "Mv_TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Destroys models and listeners in either order, from outside and from within a receive callback,
// and checks what the survivors see. A change travels from setValue to the joined listeners in
// turn, and any of their callbacks may remove a listener, add one or delete the model before the
// delivery is over. The tests judge the outcome by the recorded messages, the model's listener
// count and the connection state.
const Mv_ConnectionEnvironment& blank() {
    return Mv_ConnectionEnvironment::blankEnvironment();
}

class MvLifetime : public testing::Test {
protected:
    // Google Test builds a new fixture for each test, so the name is requested anew every time and
    // the process-wide registry carries nothing over.
    const QString name = mvUniqueName("Lifetime");
};

TEST_F(MvLifetime, ModelDestroyedFirstLeavesListenersSafe) {
    auto model = std::make_unique<Mve_SimpleValue<bool>>(true);
    mvPublish(*model, name);
    Mv_RecordingListener first(name);
    auto second = std::make_unique<Mv_BoolListener>(name);
    ASSERT_TRUE(second->connect(blank()));

    model.reset();
    EXPECT_FALSE(first.listener.isConnectedToModel());
    EXPECT_FALSE(second->isConnectedToModel());
    bool place = false;
    // With the model gone the send reports false and leaves the place untouched.
    EXPECT_FALSE(first.listener.SendMessageToModel(Mvt_Bool::MsgGet(&place), true));
    EXPECT_FALSE(place);
    EXPECT_EQ(first.received, std::vector<Mv_Received>{mvModelDestroyed()});
    // Leaving explicitly and being destroyed must both cope with a model that no longer exists.
    first.listener.disconnect();
    second.reset();
}

TEST_F(MvLifetime, ListenerDestroyedFirstLeavesTheModelSafe) {
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    auto gone = std::make_unique<Mv_RecordingListener>(name);
    Mv_RecordingListener staying(name);
    // The recorders join in their constructor, which is why two listeners are counted without a
    // connect call.
    ASSERT_EQ(model.listenerCount(), 2);
    gone.reset();
    EXPECT_EQ(model.listenerCount(), 1);
    EXPECT_EQ(model.setValue(true), 0);
    EXPECT_EQ(staying.received, std::vector<Mv_Received>{mvValueChanged(true)});
}

TEST_F(MvLifetime, ListenersAreDisconnectedWhileTheyHearOfTheDestruction) {
    auto model = std::make_unique<Mve_SimpleValue<bool>>(true);
    mvPublish(*model, name);
    Mv_BoolListener listener(name);
    listener.connect(blank());
    // Both flags start as true, so the checks at the end would also fail if the notice never came.
    bool connectedDuringNotice = true;
    bool answeredDuringNotice = true;
    listener.setReceiveMessageCB([&](const Mv_MessageInterface& message) {
        if (!Mv_MsgModelDestroyed::from(message))
            return;
        connectedDuringNotice = listener.isConnectedToModel();
        bool place = false;
        answeredDuringNotice = listener.SendMessageToModel(Mvt_Bool::MsgGet(&place), true);
        // The name must already be out of the registry when the notice goes out, otherwise a
        // newcomer could join a model that is being destroyed.
        Mv_BoolListener newcomer(name);
        EXPECT_FALSE(newcomer.connect(blank())) << "already withdrawn";
    });
    model.reset();
    EXPECT_FALSE(connectedDuringNotice);
    EXPECT_FALSE(answeredDuringNotice);
}

TEST_F(MvLifetime, ListenerMayDestroyItselfWhileReceiving) {
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    Mv_RecordingListener before(name);
    auto* selfDestroying = new Mv_BoolListener(name);
    selfDestroying->connect(blank());
    int calls = 0;
    // The deletion comes last because it also destroys the listener that holds this callback;
    // nothing captured may be used after it.
    selfDestroying->setReceiveMessageCB([&calls, selfDestroying](const Mv_MessageInterface&) {
        ++calls;
        delete selfDestroying;
    });
    // Joined behind the listener that deletes itself, so the delivery has to carry on past the
    // gap. Of three listeners two remain.
    Mv_RecordingListener after(name);
    EXPECT_EQ(model.setValue(true), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(model.listenerCount(), 2);
    EXPECT_EQ(before.received, std::vector<Mv_Received>{mvValueChanged(true)});
    EXPECT_EQ(after.received, std::vector<Mv_Received>{mvValueChanged(true)});
    model.setValue(false);
    EXPECT_EQ(calls, 1);
}

TEST_F(MvLifetime, ListenerDestroyedByAnEarlierReceiverIsSkipped) {
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    Mv_BoolListener killer(name);
    killer.connect(blank());
    auto victim = std::make_unique<Mv_RecordingListener>(name);
    // The victim joined after the killer and is destroyed before its turn, so the running delivery
    // must not call it any more.
    killer.setReceiveMessageCB([&victim](const Mv_MessageInterface&) { victim.reset(); });
    model.setValue(true);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(model.listenerCount(), 1);
}

TEST_F(MvLifetime, ListenerJoiningDuringDeliveryHearsOnlyLaterMessages) {
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    Mv_BoolListener first(name);
    first.connect(blank());
    std::unique_ptr<Mv_RecordingListener> joined;
    first.setReceiveMessageCB([&](const Mv_MessageInterface&) {
        // Created on the first change only; without the condition the second change would replace
        // the recorder and lose what it had heard.
        if (!joined)
            joined = std::make_unique<Mv_RecordingListener>(name);
    });
    model.setValue(true);
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->received.empty());
    model.setValue(false);
    EXPECT_EQ(joined->received, std::vector<Mv_Received>{mvValueChanged(false)});
}

TEST_F(MvLifetime, ModelDestroyedByAReceiverStopsTheDelivery) {
    auto* model = new Mve_SimpleValue<bool>;
    mvPublish(*model, name);
    Mv_BoolListener destroyer(name);
    destroyer.connect(blank());
    Mv_RecordingListener later(name);
    destroyer.setReceiveMessageCB([&model](const Mv_MessageInterface& message) {
        // Deleting the model sends a destruction notice to this same callback while the pointer is
        // not yet null. Without this condition the model would be deleted a second time.
        if (Mvt_Bool::MsgValueChanged::from(message)) {
            delete model;
            model = nullptr;
        }
    });
    // The object is gone by the time this call returns, so setValue must not touch its members
    // once the delivery has been cut short.
    model->setValue(true);
    EXPECT_EQ(model, nullptr);
    EXPECT_FALSE(destroyer.isConnectedToModel());
    EXPECT_FALSE(later.listener.isConnectedToModel());
    // The later listener heard the destruction, not the change that was cut short.
    EXPECT_EQ(later.received, std::vector<Mv_Received>{mvModelDestroyed()});
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), nullptr);
}

TEST_F(MvLifetime, ModelDestroyedBySetThroughAListener) {
    auto* model = new Mve_SimpleValue<bool>;
    mvPublish(*model, name);
    Mv_BoolListener setter(name);
    setter.connect(blank());
    setter.setReceiveMessageCB([&model](const Mv_MessageInterface& message) {
        if (Mvt_Bool::MsgValueChanged::from(message)) {
            delete model;
            model = nullptr;
        }
    });
    // Starts at -1 to tell an unwritten result from the expected 0, which has to arrive although
    // the model dies during the send.
    int result = -1;
    EXPECT_TRUE(setter.SendMessageToModel(Mvt_Bool::MsgSet(true, &result), true));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(model, nullptr);
}

TEST_F(MvLifetime, ReceiverReadsTheNewValueDuringTheNotification) {
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    Mv_BoolListener listener(name);
    listener.connect(blank());
    std::vector<bool> seen;
    listener.setReceiveMessageCB([&](const Mv_MessageInterface&) {
        bool place = false;
        if (listener.getValue(&place))
            seen.push_back(place);
    });
    model.setValue(true);
    // Also notifies, and a read-only model still answers reads, so true is seen a second time. The
    // first true shows that the value is stored before the listeners hear of it.
    model.setReadOnly(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(MvLifetime, ReceiveCallbackCanBeReplacedAndCleared) {
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    Mv_BoolListener listener(name);
    listener.connect(blank());
    int firstCalls = 0;
    int secondCalls = 0;
    model.setValue(true); // no callback yet: nothing to call
    listener.setReceiveMessageCB([&](const Mv_MessageInterface&) {
        ++firstCalls;
        // Replacing itself while running must not destroy the running callback.
        listener.setReceiveMessageCB([&](const Mv_MessageInterface&) { ++secondCalls; });
    });
    // This change runs the first callback, which installs the second; the next change reaches only
    // the second, giving one call each.
    model.setValue(false);
    model.setValue(true);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    listener.setReceiveMessageCB({});
    model.setValue(false);
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(MvLifetime, NameIsFreeAgainAfterTheModelIsDestroyed) {
    // Outlives the first model and is joined to it when the block ends, then connects again under
    // the same name. Reading true proves it reached the second model, as the first held false.
    Mv_BoolListener listener(name);
    {
        Mve_SimpleValue<bool> first(false);
        mvPublish(first, name);
        ASSERT_TRUE(listener.connect(blank()));
    }
    Mve_SimpleValue<bool> second(true);
    mvPublish(second, name);
    ASSERT_TRUE(listener.connect(blank()));
    bool place = false;
    EXPECT_TRUE(listener.getValue(&place));
    EXPECT_TRUE(place);
}

} // namespace
