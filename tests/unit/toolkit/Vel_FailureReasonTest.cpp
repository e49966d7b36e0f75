// The failure reason: kept per task and per thread, named by its operation, cleared by success.
#include "Vel_TaskRunner.h"

#include "Vel_FailureReason.h"
#include "Vel_Logging.h"
#include "Vel_NameResolution.h"
#include "Vel_WidgetAddressing.h"

#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <thread>

namespace {

using Vel_Toolkit::lastFailureReason;

TEST(FailureReason, SetClearedAndKeptPerThread) {
    Vel_Toolkit::Detail::clearFailureReason();
    EXPECT_TRUE(lastFailureReason().isEmpty());
    EXPECT_FALSE(Vel_Toolkit::Detail::fail("someOperation", "A.B", "node \"B\" matched nothing"));
    EXPECT_EQ(lastFailureReason(), "someOperation(\"A.B\"): node \"B\" matched nothing");
    QString seenOnWorker = "unset";
    std::thread worker([&] {
        seenOnWorker = lastFailureReason();
        Vel_Toolkit::Detail::fail("workerOperation", "bound ran out");
    });
    worker.join();
    EXPECT_TRUE(seenOnWorker.isEmpty()) << "a new thread starts without a reason";
    EXPECT_EQ(lastFailureReason(), "someOperation(\"A.B\"): node \"B\" matched nothing")
        << "the worker's failure stays on the worker";
    Vel_Toolkit::Detail::clearFailureReason();
    EXPECT_TRUE(lastFailureReason().isEmpty());
}

TEST(FailureReason, KeptPerTaskApartFromTheThread) {
    Vel_Toolkit::Detail::fail("outside", "the thread's own");
    QString inFirst, inSecond, inSecondAfter;
    ASSERT_TRUE(vel_runInTask("ReasonTaskA", [&] {
        inFirst = lastFailureReason();
        Vel_Toolkit::Detail::fail("insideA", "task A's");
        // A second task runs while this one waits, and fails on its own.
        TaskScheduler::instance()->addTask("ReasonTaskB", [&] {
            inSecond = lastFailureReason();
            Vel_Toolkit::Detail::fail("insideB", "task B's");
            inSecondAfter = lastFailureReason();
        });
        for (int i = 0; i < 5; ++i)
            TaskScheduler::instance()->yieldToScheduler();
        inFirst = lastFailureReason();
        Vel_Toolkit::Detail::clearFailureReason();
    }));
    EXPECT_TRUE(inSecond.isEmpty());
    EXPECT_EQ(inSecondAfter, "insideB: task B's");
    EXPECT_EQ(inFirst, "insideA: task A's") << "task B's failure is not task A's";
    EXPECT_EQ(lastFailureReason(), "outside: the thread's own");
    Vel_Toolkit::Detail::clearFailureReason();
}

TEST(FailureReason, NameResolutionNamesTheNodeAndTheDeepestMatch) {
    QWidget window;
    window.setObjectName("ReasonWindow");
    auto* central = new QWidget(&window);
    central->setObjectName("Central");
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("ReasonWindow.Central"), central);
    EXPECT_TRUE(lastFailureReason().isEmpty());
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("ReasonWindow.Central.Missing.Deeper"),
              nullptr);
    EXPECT_EQ(lastFailureReason(),
              "fullyResolveNameToWidget(\"ReasonWindow.Central.Missing.Deeper\"): node "
              "\"Missing\" matched nothing below QWidget \"Central\", the match of "
              "\"ReasonWindow.Central\"");
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("NoSuchWindow.Central"), nullptr);
    EXPECT_TRUE(lastFailureReason().contains("node \"NoSuchWindow\" matched no widget in any of"))
        << lastFailureReason().toStdString();
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("ReasonWindow..Central"), nullptr);
    EXPECT_TRUE(lastFailureReason().contains("empty node")) << lastFailureReason().toStdString();
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("ReasonWindow"), &window);
    EXPECT_TRUE(lastFailureReason().isEmpty()) << "success clears the reason";
}

TEST(FailureReason, SelectorNamesSayWhichSelectorFailed) {
    QWidget window;
    window.setObjectName("SelectorWindow");
    auto* field = new QLineEdit(&window);
    field->setPlaceholderText("Search");
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("SelectorWindow.QLineEdit{placeholderText="
                                                    "Search}"),
              field);
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("SelectorWindow.QLineEdit[x]"), nullptr);
    EXPECT_EQ(lastFailureReason(),
              "fullyResolveNameToWidget(\"SelectorWindow.QLineEdit[x]\"): node "
              "\"QLineEdit[x]\" is no name of any widget and no valid selector: [n] takes a "
              "whole number from 0");
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("SelectorWindow.QLineEdit[0].Inner"), nullptr);
    EXPECT_EQ(lastFailureReason().toStdString(),
              "fullyResolveNameToWidget(\"SelectorWindow.QLineEdit[0].Inner\"): node "
              "\"Inner\" matched nothing below an unnamed QLineEdit, the match of "
              "\"SelectorWindow.QLineEdit[0]\"");
    EXPECT_FALSE(Vel_Toolkit::find("SelectorWindow.QLineEdit{text='a}", nullptr).getWidget());
    EXPECT_TRUE(lastFailureReason().contains("no valid selector: a quoted value is not closed"))
        << lastFailureReason().toStdString();
}

TEST(FailureReason, TheCategoryIsVelToolkitAtInfoByDefault) {
    EXPECT_STREQ(velToolkitLog().categoryName(), "vel.toolkit");
    EXPECT_TRUE(velToolkitLog().isInfoEnabled());
    EXPECT_FALSE(velToolkitLog().isDebugEnabled());
}

} // namespace
