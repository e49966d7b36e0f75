// The bounded waits in the sample application's automation task, against a real X server: a
// dialog that opens a while after its click, a widget that never comes, a typed text, a
// condition.
#include "Vel_SampleAppTest.h"

#include "Vel_FailureReason.h"
#include "Vel_KeyOperations.h"
#include "Vel_PointerOperations.h"
#include "Vel_Waits.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>

namespace {

using Vel_Toolkit::lastFailureReason;

using WaitsE2e = Vel_SampleAppTest;

TEST_F(WaitsE2e, ADialogThatOpensLaterIsWaitedForClickedAndSeenToGo) {
    qint64 waited = 0;
    QString reasonAfterGone = "unset";
    inAutomationTask([&] {
        QElapsedTimer clock;
        // Started before the click, so the measured time covers the dialog's whole delay,
        // including any part that passes while the click is still being carried out.
        clock.start();
        ASSERT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.LaterButton"));
        EXPECT_TRUE(Vel_Toolkit::waitForWidget("LaterDialog.CloseButton", 10000))
            << lastFailureReason().toStdString();
        waited = clock.elapsed();
        // Addresses the button by its label, where the wait above used its object name; the event
        // checked below carries the object name.
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("LaterDialog.'Close'"))
            << lastFailureReason().toStdString();
        EXPECT_TRUE(Vel_Toolkit::waitForWidgetGone("LaterDialog", 10000))
            << lastFailureReason().toStdString();
        reasonAfterGone = lastFailureReason();
    });
    // The 20 ms of slack lets a timer fire slightly early without failing the check.
    EXPECT_GE(waited, Vel_SampleMainWindow::kLaterDialogDelayMs - 20)
        << "the wait ended when the dialog came, not before";
    EXPECT_TRUE(window->hasEvent("clicked:LaterDialog.CloseButton"))
        << window->events().join(' ').toStdString();
    EXPECT_TRUE(reasonAfterGone.isEmpty());
}

TEST_F(WaitsE2e, AWidgetThatNeverComesEndsAtItsBoundWithAReasonNamingIt) {
    constexpr int kBoundMs = 500;
    qint64 took = 0;
    bool result = true;
    QString reason;
    inAutomationTask([&] {
        QElapsedTimer clock;
        clock.start();
        result = Vel_Toolkit::waitForWidget("MainWindow.Form.NeverThere", kBoundMs);
        took = clock.elapsed();
        reason = lastFailureReason();
    });
    EXPECT_FALSE(result);
    // With a bound of 500, the wait has to take at least 500 ms and less than 750 ms.
    EXPECT_GE(took, kBoundMs);
    EXPECT_LT(took, kBoundMs + 250) << "ends at its bound, not much later";
    EXPECT_TRUE(reason.contains("waitForWidget(\"MainWindow.Form.NeverThere\")"))
        << reason.toStdString();
    // This part of the reason tells where the look-up stopped: Form was found, but the node after
    // it was not.
    EXPECT_TRUE(reason.contains("node \"NeverThere\" matched nothing below QGroupBox \"Form\""))
        << reason.toStdString();
}

TEST_F(WaitsE2e, APropertyWaitSeesATypedText) {
    window->nameEdit()->setFocus();
    // keyType is given no widget name, so the keys go to whatever has the focus; the edit must
    // have it before typing starts.
    ASSERT_TRUE(vel_waitUntil([this] { return window->nameEdit()->hasFocus(); }));
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::keyType("Typed Text", false));
        // The keys may still be on their way to the edit when keyType returns, so the text is
        // awaited before it is read.
        EXPECT_TRUE(Vel_Toolkit::waitForProperty("MainWindow.NameEdit", "text",
                                                 QString("Typed Text"), 5000))
            << lastFailureReason().toStdString();
        EXPECT_EQ(Vel_Toolkit::widgetProperty("MainWindow.NameEdit", "text").toString(),
                  "Typed Text");
    });
    EXPECT_EQ(window->nameEdit()->text(), "Typed Text");
}

TEST_F(WaitsE2e, AConditionWaitEndsWhenItHolds) {
    qint64 took = 0;
    inAutomationTask([&] {
        ASSERT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.LaterButton"));
        QElapsedTimer clock;
        // Started after the click, unlike in the first test, as only an upper limit is checked
        // here.
        clock.start();
        EXPECT_TRUE(
            Vel_Toolkit::waitFor([&] { return window->hasEvent("opened:LaterDialog"); }, 10000));
        took = clock.elapsed();
        // Closes the dialog and waits until its button is gone, so that the test does not end with
        // it open.
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("LaterDialog.CloseButton"));
        EXPECT_TRUE(Vel_Toolkit::waitForWidgetGone("LaterDialog.CloseButton", 10000));
    });
    EXPECT_TRUE(window->hasEvent("opened:LaterDialog"));
    EXPECT_LT(took, Vel_SampleMainWindow::kLaterDialogDelayMs + 2000)
        << "ended when the dialog opened, far before its bound";
}

} // namespace
