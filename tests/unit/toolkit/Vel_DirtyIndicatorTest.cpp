// The reserved name's virtual widget with both dirty flags published before its first use.
#include "Vel_DirtyFlagModel.h"

#include <Vel_NameResolution.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Resolves the reserved name and checks the one hidden widget it gives, whose enabled state
// follows two published dirty flags. The flags are shared by the whole suite and set back to clear
// before each test. The tests resolve the name again after changing a flag, because it is that
// call that reads the flags.
const char* const kReservedName = "ShotlistDirtyIndicator_internal";

class DirtyIndicator : public testing::Test {
protected:
    // Published once for the whole run: the connections are made on first use and never remade.
    static void SetUpTestSuite() {
        sourceClip = new Vel_DirtyFlagModel("SourceClipData.Dirty");
        shotList = new Vel_DirtyFlagModel("ShotList.Dirty");
    }
    static void TearDownTestSuite() {
        // Deleted here and not left to the end of the process, so that the models go while the
        // rest of the program is still whole.
        delete sourceClip;
        delete shotList;
    }
    void SetUp() override {
        ASSERT_TRUE(sourceClip->isPublished());
        ASSERT_TRUE(shotList->isPublished());
        sourceClip->setValue(false);
        shotList->setValue(false);
    }

    static QWidget* indicator() { return Vel_Toolkit::fullyResolveNameToWidget(kReservedName); }

    static Vel_DirtyFlagModel* sourceClip;
    static Vel_DirtyFlagModel* shotList;
};

Vel_DirtyFlagModel* DirtyIndicator::sourceClip = nullptr;
Vel_DirtyFlagModel* DirtyIndicator::shotList = nullptr;

TEST_F(DirtyIndicator, IsOneHiddenParentlessWidget) {
    QWidget* widget = indicator();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(indicator(), widget);
    EXPECT_EQ(widget->parentWidget(), nullptr);
    EXPECT_FALSE(widget->isVisible());
}

TEST_F(DirtyIndicator, IsEnabledWhileEitherFlagIsSetReadAfreshOnEachCall) {
    struct Case {
        bool sourceClipDirty;
        bool shotListDirty;
        bool enabled;
    };
    // The first four rows are all combinations of the two flags. The last clears both again, to
    // show that the widget goes back to disabled after having been enabled.
    const Case cases[] = {
        {false, false, false}, {true, false, true},   {false, true, true},
        {true, true, true},    {false, false, false},
    };
    for (const Case& c : cases) {
        sourceClip->setValue(c.sourceClipDirty);
        shotList->setValue(c.shotListDirty);
        EXPECT_EQ(indicator()->isEnabled(), c.enabled)
            << "source clip " << c.sourceClipDirty << " shot list " << c.shotListDirty;
    }
}

TEST_F(DirtyIndicator, TheShotListFlagIsReadOnlyWhenTheSourceClipFlagIsClear) {
    sourceClip->setValue(true);
    // Only differences are compared, since earlier tests have already read the shared flags.
    const int sourceClipGets = sourceClip->getCount();
    const int shotListGets = shotList->getCount();
    indicator();
    EXPECT_EQ(sourceClip->getCount(), sourceClipGets + 1);
    EXPECT_EQ(shotList->getCount(), shotListGets);
    sourceClip->setValue(false);
    indicator();
    EXPECT_EQ(shotList->getCount(), shotListGets + 1);
}

TEST_F(DirtyIndicator, TheReservedNameIsOnlyAWholeName) {
    auto window = std::make_unique<QWidget>();
    // A real window now carries the reserved name. The whole name must still give the virtual
    // widget, the name with a child resolves like any other path, and the name with one more
    // letter finds nothing.
    window->setObjectName(kReservedName);
    auto* child = new QWidget(window.get());
    child->setObjectName("child");
    QWidget* virtualWidget = indicator();
    EXPECT_NE(virtualWidget, window.get());
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget(QString(kReservedName) + ".child"), child);
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget(QString(kReservedName) + "x"), nullptr);
}

} // namespace
