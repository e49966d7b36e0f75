// The server's XKB keyboard description as the X backend needs it: which keys carry a keysym,
// and which keysym a key gives in a group under a modifier state, computed the way the
// applications' keyboard libraries do (key types, then Caps Lock on keys whose type ignores it).
#pragma once

#ifndef _WIN32
#include <X11/X.h>

#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <vector>

typedef struct _XDisplay Display;
typedef struct _XkbDesc* XkbDescPtr;

namespace Vel_Platform {

struct Vel_KeyPlace {
    unsigned char keycode;
    unsigned char group;
    unsigned char level;
};

class Vel_X11Keymap {
public:
    Vel_X11Keymap() = default;
    ~Vel_X11Keymap();
    Vel_X11Keymap(const Vel_X11Keymap&) = delete;
    Vel_X11Keymap& operator=(const Vel_X11Keymap&) = delete;

    // Reads the whole description from the server (one round trip); false when it fails.
    bool read(Display* display);

    bool loaded() const { return xkb_ != nullptr; }
    int minKeycode() const { return minKeycode_; }
    int maxKeycode() const { return maxKeycode_; }

    // Every key, group and level that carries `keysym`; empty when none.
    const std::vector<Vel_KeyPlace>& places(unsigned long keysym) const;
    // The group a key uses when the keyboard's effective group is `group`; -1 for a key
    // without symbols.
    int keyGroup(unsigned char keycode, int group) const;
    // The keysym that `keycode` gives in the effective group under the effective modifiers.
    unsigned long keysymFor(unsigned char keycode, int group, unsigned mods) const;
    // The keysym at a key's first level of its first group (NoSymbol when none).
    unsigned long firstKeysym(unsigned char keycode) const;
    bool isEmpty(unsigned char keycode) const;
    // The real modifiers that holding the key sets (its modifier map).
    unsigned modifiersOf(unsigned char keycode) const;

private:
    XkbDescPtr xkb_ = nullptr;
    int minKeycode_ = 8;
    int maxKeycode_ = 255;
    std::unordered_map<unsigned long, std::vector<Vel_KeyPlace>> places_;
};

// Per-key auto-repeat, through the XKB controls: the core request marks the key's auto-repeat
// explicit, a keymap change that makes every application reload its keymap.
std::bitset<256> vel_autoRepeatKeys(Display* display);
// Switches the keys' auto-repeat on or off, leaving the other keys as the server has them.
bool vel_setAutoRepeat(Display* display, const std::bitset<256>& keys, bool on);

// Caps Lock's effect on a keysym the key type did not consume: its upper-case form.
unsigned long vel_upperCaseKeysym(unsigned long keysym);

} // namespace Vel_Platform
#endif
