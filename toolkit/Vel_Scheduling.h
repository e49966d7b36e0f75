// Yielding to the host's task scheduler, the slowdown test option, and resuming the testing task.
#pragma once

#include "Vel_ToolkitExport.h"

namespace Vel_Toolkit {

// Yields to the scheduler `count` times; zero or less yields nothing.
VEL_EXPORT void yieldToTaskScheduler(int count);

// The published slowdown option's value; false when no model answers under its name.
VEL_EXPORT bool isSlowdownFlagOn();

// Makes the task named by "AutomationTaskName" ready again, if it is waiting.
VEL_EXPORT void resumeTestingTask();

} // namespace Vel_Toolkit
