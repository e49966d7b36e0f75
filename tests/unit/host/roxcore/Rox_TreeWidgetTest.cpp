// Tree widget and items: look-up by path, identifiers, expanders the finder points at, and
// lazy items with their Loading model.
#include <Rox_IPointOfInterestFinder.h>
#include <Rox_LazyTreeWidgetItem.h>
#include <Rox_TreeWidget.h>
#include <Rox_TreeWidgetItem.h>

#include <Mv_ConnectionDict.h>
#include <Mv_ConnectionEnvironment.h>
#include <Mv_ConnectionToModel.h>
#include <Mv_Utils.h>
#include <Mvt_SimpleValue.h>

#include <Vel_WindowActivation.h>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using BoolConnection = Mv_ConnectionToModel<Mvt_SimpleValue<bool>>;

// The suffix is added after the identifier is made legal, so its dot stays a plain separator:
// "Doomed" gives the legal form of "Doomed" followed by ".Loading". Callers pass the slash-joined
// path of texts, such as "Shots/Lazy".
QString loadingName(const QString& identifier) {
    return Mv_Utils::Mv_MakeLegalConnectionIdentifier(identifier) + ".Loading";
}

// Clicks the viewport at a global point the way the mouse would.
void clickAt(Rox_TreeWidget* tree, const QPoint& global) {
    // Finders report screen coordinates, while a mouse event also needs the position inside the
    // widget that receives it. Item views take their mouse input on the viewport, so both the
    // mapping and the events go there and not to the tree itself.
    const QPoint local = tree->viewport()->mapFromGlobal(global);
    // The last button argument is the state after the event: left is down after the press, and
    // nothing is down after the release.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &release);
    // Lets anything the click has queued run before the caller checks the result.
    QApplication::processEvents();
}

// Puts a small tree in a shown window, anew for each test. The window owns the tree and the tree
// owns its items, so the raw pointers stay valid until the window goes at the end of the test.
// Tests add their own items to this tree and may delete those.
class TreeWidget : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("treeWindow");
        auto* layout = new QVBoxLayout(window.get());
        tree = new Rox_TreeWidget(window.get());
        tree->setObjectName("tree");
        layout->addWidget(tree);
        shots = new Rox_TreeWidgetItem(tree, {"Shots"});
        seq = new Rox_TreeWidgetItem(shots, {"Seq 1"});
        shot = new Rox_TreeWidgetItem(seq, {"Shot 010"});
        // This text holds a dot, and the item "A\" below has a child "y" but no "x". The path
        // "A\", "x" can therefore reach only this item, by joining the two pieces into "A.x".
        dotted = new Rox_TreeWidgetItem(tree, {"A.x"});
        dottedChild = new Rox_TreeWidgetItem(dotted, {"B"});
        backslash = new Rox_TreeWidgetItem(tree, {"A\\"});
        new Rox_TreeWidgetItem(backslash, {"y"});
        // The first "Dup" stays childless, so a look-up of "Dup", "C" has to go on to the second
        // one.
        new Rox_TreeWidgetItem(tree, {"Dup"});
        auto* secondDup = new Rox_TreeWidgetItem(tree, {"Dup"});
        dupChild = new Rox_TreeWidgetItem(secondDup, {"C"});
        // A plain Qt item among the host's own, there to show that look-up passes over it.
        plain = new QTreeWidgetItem(tree, QStringList("Plain"));
        window->move(100, 100);
        window->resize(400, 400);
        window->show();
        // Expander points depend on what is on screen, so the window has to be shown and laid out
        // before a test asks for one.
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    Rox_TreeWidget* tree = nullptr;
    Rox_TreeWidgetItem* shots = nullptr;
    Rox_TreeWidgetItem* seq = nullptr;
    Rox_TreeWidgetItem* shot = nullptr;
    Rox_TreeWidgetItem* dotted = nullptr;
    Rox_TreeWidgetItem* dottedChild = nullptr;
    Rox_TreeWidgetItem* backslash = nullptr;
    Rox_TreeWidgetItem* dupChild = nullptr;
    QTreeWidgetItem* plain = nullptr;
};

TEST_F(TreeWidget, FindItemByPathFollowsColumnZeroTexts) {
    struct Case {
        QStringList texts;
        Rox_TreeWidgetItem* expected;
    };
    const std::vector<Case> cases = {
        {{"Shots"}, shots},
        {{"Shots", "Seq 1", "Shot 010"}, shot},
        {{"A\\", "x"}, dotted}, // an escaped dot joins two pieces
        {{"A\\", "x", "B"}, dottedChild},
        {{"A\\"}, backslash},     // the literal text is tried first
        {{"Dup", "C"}, dupChild}, // the first complete match, not the first "Dup"
        {{"shots"}, nullptr},
        {{"Seq 1"}, nullptr}, // from the top-level items only
        {{"Shots", "Nope"}, nullptr},
        {{"Plain"}, nullptr}, // not a host item
        {{""}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        // The joined texts label a failure. The case with one empty text and the case with no
        // texts both give an empty label.
        SCOPED_TRACE(c.texts.join('|').toStdString());
        EXPECT_EQ(tree->findItemByPath(c.texts), c.expected);
    }
}

TEST_F(TreeWidget, IdentifierIsThePathOfTexts) {
    EXPECT_EQ(shot->getIdentifier(), "Shots/Seq 1/Shot 010");
    EXPECT_EQ(shots->getIdentifier(), "Shots");
    // An item outside any tree has only its own text as its path. It lives on the stack, as no
    // tree owns it.
    Rox_TreeWidgetItem loose({"Loose"});
    EXPECT_EQ(loose.getIdentifier(), "Loose");
}

// Checks each point by clicking it and seeing the node open, through three ways in: a path from
// the window's name, one from the tree's name, and one relative to a given widget. The order
// matters, since "Seq 1" has an expander on screen only once "Shots" is open.
TEST_F(TreeWidget, ExpanderPointOpensTheNode) {
    Rox_PointOfInterest poi =
        Rox_IPointOfInterestFinder::findPoiFromTopLevel("treeWindow.tree.nodeExpander(Shots)");
    ASSERT_EQ(poi.getWidget(), tree);
    clickAt(tree, poi.getScreenCoordinates());
    EXPECT_TRUE(shots->isExpanded());

    poi = Rox_IPointOfInterestFinder::findPoiFromTopLevel("tree.nodeExpander(Shots.Seq 1)");
    ASSERT_EQ(poi.getWidget(), tree);
    clickAt(tree, poi.getScreenCoordinates());
    EXPECT_TRUE(seq->isExpanded());

    // The finder receives A\.x, where the backslash keeps the dot as part of the item's text
    // instead of a step down to a child.
    poi = Rox_IPointOfInterestFinder::findPoiFromWidget("nodeExpander(A\\.x)", window.get());
    ASSERT_EQ(poi.getWidget(), tree);
    clickAt(tree, poi.getScreenCoordinates());
    EXPECT_TRUE(dotted->isExpanded());
}

TEST_F(TreeWidget, ExpanderThatIsNotOnScreenIsNotFound) {
    // Top-level expanders are switched on explicitly, so that the names below fail for their own
    // reasons and not for want of decoration.
    tree->setRootIsDecorated(true);
    const char* names[] = {
        "tree.nodeExpander(Shots.Seq 1)", // its parent is collapsed
        "tree.nodeExpander(Nope)",
        "tree.nodeExpander(Shots).x", // nothing lies below an expander
        "treeWindow.nodeExpander",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromTopLevel(name).getWidget(), nullptr);
    }
    // With both ancestors open the leaf itself is on screen, which leaves its lack of children as
    // the reason for finding nothing.
    shots->setExpanded(true);
    seq->setExpanded(true);
    EXPECT_EQ(
        Rox_IPointOfInterestFinder::findPoiFromTopLevel("tree.nodeExpander(Shots.Seq 1.Shot 010)")
            .getWidget(),
        nullptr)
        << "a leaf has no expander";
    // "Shots" still has a child and is still in the tree; only the decoration has changed since
    // the checks above.
    tree->setRootIsDecorated(false);
    EXPECT_EQ(
        Rox_IPointOfInterestFinder::findPoiFromTopLevel("tree.nodeExpander(Shots)").getWidget(),
        nullptr)
        << "top-level items without decoration have no expander";
}

TEST_F(TreeWidget, ExpanderOfAnItemScrolledAwayIsNotFound) {
    // Two hundred rows are far more than a window 400 pixels high can show, so the item added
    // after them starts below the visible part.
    for (int i = 0; i < 200; ++i)
        new Rox_TreeWidgetItem(tree, {QString("Filler %1").arg(i)});
    auto* last = new Rox_TreeWidgetItem(tree, {"Last"});
    // Without a child the item would have no expander at all, and the first look-up would fail for
    // the wrong reason.
    new Rox_TreeWidgetItem(last, {"Child"});
    QApplication::processEvents();
    EXPECT_EQ(
        Rox_IPointOfInterestFinder::findPoiFromTopLevel("tree.nodeExpander(Last)").getWidget(),
        nullptr);
    // The same name is looked up before and after scrolling, so the scroll position alone decides
    // the outcome.
    tree->scrollToItem(last);
    QApplication::processEvents();
    Rox_PointOfInterest poi =
        Rox_IPointOfInterestFinder::findPoiFromTopLevel("tree.nodeExpander(Last)");
    ASSERT_EQ(poi.getWidget(), tree);
    clickAt(tree, poi.getScreenCoordinates());
    EXPECT_TRUE(last->isExpanded());
}

// Records every value the Loading model announces.
struct LoadingRecorder {
    // The callback is set before connecting, so no message can arrive without being recorded. It
    // captures this, so a recorder must stay where it was made and not be copied or moved.
    explicit LoadingRecorder(const QString& name) : connection(name) {
        connection.setReceiveMessageCB([this](const Mv_MessageInterface& message) {
            // The cast gives null for other kinds of message, which are skipped.
            if (const auto* changed = Mvt_SimpleValue<bool>::MsgValueChanged::from(message))
                values.push_back(changed->value());
        });
        connection.connect(Mv_ConnectionEnvironment::blankEnvironment());
    }
    // Reads the model's present value, whereas values holds only the changes announced since
    // connecting. A failed read fails the test without stopping it.
    bool current() {
        bool value = false;
        EXPECT_TRUE(connection.getValue(&value));
        return value;
    }
    BoolConnection connection;
    std::vector<bool> values;
};

QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

TEST_F(TreeWidget, LazyItemLoadsAfterExpansion) {
    auto* lazy = new Rox_LazyTreeWidgetItem(shots, {"Lazy"});
    lazy->setPendingChildren({"One", "Two"});
    lazy->setLoadDelay(30);
    // The item was built below "Shots", so its model is published under the full path from the
    // start, before any loading.
    ASSERT_EQ(lazy->loadingConnectionName(), loadingName("Shots/Lazy"));
    LoadingRecorder recorder(loadingName("Shots/Lazy"));
    ASSERT_TRUE(recorder.connection.isConnectedToModel());
    EXPECT_FALSE(recorder.current());
    EXPECT_EQ(childTexts(lazy), QStringList(Rox_LazyTreeWidgetItem::placeholderText()))
        << "a placeholder gives it an expander and a child count before loading";

    shots->setExpanded(true);
    tree->expandItem(lazy);
    // No events are processed between the expansion and this check, so the model must turn true
    // within the expand call itself. The delay keeps the item in its loading state long enough to
    // be seen.
    EXPECT_TRUE(recorder.current()) << "loading starts on expansion, at once";
    EXPECT_EQ(recorder.values, std::vector<bool>{true});
    EXPECT_TRUE(lazy->isLoading());
    EXPECT_FALSE(lazy->isLoaded());

    ASSERT_TRUE(vel_waitUntil([&] { return lazy->isLoaded(); }));
    EXPECT_FALSE(recorder.current());
    EXPECT_EQ(recorder.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(childTexts(lazy), (QStringList{"One", "Two"}));
    // The loaded children are ordinary host items, reachable by path like the others.
    EXPECT_NE(tree->findItemByPath({"Shots", "Lazy", "Two"}), nullptr);

    tree->collapseItem(lazy);
    tree->expandItem(lazy);
    QApplication::processEvents();
    // A second load would announce true again and make the count at least three.
    EXPECT_EQ(recorder.values.size(), 2u) << "it loads once";
    EXPECT_EQ(lazy->childCount(), 2);
}

TEST_F(TreeWidget, LazyItemOpensThroughItsExpander) {
    auto* lazy = new Rox_LazyTreeWidgetItem(tree, {"Remote"});
    lazy->setPendingChildren({"Far"});
    lazy->setLoadDelay(0);
    // The new row needs its place in the layout before its expander can be located. The
    // placeholder child is what gives it one.
    QApplication::processEvents();
    Rox_PointOfInterest poi =
        Rox_IPointOfInterestFinder::findPoiFromTopLevel("tree.nodeExpander(Remote)");
    ASSERT_EQ(poi.getWidget(), tree);
    clickAt(tree, poi.getScreenCoordinates());
    EXPECT_TRUE(lazy->isExpanded());
    ASSERT_TRUE(vel_waitUntil([&] { return lazy->isLoaded(); }));
    EXPECT_EQ(childTexts(lazy), QStringList("Far"));
    EXPECT_FALSE(lazy->isLoading());
}

TEST_F(TreeWidget, LazyItemLoadingNothingLosesItsExpander) {
    auto* lazy = new Rox_LazyTreeWidgetItem(tree, {"Empty"});
    lazy->setLoadDelay(0);
    // Loading is started directly, without expansion and with no pending children set, so
    // finishing removes the placeholder and puts nothing in its place.
    lazy->startLoading();
    ASSERT_TRUE(vel_waitUntil([&] { return lazy->isLoaded(); }));
    EXPECT_EQ(lazy->childCount(), 0);
    EXPECT_EQ(
        Rox_IPointOfInterestFinder::findPoiFromTopLevel("tree.nodeExpander(Empty)").getWidget(),
        nullptr);
}

TEST_F(TreeWidget, DeletingALoadingItemWithdrawsItsModelAndCancelsTheLoad) {
    bool loaderRan = false;
    auto* lazy = new Rox_LazyTreeWidgetItem(tree, {"Doomed"});
    lazy->setChildLoader([&loaderRan](Rox_LazyTreeWidgetItem&) { loaderRan = true; });
    lazy->setLoadDelay(20);
    lazy->startLoading();
    // Connecting after the start means the change to true was never recorded, so the test asks for
    // the current value instead.
    LoadingRecorder recorder(loadingName("Doomed"));
    ASSERT_TRUE(recorder.current());
    // No events have run since loading began, so the item is deleted with its load still
    // outstanding.
    delete lazy;
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(loadingName("Doomed")), nullptr);
    // The recorder's connection outlives the model and must notice that it has gone.
    EXPECT_FALSE(recorder.connection.isConnectedToModel());
    QEventLoop wait;
    // Runs the event loop for 60 ms against a load delay of 20, giving a load that was not
    // cancelled ample time to call the loader and set the flag.
    QTimer::singleShot(60, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_FALSE(loaderRan);
}

TEST_F(TreeWidget, LazyItemAddedLaterIsPublishedUnderItsPlaceWhenLoading) {
    // With no parent yet, the item is published under its own text alone.
    auto* lazy = new Rox_LazyTreeWidgetItem({"Late"});
    EXPECT_EQ(lazy->loadingConnectionName(), loadingName("Late"));
    seq->addChild(lazy);
    lazy->setLoadDelay(0);
    lazy->startLoading();
    // Starting the load publishes the model under the item's present path, and the next check
    // makes sure the earlier name was withdrawn and not left as a second entry.
    EXPECT_EQ(lazy->loadingConnectionName(), loadingName("Shots/Seq 1/Late"));
    EXPECT_EQ(Mv_ConnectionDict::Singleton()->find(loadingName("Late")), nullptr);
    LoadingRecorder recorder(loadingName("Shots/Seq 1/Late"));
    // Still true despite the zero delay, because no events have been processed since the start.
    EXPECT_TRUE(recorder.current());
}

TEST_F(TreeWidget, TwoItemsOfTheSameIdentifierDoNotShareAModel) {
    auto* first = new Rox_LazyTreeWidgetItem(tree, {"Twin"});
    auto* second = new Rox_LazyTreeWidgetItem(tree, {"Twin"});
    EXPECT_EQ(first->loadingConnectionName(), loadingName("Twin"));
    // The name is taken by the first item, so the second has no published model, shown by an empty
    // name, instead of joining the first one's.
    EXPECT_EQ(second->loadingConnectionName(), QString());
    delete first;
    // Deleting the first item freed the name, and starting to load makes the second try again and
    // obtain it.
    second->startLoading();
    EXPECT_EQ(second->loadingConnectionName(), loadingName("Twin"));
}

} // namespace
