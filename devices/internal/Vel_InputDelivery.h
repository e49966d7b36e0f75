// Waiting until the application has received the input injected so far.
#pragma once

namespace Vel_Devices {

// On the GUI thread: when records were injected since the application was last known to have
// handled every event (the last awaitInputHandled), the same as awaitInputHandled; otherwise
// nothing, so a settle or a pending-event round without new input costs what it did. For the
// settles and the pending-event rounds: what they yield for has been handled first.
void awaitInjectedInputHandled();

// On the GUI thread: returns once the application has handled every event of the input
// injected so far (a mark sent through the X server behind them has come back through its
// event processing), or after a bound of 2 s. Also for the moments when an event read late would
// be read wrongly: before a spare keycode is bound again for another character. Elsewhere, and
// without X, nothing.
void awaitInputHandled();

} // namespace Vel_Devices
