// Registry: publishing, connecting and withdrawing by name.
#include "Mv_TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Covers the life of a name in a registry: taken by Publish, looked up by connecting listeners,
// and freed by withdrawal, renaming or destruction of the model. A name and a connection are
// separate things, so a listener that has joined stays with its model even after the name is gone.
// Most tests share the process registry and therefore use names made for the occasion; one brings
// its own registry, and the last one looks names up from a second thread.
const Mv_ConnectionEnvironment& blank() {
    return Mv_ConnectionEnvironment::blankEnvironment();
}

TEST(MvRegistry, PublishedModelIsFoundAndJoinedByName) {
    const QString name = mvUniqueName("Published");
    Mve_SimpleValue<bool> model(true);
    model.SetConnectionName(name);
    // Having a name is not enough; the model cannot be found until it is published.
    EXPECT_FALSE(model.isPublished());
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), nullptr);

    ASSERT_TRUE(model.Publish(Mv_ConnectionDict::Singleton()));
    EXPECT_TRUE(model.isPublished());
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), &model);
    EXPECT_TRUE(Mv_ConnectionDict::Singleton()->names().contains(name));

    Mv_BoolListener listener(name);
    EXPECT_FALSE(listener.isConnectedToModel());
    EXPECT_TRUE(listener.connect(blank()));
    EXPECT_TRUE(listener.isConnectedToModel());
    EXPECT_EQ(model.listenerCount(), 1);
    bool value = false;
    EXPECT_TRUE(listener.getValue(&value));
    EXPECT_TRUE(value);
}

TEST(MvRegistry, BlankEnvironmentLooksInTheProcessRegistry) {
    EXPECT_EQ(Mv_ConnectionEnvironment::blankEnvironment().dictionary(),
              Mv_ConnectionDict::Singleton());
    EXPECT_EQ(&Mv_ConnectionEnvironment::blankEnvironment(),
              &Mv_ConnectionEnvironment::blankEnvironment());
}

TEST(MvRegistry, RefusedPublications) {
    Mve_SimpleValue<bool> unnamed;
    // A model without a name is refused, and so is a named one without a registry.
    EXPECT_FALSE(unnamed.Publish(Mv_ConnectionDict::Singleton()));
    Mve_SimpleValue<bool> named;
    named.SetConnectionName(mvUniqueName("NullRegistry"));
    EXPECT_FALSE(named.Publish(nullptr));
    EXPECT_FALSE(named.isPublished());
    // The refused model must not have been entered under the empty name.
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(QString()), nullptr);
}

TEST(MvRegistry, SecondModelUnderTakenNameIsRefusedAndFirstStays) {
    const QString name = mvUniqueName("Taken");
    Mve_SimpleValue<bool> first(true);
    mvPublish(first, name);
    Mve_SimpleValue<bool> second(false);
    second.SetConnectionName(name);
    EXPECT_FALSE(second.Publish(Mv_ConnectionDict::Singleton()));
    EXPECT_TRUE(first.Publish(Mv_ConnectionDict::Singleton())) << "publishing again is fine";
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), &first);

    Mv_BoolListener listener(name);
    ASSERT_TRUE(listener.connect(blank()));
    // False is also what the second model holds, so only the first model's answer can turn this to
    // true.
    bool value = false;
    listener.getValue(&value);
    EXPECT_TRUE(value) << "joined the first model";
    EXPECT_EQ(second.listenerCount(), 0);

    // The refused model's destruction must not take the first one's name with it.
    Mve_SimpleValue<bool>* third = new Mve_SimpleValue<bool>;
    third->SetConnectionName(name);
    third->Publish(Mv_ConnectionDict::Singleton());
    // The third model was never entered, so its destructor may free the name only after making
    // sure that the entry is its own.
    delete third;
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), &first);
}

TEST(MvRegistry, WithdrawFreesTheNameButKeepsJoinedListeners) {
    const QString name = mvUniqueName("Withdraw");
    Mve_SimpleValue<bool> first(true);
    mvPublish(first, name);
    Mv_BoolListener joined(name);
    ASSERT_TRUE(joined.connect(blank()));

    first.Withdraw();
    EXPECT_FALSE(first.isPublished());
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), nullptr);
    // Withdrawing ends only the lookup by name; the connection made earlier remains.
    EXPECT_TRUE(joined.isConnectedToModel());

    Mv_BoolListener late(name);
    EXPECT_FALSE(late.connect(blank()));
    EXPECT_FALSE(late.isConnectedToModel());

    Mve_SimpleValue<bool> second(false);
    second.SetConnectionName(name);
    EXPECT_TRUE(second.Publish(Mv_ConnectionDict::Singleton()));
    EXPECT_TRUE(late.connect(blank()));
    // The late listener joined the second model while the earlier one stayed with the first, so
    // each model counts one.
    EXPECT_EQ(second.listenerCount(), 1);
    EXPECT_EQ(first.listenerCount(), 1);
}

TEST(MvRegistry, DestroyedModelIsWithdrawn) {
    const QString name = mvUniqueName("Destroyed");
    {
        Mve_SimpleValue<bool> model;
        mvPublish(model, name);
        ASSERT_EQ(Mv_ConnectionDict::Singleton()->find(name), &model);
    }
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), nullptr);
    Mv_BoolListener listener(name);
    EXPECT_FALSE(listener.connect(blank()));
}

TEST(MvRegistry, RenamingAPublishedModelWithdrawsTheOldName) {
    const QString oldName = mvUniqueName("Old");
    const QString newName = mvUniqueName("New");
    Mve_SimpleValue<bool> model;
    mvPublish(model, oldName);
    // Giving a published model a new name takes it out of the registry altogether. The new name
    // can be found only after the next Publish.
    model.SetConnectionName(newName);
    EXPECT_EQ(model.connectionName(), newName);
    EXPECT_FALSE(model.isPublished());
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(oldName), nullptr);
    EXPECT_TRUE(model.Publish(Mv_ConnectionDict::Singleton()));
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(newName), &model);
}

TEST(MvRegistry, NamesMatchExactly) {
    const QString name = mvUniqueName("Exact");
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    // These differ from the published name by letter case, a trailing blank, a trailing dot, or
    // being empty; none may be matched.
    for (const QString& other : {name.toLower(), name + " ", name + ".", QString()}) {
        Mv_BoolListener listener(other);
        EXPECT_FALSE(listener.connect(blank())) << qPrintable(other);
    }
}

TEST(MvRegistry, ConnectingElsewhereLeavesThePreviousModel) {
    const QString firstName = mvUniqueName("First");
    const QString secondName = mvUniqueName("Second");
    Mve_SimpleValue<bool> first;
    Mve_SimpleValue<bool> second;
    mvPublish(first, firstName);
    mvPublish(second, secondName);
    Mv_BoolListener listener(firstName);
    ASSERT_TRUE(listener.connect(blank()));
    EXPECT_TRUE(listener.connect(blank())) << "connecting again to the same model";
    // Connecting twice must not enter the listener twice, or the count would be 2.
    EXPECT_EQ(first.listenerCount(), 1);

    listener.SetConnectionName(secondName);
    EXPECT_TRUE(listener.isConnectedToModel()) << "a new name takes effect at connect";
    // Connecting to the second model leaves the first, so the counts go from 1 and 0 to 0 and 1.
    ASSERT_TRUE(listener.connect(blank()));
    EXPECT_EQ(first.listenerCount(), 0);
    EXPECT_EQ(second.listenerCount(), 1);

    listener.SetConnectionName(mvUniqueName("Nothing"));
    // A failed connect still gives up the previous connection: the second model drops to 0
    // listeners instead of keeping the old one.
    EXPECT_FALSE(listener.connect(blank()));
    EXPECT_FALSE(listener.isConnectedToModel());
    EXPECT_EQ(second.listenerCount(), 0);
}

TEST(MvRegistry, DisconnectedListenerSendsNothing) {
    const QString name = mvUniqueName("Disconnect");
    Mve_SimpleValue<bool> model(true);
    mvPublish(model, name);
    Mv_BoolListener listener(name);
    ASSERT_TRUE(listener.connect(blank()));
    listener.disconnect();
    EXPECT_FALSE(listener.isConnectedToModel());
    EXPECT_EQ(model.listenerCount(), 0);
    bool value = false;
    EXPECT_FALSE(listener.SendMessageToModel(Mvt_Bool::MsgGet(&value), true));
    EXPECT_FALSE(value);
}

TEST(MvRegistry, OwnRegistryIsSeparateAndWithdrawsItsModelsWhenDestroyed) {
    const QString name = mvUniqueName("Own");
    Mve_SimpleValue<bool> model(true);
    model.SetConnectionName(name);
    Mv_BoolListener listener(name);
    {
        // Declared in an inner block so that the registry is destroyed while the model and the
        // listener live on.
        Mv_ConnectionDict own;
        ASSERT_TRUE(model.Publish(&own));
        EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), nullptr);
        // The blank environment looks in the process registry, where this name is not entered.
        EXPECT_FALSE(listener.connect(Mv_ConnectionEnvironment::blankEnvironment()));
        EXPECT_TRUE(listener.connect(Mv_ConnectionEnvironment(&own)));

        // Publishing in another registry moves the model there.
        ASSERT_TRUE(model.Publish(Mv_ConnectionDict::Singleton()));
        EXPECT_EQ(own.find(name), nullptr);
        // Moved back so that the registry still holds a model when the block ends and has
        // something to withdraw.
        ASSERT_TRUE(model.Publish(&own));
        EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), nullptr);
    }
    // The registry's destructor must clear the model's link to it, so that publishing elsewhere
    // below does not reach back into a dead registry.
    EXPECT_FALSE(model.isPublished());
    // Neither the moves between registries nor the end of the one it connected through separates
    // the listener from the model.
    EXPECT_TRUE(listener.isConnectedToModel());
    EXPECT_TRUE(model.Publish(Mv_ConnectionDict::Singleton()));
}

// The registry may be asked from a worker thread while the GUI thread publishes and withdraws.
TEST(MvRegistry, LookupsFromAnotherThreadAreSafe) {
    const QString name = mvUniqueName("Threads");
    // Atomic because the main thread sets it while the reader polls it.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        // Created, used and destroyed on the reader thread; the two threads meet only in the
        // registry and in the models found there.
        Mv_BoolListener listener(name);
        while (!done) {
            // The result is dropped on purpose: the other thread may destroy the model at any
            // moment, so the pointer must not be followed.
            Mv_ConnectionDict::Singleton()->find(name);
            listener.connect(blank());
            listener.disconnect();
        }
    });
    for (int round = 0; round < 2000; ++round) {
        Mve_SimpleValue<bool> model;
        mvPublish(model, name);
        // Odd rounds withdraw explicitly and even rounds leave it to the destructor, so each way
        // is taken 1000 times.
        if (round % 2)
            model.Withdraw();
    }
    done = true;
    // The reader uses the name and the flag by reference, so it must have ended before they go out
    // of scope. Destroying a thread that is still joinable would also terminate the program.
    reader.join();
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(name), nullptr);
}

} // namespace
