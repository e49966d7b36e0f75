/*
 * Sends single keys, runs of Delete and text through the keyboard device, once keysMayGo has
 * agreed. The functions gather the outcome in a bool and hand it to reportResult last, after
 * settling, so a refusal still settles. keyPress leaves the key down until a matching keyRelease;
 * keyPressAndRelease pairs the two itself.
 */
#include "Vel_KeyOperations.h"

#include "Vel_FailureReason.h"
#include "Vel_InputTargets.h"
#include "Vel_KeyboardDevice.h"
#include "Vel_PendingEvents.h"
#include "Vel_Settle.h"

namespace Vel_Toolkit {

bool keyPress(Qt::Key key, bool keypad) {
    const bool pressed =
        Detail::keysMayGo("keyPress") && Vel_KeyboardDevice::keyboard().press(key, keypad, false);
    Detail::settle();
    return Detail::reportResult(pressed, "keyPress", Detail::describeKey(key),
                                QStringLiteral("the key-down was refused"));
}

bool keyRelease(Qt::Key key, bool keypad) {
    const bool released = Detail::keysMayGo("keyRelease") &&
                          Vel_KeyboardDevice::keyboard().release(key, keypad, false);
    Detail::settle();
    return Detail::reportResult(released, "keyRelease", Detail::describeKey(key),
                                QStringLiteral("the key-up was refused"));
}

bool keyPressAndRelease(Qt::Key key, bool keypad) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    const bool pressed =
        Detail::keysMayGo("keyPressAndRelease") && keyboard.press(key, keypad, false);
    // Pending events are processed between down and up, so the press is not left waiting when the
    // release goes out.
    Vel_Devices::processPendingEvents();
    // A refused press gets no release.
    const bool released = pressed && keyboard.release(key, keypad, false);
    Vel_Devices::processPendingEvents();
    Detail::settle();
    return Detail::reportResult(pressed && released, "keyPressAndRelease", Detail::describeKey(key),
                                QStringLiteral("a key was refused"));
}

bool keyDelete(int count) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    bool allSent = true;
    // A count of zero or less asks nothing, sends nothing and succeeds.
    if (count > 0)
        allSent = Detail::keysMayGo("keyDelete");
    for (int i = 0; i < count; ++i) {
        // After a refusal the loop only settles: with count 3 and the second press refused, one
        // Delete goes out and three settles run.
        if (allSent) {
            allSent = keyboard.press(Qt::Key_Delete, false, false) &&
                      keyboard.release(Qt::Key_Delete, false, false);
        }
        Detail::settle();
    }
    return Detail::reportResult(allSent, "keyDelete", QString::number(count),
                                QStringLiteral("a Delete key was refused"));
}

bool keyType(const QString& text, bool keypad) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    // Empty text skips keysMayGo and goes to type().
    const bool typed = !text.isEmpty() && !Detail::keysMayGo("keyType")
                           ? keyboard.typeNothing(text, keypad, &Detail::settle)
                           : keyboard.type(text, keypad, &Detail::settle);
    return Detail::reportResult(typed, "keyType", text, QStringLiteral("a key was refused"));
}

} // namespace Vel_Toolkit
