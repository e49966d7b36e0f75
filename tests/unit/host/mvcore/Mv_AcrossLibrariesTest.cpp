// Templates instantiated in two libraries (hidden visibility) still talk to each other.
#include "Mv_PeerModels.h"
#include "Mv_TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises publishing, reading, setting and destruction across the boundary between the test's
// binary and the peer library, in both directions. Models and listeners meet only through a shared
// name in the process registry, so a message built by one side must be recognised by the other
// side's template code. The peer hands its models back as base pointers, which the tests own and
// destroy.
TEST(MvAcrossLibraries, ModelsOfAnotherLibraryAnswerOurListeners) {
    const QString boolName = mvUniqueName("PeerBool");
    const QString textName = mvUniqueName("PeerText");
    std::unique_ptr<Mv_ModelBase> boolModel(mvPeerPublishBool(boolName, true));
    std::unique_ptr<Mv_ModelBase> textModel(mvPeerPublishText(textName, "peer"));

    Mv_RecordingListener boolListener(boolName);
    bool boolPlace = false;
    EXPECT_TRUE(boolListener.listener.getValue(&boolPlace));
    EXPECT_TRUE(boolPlace);
    Mv_TextListener textListener(textName);
    textListener.connect(Mv_ConnectionEnvironment::blankEnvironment());
    QString textPlace;
    EXPECT_TRUE(textListener.getValue(&textPlace));
    EXPECT_EQ(textPlace, "peer");
    EXPECT_EQ(textListener.setValue("ours"), 0);

    // The change is made by the peer's code, yet it must arrive in the recorder on this side.
    mvPeerSetBool(boolModel.get(), false);
    EXPECT_EQ(boolListener.received, std::vector<Mv_Received>{mvValueChanged(false)});
    boolModel.reset();
    EXPECT_FALSE(boolListener.listener.isConnectedToModel());
}

TEST(MvAcrossLibraries, OurModelsAnswerListenersOfAnotherLibrary) {
    const QString name = mvUniqueName("Ours");
    Mve_SimpleValue<QString> model("ours");
    mvPublish(model, name);
    QString place;
    EXPECT_TRUE(mvPeerReadText(name, &place));
    EXPECT_EQ(place, "ours");
    // The name is published, but by a text model, so a bool read gets no answer.
    bool wrongType = false;
    EXPECT_FALSE(mvPeerReadBool(name, &wrongType));
}

TEST(MvAcrossLibraries, RegisteredValueTypesShareTheirInterfaceId) {
    // Both sides must arrive at the same id, or the listener below could not read the peer's 7.
    EXPECT_EQ(mvPeerInt64InterfaceId(), Mvt_SimpleValue<qint64>::interfaceId());
    const QString name = mvUniqueName("PeerInt64");
    std::unique_ptr<Mv_ModelBase> model(mvPeerPublishInt64(name, 7));
    Mv_ConnectionToModel<Mvt_SimpleValue<qint64>> listener(name);
    listener.connect(Mv_ConnectionEnvironment::blankEnvironment());
    qint64 place = 0;
    EXPECT_TRUE(listener.getValue(&place));
    EXPECT_EQ(place, 7);
}

} // namespace
