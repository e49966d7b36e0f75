// The dirty-flag connections are made once, at the reserved name's first use: what is published
// then decides for the rest of the run. Built once per situation (VEL_FIRST_USE_*), since only a
// fresh process has a first use.
#include "Vel_DirtyFlagModel.h"

#include <Vel_NameResolution.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

QWidget* indicator() {
    return Vel_Toolkit::fullyResolveNameToWidget("ShotlistDirtyIndicator_internal");
}

#if defined(VEL_FIRST_USE_NOTHING_PUBLISHED)

TEST(DirtyIndicatorFirstUse, NothingPublishedStaysDisabledAfterLaterPublishing) {
    QWidget* widget = indicator();
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->isEnabled());
    Vel_DirtyFlagModel sourceClip("SourceClipData.Dirty", true);
    Vel_DirtyFlagModel shotList("ShotList.Dirty", true);
    ASSERT_TRUE(sourceClip.isPublished() && shotList.isPublished());
    EXPECT_EQ(indicator(), widget);
    EXPECT_FALSE(widget->isEnabled());
    EXPECT_EQ(sourceClip.getCount(), 0);
}

#elif defined(VEL_FIRST_USE_SOURCE_CLIP_ONLY)

TEST(DirtyIndicatorFirstUse, OneFlagPublishedIsNotEnoughEvenWhenSet) {
    Vel_DirtyFlagModel sourceClip("SourceClipData.Dirty", true);
    ASSERT_TRUE(sourceClip.isPublished());
    QWidget* widget = indicator();
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->isEnabled());
    Vel_DirtyFlagModel shotList("ShotList.Dirty", true);
    EXPECT_FALSE(indicator()->isEnabled());
}

#elif defined(VEL_FIRST_USE_SHOT_LIST_WITHDRAWN_LATER)

TEST(DirtyIndicatorFirstUse, AFlagWhoseModelIsGoneDisablesIt) {
    Vel_DirtyFlagModel sourceClip("SourceClipData.Dirty", true);
    auto shotList = std::make_unique<Vel_DirtyFlagModel>("ShotList.Dirty", false);
    ASSERT_TRUE(sourceClip.isPublished() && shotList->isPublished());
    EXPECT_TRUE(indicator()->isEnabled());
    shotList.reset();
    EXPECT_FALSE(indicator()->isEnabled());
}

#else
#error "define the situation of the first use"
#endif

} // namespace
