// The host side of the sample application: the models it publishes and its automation task,
// which runs a scenario and quits the application when the scenario ends.
#pragma once

#include "Mve_SimpleValue.h"

#include <QString>

#include <functional>
#include <memory>

class Vel_SampleHost {
public:
    static constexpr const char* kAutomationTaskName = "Automation";

    // Publishes "AutomationTaskName", "SourceClipData.Dirty" and "ShotList.Dirty" (false).
    Vel_SampleHost();
    ~Vel_SampleHost();

    Mve_SimpleValue<bool>& sourceClipDirty() { return *sourceClipDirty_; }
    Mve_SimpleValue<bool>& shotListDirty() { return *shotListDirty_; }

    // Adds the automation task; when `scenario` returns, the event loop quits with its result
    // (0 on success). Call before QApplication::exec().
    void startAutomation(std::function<int()> scenario);

    // Runs `scenario` in the automation task inside a local event loop and returns its result;
    // -1 when it did not end within `timeoutMs`. For tests that own the application object.
    int runAutomation(std::function<int()> scenario, int timeoutMs);

private:
    std::unique_ptr<Mve_SimpleValue<QString>> automationTaskName_;
    std::unique_ptr<Mve_SimpleValue<bool>> sourceClipDirty_;
    std::unique_ptr<Mve_SimpleValue<bool>> shotListDirty_;
};
