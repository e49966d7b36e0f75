// Asks the X server itself whether a key is down, so a test sees keys left pressed.
#pragma once

// True when the key of `keysym` is down on the display of $DISPLAY; false when it is up, has no
// keycode or there is no display.
bool vel_isKeyDownOnServer(unsigned long keysym);
