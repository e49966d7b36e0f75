/*
 * Each function opens its own connection to the named display, asks the server directly and closes
 * the connection before returning, so no state is shared and calls may come in any order. A
 * display that can't be opened yields a value set apart or a plain false, except when locking
 * modifiers, which then silently does nothing.
 */
#include "Vel_XServerState.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <string>

static_assert(kVelShiftMask == ShiftMask && kVelLockMask == LockMask && kVelMod2Mask == Mod2Mask,
              "modifier masks");

Vel_KeyboardSnapshot vel_keyboardSnapshot(const char* display) {
    Vel_KeyboardSnapshot result;
    Display* connection = XOpenDisplay(display);
    if (connection == nullptr)
        return result;
    char keys[32] = {};
    XQueryKeymap(connection, keys);
    result.keysDown = 0;
    // The keymap holds one bit per key. Without the cast a signed byte 0x80 would widen to
    // 0xFFFFFF80 and count 25 keys instead of one.
    for (char byte : keys)
        result.keysDown += __builtin_popcount(static_cast<unsigned char>(byte));
    Window root = None, child = None;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(connection, DefaultRootWindow(connection), &root, &child, &rx, &ry, &x, &y,
                  &mask);
    // The mask also carries modifiers: Shift with button 1 gives 0x101, of which 0x100 is kept.
    result.buttons = mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
    XkbStateRec state{};
    XkbGetState(connection, XkbUseCoreKbd, &state);
    result.lockedMods = state.locked_mods;
    XCloseDisplay(connection);
    return result;
}

// Only bits in `mask` change: mask 2 with values 0 unlocks Lock and leaves the others.
void vel_lockModifiers(const char* display, unsigned mask, unsigned values) {
    Display* connection = XOpenDisplay(display);
    if (connection == nullptr)
        return;
    XkbLockModifiers(connection, XkbUseCoreKbd, mask, values);
    XSync(connection, False);
    XCloseDisplay(connection);
}

bool vel_namedIndicatorOn(const char* display, const char* name) {
    Display* connection = XOpenDisplay(display);
    if (connection == nullptr)
        return false;
    Bool on = False;
    int index = 0;
    XkbGetNamedIndicator(connection, XInternAtom(connection, name, False), &index, &on, nullptr,
                         nullptr);
    XCloseDisplay(connection);
    return on == True;
}

int vel_changeRecordsOf(const char* display, long long pid) {
    Display* connection = XOpenDisplay(display);
    if (connection == nullptr)
        return -1;
    int count = 0, found = 0;
    Atom* atoms = XListProperties(connection, DefaultRootWindow(connection), &count);
    // The closing underscore keeps pid 12 from matching records of pid 123.
    const std::string prefix = "_VEL_INPUT_CHANGES_" + std::to_string(pid) + "_";
    for (int i = 0; i < count; ++i) {
        char* name = XGetAtomName(connection, atoms[i]);
        if (name != nullptr && std::string(name).rfind(prefix, 0) == 0)
            ++found;
        if (name != nullptr)
            XFree(name);
    }
    if (atoms != nullptr)
        XFree(atoms);
    XCloseDisplay(connection);
    return found;
}
