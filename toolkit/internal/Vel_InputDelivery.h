// Waiting until the application has received the input injected so far.
#pragma once

namespace Vel_Toolkit {
namespace Detail {

// On the GUI thread: when records were injected since the last call, returns once the
// application's own window-system connection has read every event the server produced for
// them, so that the yields that follow handle those events instead of racing the server. A
// round trip only when something was injected; elsewhere (other threads, no X) nothing.
void awaitInjectedInput();

} // namespace Detail
} // namespace Vel_Toolkit
