// Waiting until the application has received the input injected so far.
#pragma once

namespace Vel_Devices {

// On the GUI thread: when records were injected since the last call, returns once the
// application's own window-system connection has read every event the server produced for
// them, so that the event processing or yields that follow handle those events instead of
// racing the server. A round trip only when something was injected; on other threads, and
// without X, nothing.
void awaitInjectedInput();

// On the GUI thread, after the input backend changed what the application reads from the
// display (a keymap binding made for the next key): a round trip on the application's
// connection and one round of its events, so that it has taken the change in before the event
// that needs it exists. Elsewhere, nothing.
void takeInDisplayChange();

} // namespace Vel_Devices
