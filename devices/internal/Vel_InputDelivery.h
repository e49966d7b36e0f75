// Waiting until the application has received the input injected so far.
#pragma once

namespace Vel_Devices {

// On the GUI thread: when records were injected since the last call, returns once the
// application's own window-system connection has read every event the server produced for
// them, so that the event processing or yields that follow handle those events instead of
// racing the server. A round trip only when something was injected; on other threads, and
// without X, nothing.
void awaitInjectedInput();

} // namespace Vel_Devices
