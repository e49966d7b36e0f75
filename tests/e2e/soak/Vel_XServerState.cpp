/*
 * Each query opens a short-lived display connection of its own, asks the server and closes it
 * again, so nothing is carried over between calls. If the display cannot be opened, the count is
 * -1 and the state keeps read false.
 */
#include "Vel_XServerState.h"

#include <X11/Xlib.h>

#include <bitset>
#include <sstream>

std::string Vel_XServerState::describe() const {
    std::ostringstream out;
    // The count goes out before std::hex, so it stays decimal: "2 keys down, pointer mask 0x104".
    out << keysDown << " keys down, pointer mask 0x" << std::hex << pointerMask;
    return out.str();
}

int vel_countEmptyKeycodes() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1,
                                      &perCode);
    int empty = 0;
    // Row code holds perCode keysyms for keycode minCode + code; a null map skips the loop and
    // gives 0, not -1.
    for (int code = 0; map && code <= maxCode - minCode; ++code) {
        bool none = true;
        for (int level = 0; level < perCode; ++level)
            none = none && map[code * perCode + level] == NoSymbol;
        empty += none ? 1 : 0;
    }
    if (map)
        XFree(map);
    XCloseDisplay(display);
    return empty;
}

Vel_XServerState vel_readXServerState() {
    Vel_XServerState state;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return state;
    XSync(display, False);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    // One bit per keycode, 256 in all: bytes 0x05 and 0x80 add up to 3 keys.
    for (char byte : keys)
        state.keysDown +=
            static_cast<int>(std::bitset<8>(static_cast<unsigned char>(byte)).count());
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                  &mask);
    state.pointerMask = mask;
    state.read = true;
    XCloseDisplay(display);
    return state;
}
