// Exact yield counts of the settle variants, with the slowdown option off, on, and turned on
// while a settle runs.
#include "Vel_ToolkitTestSupport.h"

#include "Vel_Scheduling.h"
#include "Vel_Settle.h"

#include <gtest/gtest.h>

namespace {

struct SettleCase {
    const char* name;
    void (*run)();
    unsigned long long yieldsOff;
    unsigned long long yieldsOn;
};

const SettleCase kSettles[] = {
    {"settle", &Vel_Toolkit::Detail::settle, 101, 2000},
    {"longSettle", &Vel_Toolkit::Detail::longSettle, 101, 50000},
    {"settleRereadingFlag", &Vel_Toolkit::Detail::settleRereadingFlag, 101, 2000},
};

class Settle : public testing::Test {
protected:
    void TearDown() override { vel_setSlowdownOption(false); }
};

TEST_F(Settle, YieldCountsWithTheOptionOffAndOn) {
    for (const SettleCase& c : kSettles) {
        vel_setSlowdownOption(false);
        Vel_YieldCounter yields;
        c.run();
        EXPECT_EQ(yields.count(), c.yieldsOff) << c.name << " with the option off";

        vel_setSlowdownOption(true);
        ASSERT_TRUE(Vel_Toolkit::isSlowdownFlagOn());
        yields.reset();
        c.run();
        EXPECT_EQ(yields.count(), c.yieldsOn) << c.name << " with the option on";
    }
}

TEST_F(Settle, OnlyTheRereadingVariantNoticesTheOptionTurnedOnMidway) {
    for (const SettleCase& c : kSettles) {
        vel_setSlowdownOption(false);
        Vel_YieldCounter yields;
        {
            Vel_ScopedYieldHook turnOnAt50([&] {
                if (yields.count() == 50)
                    vel_setSlowdownOption(true);
            });
            c.run();
        }
        const bool rereads = c.run == &Vel_Toolkit::Detail::settleRereadingFlag;
        EXPECT_EQ(yields.count(), rereads ? c.yieldsOn : c.yieldsOff) << c.name;
    }
}

TEST_F(Settle, SettingTheOptionToItsValueKeepsIt) {
    vel_setSlowdownOption(true);
    vel_setSlowdownOption(true);
    EXPECT_TRUE(Vel_Toolkit::isSlowdownFlagOn());
    vel_setSlowdownOption(false);
    EXPECT_FALSE(Vel_Toolkit::isSlowdownFlagOn());
}

TEST(YieldToTaskScheduler, YieldsExactlyTheCountAndNothingForZeroOrLess) {
    const std::pair<int, unsigned long long> cases[] = {{0, 0}, {-5, 0}, {1, 1}, {7, 7}};
    for (const auto& [count, expected] : cases) {
        Vel_YieldCounter yields;
        Vel_Toolkit::yieldToTaskScheduler(count);
        EXPECT_EQ(yields.count(), expected) << "count " << count;
    }
}

} // namespace
