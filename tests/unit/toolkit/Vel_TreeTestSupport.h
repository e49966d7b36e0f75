// Test helpers for the tree operations: running a body as a named scheduler task, capturing
// debug output, and publishing the automation task's name.
#pragma once

#include "Mve_SimpleValue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

// Runs `body` as a scheduler task named `name` and returns once it has finished (false when it
// did not finish within `timeoutMs`).
bool vel_runAsTask(const std::string& name, const std::function<void()>& body,
                   int timeoutMs = 10000);

// Publishes "AutomationTaskName" with `name` for the fixture's lifetime.
std::unique_ptr<Mve_SimpleValue<QString>> vel_publishAutomationTaskName(const QString& name);

// Collects the messages written to the Qt debug output while alive.
class Vel_DebugCapture {
public:
    Vel_DebugCapture();
    ~Vel_DebugCapture();
    QStringList messages() const;
};
