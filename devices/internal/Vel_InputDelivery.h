// Waiting until the application has received the input injected so far.
#pragma once

namespace Vel_Devices {

// On the GUI thread: when records were injected since the last call, returns once the
// application's own window-system connection has read every event the server produced for
// them, so that the event processing or yields that follow handle those events instead of
// racing the server. A round trip only when something was injected; on other threads, and
// without X, nothing.
void awaitInjectedInput();

// On the GUI thread: returns once the application has handled every event of the input
// injected so far (a mark sent through the X server behind them has come back through its
// event processing), or after a bound of 2 s. For the moments when an event read late would be
// read wrongly: before a spare keycode is bound again for another character. Elsewhere, and
// without X, nothing.
void awaitInputHandled();

} // namespace Vel_Devices
