/*
 * Opens its own short-lived X connection, so the answer comes from the server and not from Qt's
 * state.
 */
#include "Vel_ServerKeyState.h"

#include <X11/Xlib.h>

bool vel_isKeyDownOnServer(unsigned long keysym) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const KeyCode code = XKeysymToKeycode(display, keysym);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XCloseDisplay(display);
    // XQueryKeymap fills one bit per keycode: keycode 38 is bit 6 of byte 4.
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}
