// Translates Qt key codes and characters to US-keyboard Windows virtual keys.
#pragma once

#include "Vel_ToolkitExport.h"

#include <cstdint>

struct VirtualKeyEntry {
    std::uint16_t virtualKey = 0; // 0: no virtual key, send as a Unicode character
    bool needsShift = false;
};

inline bool operator==(const VirtualKeyEntry& a, const VirtualKeyEntry& b) {
    return a.virtualKey == b.virtualKey && a.needsShift == b.needsShift;
}

// The virtual key that produces `key` (keypad table when `keypad`), or {0, false}.
VEL_EXPORT VirtualKeyEntry lookupVirtualKey(int key, bool keypad);
