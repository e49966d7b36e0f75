// What an X backend has changed on its display, kept in a property of the root window, so that
// the next backend on that display can undo it when the process that made it no longer runs.
#pragma once

#ifndef _WIN32
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace Vel_Platform {

struct Vel_DisplayChanges {
    // Spare keycodes bound to a keysym; each replaced an empty key.
    std::vector<std::pair<unsigned char, unsigned long>> bindings;
    // Keys whose auto-repeat was switched off (it was on).
    std::vector<unsigned char> repeatOff;
};

class Vel_X11DisplayRecord {
public:
    // Undoes the changes of every record on the display whose process, on this host, is gone:
    // its bindings (where the key still holds them) and auto-repeat changes, and the keys and
    // buttons that the server still has down; then deletes the record.
    static void cleanUpAfterGoneProcesses(Display* display);

    explicit Vel_X11DisplayRecord(Display* display);
    // Writes the record anew (no round trip). Written while the backend is open even with no
    // change, so that keys and buttons left down by a killed process are released too.
    void write(const Vel_DisplayChanges& changes);
    void remove();

    static std::string encode(const Vel_DisplayChanges& changes, long pid, const std::string& host);
    static bool decode(const std::string& text, Vel_DisplayChanges* changes, long* pid,
                       std::string* host);

private:
    Display* display_;
    unsigned long atom_ = 0;
    bool written_ = false;
};

} // namespace Vel_Platform
#endif
