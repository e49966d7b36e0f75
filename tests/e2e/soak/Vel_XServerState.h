// What the X server itself says is down: keys, buttons, modifiers and locks, read on a display
// connection of the test's own, so nothing the toolkit or Qt caches can hide a stuck key.
#pragma once

#include <string>

struct Vel_XServerState {
    int keysDown = 0;         // keys the server reports down (XQueryKeymap)
    unsigned pointerMask = 0; // buttons and modifiers held, Caps Lock locked (XQueryPointer)
    bool read = false;        // false when no display could be opened
    std::string describe() const;
};

// Reads the state after a short pause for the server to apply what is in flight.
Vel_XServerState vel_readXServerState();

// Keycodes of the server's keymap that carry no keysym at all (-1 without a display).
int vel_countEmptyKeycodes();
