// End-to-end fixture: the sample application's main window, active on the display, and its
// host side, with a way to run a test body as the automation task. Tests using it link
// VelSampleApp.
#pragma once

#include "Vel_WindowActivation.h"

#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs `body` as the automation task of `host`; fails the test when it overruns.
inline void vel_inAutomationTask(Vel_SampleHost& host, const std::function<void()>& body,
                                 int timeoutMs = 60000) {
    const int result = host.runAutomation(
        [&] {
            body();
            return 0;
        },
        timeoutMs);
    ASSERT_EQ(result, 0) << "the automation task did not finish";
}

class Vel_SampleAppTest : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Vel_SampleMainWindow>();
        window->move(0, 0);
        ASSERT_TRUE(vel_showAndActivate(window.get()));
    }

    // Runs `body` as the automation task; fails the test when it overruns.
    void inAutomationTask(const std::function<void()>& body, int timeoutMs = 60000) {
        vel_inAutomationTask(host, body, timeoutMs);
    }

    Vel_SampleHost host;
    std::unique_ptr<Vel_SampleMainWindow> window;
};
