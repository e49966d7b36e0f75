// A model US keyboard for the fuzz targets: plays keyboard records as the system would and
// tells what text they produce and which keys are still down.
#pragma once

#include <Vel_InputRecords.h>

#include <QString>

#include <map>
#include <vector>

class Vel_FuzzKeyboardModel {
public:
    // Plays one record; false when it cannot come from a correct device (a key up without its
    // down, a flag that is never sent, an extended key other than Return).
    bool play(const Vel_Platform::INPUT& record);
    bool playAll(const std::vector<Vel_Platform::INPUT>& records);

    // The characters the key downs produced so far.
    const QString& text() const { return text_; }
    // True when no key and no Unicode character is down and Caps Lock is off.
    bool allUp() const;
    bool capsLockOn() const { return capsLock_; }

private:
    bool pressVirtualKey(unsigned short key, bool extended);
    std::map<unsigned, int> down_; // virtual keys, and Unicode code units + 0x10000
    bool capsLock_ = false;
    QString text_;
};
