// What an X server has down and locked, read and set on a connection of the test's own (kept
// apart from Qt's headers, whose names Xlib's macros would clash with).
#pragma once

struct Vel_KeyboardSnapshot {
    int keysDown = -1; // -1: the display could not be opened
    unsigned buttons = 0;
    unsigned lockedMods = 0;
};

constexpr unsigned kVelShiftMask = 1u << 0;
constexpr unsigned kVelLockMask = 1u << 1;
constexpr unsigned kVelMod2Mask = 1u << 4;

Vel_KeyboardSnapshot vel_keyboardSnapshot(const char* display);
void vel_lockModifiers(const char* display, unsigned mask, unsigned values);
bool vel_namedIndicatorOn(const char* display, const char* name);
// How many records of input changes the process `pid` has on the root window.
int vel_changeRecordsOf(const char* display, long long pid);
