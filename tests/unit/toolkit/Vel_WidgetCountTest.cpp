// Counting what a name matches: each widget a selector without [n] finds once, every other name
// its one target; and the wait for a count, with the count it saw last as its reason.
#include "Vel_TaskRunner.h"

#include "Vel_FailureReason.h"
#include "Vel_WidgetCount.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

using Vel_Toolkit::lastFailureReason;
using Vel_Toolkit::widgetCount;

class WidgetCount : public testing::Test {
protected:
    void SetUp() override {
        for (auto* window : {&first, &second}) {
            *window = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(window->get());
            for (int i = 0; i < 3; ++i)
                layout->addWidget(new QCheckBox(QString("Box %1").arg(i)));
        }
        first->setObjectName("First");
        second->setObjectName("Second");
        first->show();
        second->show();
        first->findChildren<QCheckBox*>().at(1)->setChecked(true);
        second->findChildren<QCheckBox*>().at(2)->hide();
    }

    std::unique_ptr<QWidget> first;
    std::unique_ptr<QWidget> second;
};

TEST_F(WidgetCount, EachWidgetASelectorMatchesIsCountedOnce) {
    const struct {
        const char* name;
        int count;
    } cases[] = {
        {"First.QCheckBox{checkable=true}", 3},
        {"Second.QCheckBox{checkable=true}", 2}, // the hidden one is no target
        {"First.QCheckBox{checked=true}", 1},
        {"Second.QCheckBox{checked=true}", 0},
        {"First.QCheckBox{checkable=true}[2]", 1}, // an index names one
        {"First.QCheckBox{checkable=true}[7]", 0},
        {"First", 1},
        {"Nowhere", 0},
        // A first node that is a selector is tried window by window: the first window's
        // matches, none counted twice.
        {"QCheckBox{text~='Box'}", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widgetCount(c.name), c.count) << lastFailureReason().toStdString();
    }
    EXPECT_EQ(widgetCount(""), 0);
    EXPECT_FALSE(lastFailureReason().isEmpty());
    EXPECT_EQ(widgetCount("First.QCheckBox{checked}"), 0);
    EXPECT_NE(lastFailureReason().indexOf("selector"), -1) << lastFailureReason().toStdString();
    EXPECT_EQ(lastFailureReason().indexOf("[0]"), -1) << lastFailureReason().toStdString();
}

TEST_F(WidgetCount, ACountIsWaitedForAndAMissSaysWhatWasSeen) {
    const QString checked = "First.QCheckBox{checked=true}";
    QTimer::singleShot(100, [this] { first->findChildren<QCheckBox*>().at(0)->setChecked(true); });
    bool reached = false;
    bool missed = true;
    QString reason;
    ASSERT_TRUE(vel_runInTask("CountTask", [&] {
        reached = Vel_Toolkit::waitForWidgetCount(checked, 2, 5000);
        missed = Vel_Toolkit::waitForWidgetCount(checked, 3, 50);
        reason = lastFailureReason();
    }));
    EXPECT_TRUE(reached);
    EXPECT_FALSE(missed);
    EXPECT_EQ(reason, "waitForWidgetCount(\"" + checked + "\"): 2 targets after 50 ms, not 3");
    EXPECT_FALSE(Vel_Toolkit::waitForWidgetCount(checked, Vel_Toolkit::kMaxCountedTargets + 1, 0));
    EXPECT_FALSE(Vel_Toolkit::waitForWidgetCount(checked, -1, 0));
}

} // namespace
