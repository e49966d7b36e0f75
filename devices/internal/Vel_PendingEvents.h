// Processing pending events from inside the testing task, off the task's stack.
#pragma once

namespace Vel_Devices {

// Processes pending events (all kinds) once. Inside a scheduler task the processing runs on the
// stack that resumed the task, so a handler that opens a modal dialog or menu does not hold the
// task: it goes on as soon as that loop runs (see TaskScheduler::runOutsideTask). Without an
// application it does nothing.
void processPendingEvents();

} // namespace Vel_Devices
