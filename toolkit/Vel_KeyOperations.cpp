#include "Vel_KeyOperations.h"

#include "Vel_KeyboardDevice.h"
#include "Vel_PendingEvents.h"
#include "Vel_Settle.h"

namespace Vel_Toolkit {

bool keyPress(Qt::Key key, bool keypad) {
    const bool pressed = Vel_KeyboardDevice::keyboard().press(key, keypad, false);
    Detail::settle();
    return pressed;
}

bool keyRelease(Qt::Key key, bool keypad) {
    const bool released = Vel_KeyboardDevice::keyboard().release(key, keypad, false);
    Detail::settle();
    return released;
}

bool keyPressAndRelease(Qt::Key key, bool keypad) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    const bool pressed = keyboard.press(key, keypad, false);
    Vel_Devices::processPendingEvents();
    const bool released = pressed && keyboard.release(key, keypad, false);
    Vel_Devices::processPendingEvents();
    Detail::settle();
    return pressed && released;
}

bool keyDelete(int count) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    bool allSent = true;
    for (int i = 0; i < count; ++i) {
        if (allSent) {
            allSent = keyboard.press(Qt::Key_Delete, false, false) &&
                      keyboard.release(Qt::Key_Delete, false, false);
        }
        Detail::settle();
    }
    return allSent;
}

bool keyType(const QString& text, bool keypad) {
    return Vel_KeyboardDevice::keyboard().type(text, keypad, &Detail::settle);
}

} // namespace Vel_Toolkit
