// Runs a body as a scheduler task and drives the event loop until it has finished (bounded).
#pragma once

#include <functional>
#include <string>

// True when the task finished within `boundMs`.
bool vel_runInTask(const std::string& name, const std::function<void()>& body, int boundMs = 10000);
