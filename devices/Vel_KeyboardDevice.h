// The keyboard singleton: Qt key codes and text to injected keyboard events.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>
#include <Qt>

#include <boost/function.hpp>

class VEL_EXPORT Vel_KeyboardDevice {
public:
    static Vel_KeyboardDevice& keyboard();

    // Key-down of `key`; `keypad` selects the keypad keys and makes Return the extended one.
    bool press(Qt::Key key, bool keypad, bool capsLockToggled);
    // Key-up of `key`; never sends Shift.
    bool release(Qt::Key key, bool keypad, bool capsLockToggled);
    // Presses and releases every character; upper-case letters go out between Caps Lock taps.
    // `callback` (may be empty) runs once after each character whose events were sent.
    bool type(const QString& text, bool keypad, boost::function<void()> callback);
    // What type() does when its first record is refused, without offering any: the same
    // pending-event rounds and the one callback after the first character; false unless the
    // text is empty. For a caller that found the keys would go to another application.
    bool typeNothing(const QString& text, bool keypad, boost::function<void()> callback);

    Vel_KeyboardDevice& operator=(const Vel_KeyboardDevice&) = default;

private:
    Vel_KeyboardDevice() = default;
    static bool sendKeyboardInput(unsigned short virtualKey, unsigned long flags);
    static bool sendUnicodeInput(unsigned short codeUnit, bool keyUp);
    // press and release without touching the failure reason: type() gives its own.
    static bool sendPress(Qt::Key key, bool keypad);
    static bool sendRelease(Qt::Key key, bool keypad);
    bool tapCapsLock();
    // type() and typeNothing(); `failedAt` gets the index of the character whose event failed.
    bool typeText(const QString& text, bool keypad, const boost::function<void()>& callback,
                  bool sendNothing, int* failedAt);
};
