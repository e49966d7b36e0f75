// Keyboard device: one record per SendInput call, Shift around shifted characters only.
#include "Vel_KeyboardDevice.h"

#include "Vel_InputRecords.h"
#include "Vel_KeyCodeTables.h"
#include "Vel_PendingEvents.h"

#include <Bim_Assert.h>

namespace {

constexpr unsigned short kShift = 0x10;
constexpr unsigned short kReturn = 0x0D;

bool isExtended(const VirtualKeyEntry& entry, Qt::Key key, bool keypad) {
    return entry.virtualKey == kReturn && (key == Qt::Key_Enter || keypad);
}

bool isAsciiLowerCase(QChar ch) {
    return ch.unicode() >= 'a' && ch.unicode() <= 'z';
}

} // namespace

using Vel_Devices::processPendingEvents;

Vel_KeyboardDevice& Vel_KeyboardDevice::keyboard() {
    static Vel_KeyboardDevice device;
    return device;
}

bool Vel_KeyboardDevice::sendKeyboardInput(unsigned short virtualKey, unsigned long flags) {
    Vel_Platform::INPUT record{};
    record.type = Vel_Platform::VEL_INPUT_KEYBOARD;
    record.ki.wVk = virtualKey;
    record.ki.wScan = 0;
    record.ki.dwFlags = static_cast<std::uint32_t>(flags);
    record.ki.time = 0;
    record.ki.dwExtraInfo = 0;
    if (Vel_Platform::SendInput(1, &record, sizeof(record)) == 1)
        return true;
    Bim_Assert::handleFailedAssert(
        "0 && \"vel_keyboarddevice::sendKeyboardInput - Failed to send key input!\"",
        "Vel_KeyboardDevice", 220);
    return false;
}

bool Vel_KeyboardDevice::sendUnicodeInput(unsigned short codeUnit, bool keyUp) {
    Vel_Platform::INPUT record{};
    record.type = Vel_Platform::VEL_INPUT_KEYBOARD;
    record.ki.wVk = 0;
    record.ki.wScan = codeUnit;
    record.ki.dwFlags = Vel_Platform::VEL_KEYEVENTF_UNICODE |
                        (keyUp ? std::uint32_t{Vel_Platform::VEL_KEYEVENTF_KEYUP} : 0u);
    return Vel_Platform::SendInput(1, &record, sizeof(record)) != 0;
}

bool Vel_KeyboardDevice::press(Qt::Key key, bool keypad, bool /*capsLockToggled*/) {
    const VirtualKeyEntry entry = lookupVirtualKey(key, keypad);
    if (entry.virtualKey == 0)
        return sendUnicodeInput(static_cast<unsigned short>(key & 0xFFFF), false);
    const unsigned long flags = isExtended(entry, key, keypad) ? 1 : 0;
    if (entry.needsShift && !sendKeyboardInput(kShift, 0))
        return false;
    if (!sendKeyboardInput(entry.virtualKey, flags))
        return false;
    return entry.needsShift ? sendKeyboardInput(kShift, 2) : true;
}

bool Vel_KeyboardDevice::release(Qt::Key key, bool keypad, bool /*capsLockToggled*/) {
    const VirtualKeyEntry entry = lookupVirtualKey(key, keypad);
    if (entry.virtualKey == 0)
        return sendUnicodeInput(static_cast<unsigned short>(key & 0xFFFF), true);
    return sendKeyboardInput(entry.virtualKey, isExtended(entry, key, keypad) ? 3 : 2);
}

bool Vel_KeyboardDevice::tapCapsLock() {
    return press(Qt::Key_CapsLock, false, false) && release(Qt::Key_CapsLock, false, false);
}

bool Vel_KeyboardDevice::type(const QString& text, bool keypad, boost::function<void()> callback) {
    bool ok = true;
    for (int i = 0; i < text.length(); ++i) {
        QChar ch = text.at(i);
        const bool sentSomething = ok;
        bool capsLockToggled = false;
        if (ch.isLetter() && ch.toUpper() == ch) {
            if (ok)
                ok = tapCapsLock();
            processPendingEvents();
            capsLockToggled = true;
        } else if (isAsciiLowerCase(ch) && !keypad) {
            // Only a to z have letter keys (Caps Lock off gives lower case); every other
            // lower-case letter, and any letter on the keypad, goes out as it stands.
            ch = ch.toUpper();
        }
        const Qt::Key key = static_cast<Qt::Key>(ch.unicode());
        if (ok)
            ok = press(key, keypad, capsLockToggled);
        processPendingEvents();
        if (ok)
            ok = release(key, keypad, capsLockToggled);
        processPendingEvents();
        if (capsLockToggled) {
            if (ok)
                ok = tapCapsLock();
            processPendingEvents();
        }
        if (sentSomething && callback)
            callback();
    }
    return ok;
}
