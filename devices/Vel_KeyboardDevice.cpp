// Keyboard device: one record per SendInput call, Shift around shifted characters only.
#include "Vel_KeyboardDevice.h"

#include "Vel_FailureReason.h"
#include "Vel_InputBackend.h"
#include "Vel_InputDelivery.h"
#include "Vel_InputRecords.h"
#include "Vel_KeyCodeTables.h"
#include "Vel_PendingEvents.h"

#include <Bim_Assert.h>

namespace {

constexpr unsigned short kShift = 0x10;
constexpr unsigned short kReturn = 0x0D;
constexpr unsigned long kExtended = Vel_Platform::VEL_KEYEVENTF_EXTENDEDKEY;
constexpr unsigned long kKeyUp = Vel_Platform::VEL_KEYEVENTF_KEYUP;

// Both Enter keys have virtual key 0x0D, and the extended flag marks the keypad one. Key_Enter
// gets it even without `keypad`, Key_Return only with it.
bool isExtended(const VirtualKeyEntry& entry, Qt::Key key, bool keypad) {
    return entry.virtualKey == kReturn && (key == Qt::Key_Enter || keypad);
}

// Deliberately narrower than QChar::isLower: 'é' has no virtual key in the tables, so typeText
// must not turn it into 'É'.
bool isAsciiLowerCase(QChar ch) {
    return ch.unicode() >= 'a' && ch.unicode() <= 'z';
}

// Only the digits are upper-cased, so the prefix keeps its small x: 189 becomes 0xBD.
QString hex(unsigned value) {
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

// "the input service refused the key-down record of virtual key 0x41"
QString refusedRecord(const QString& kind, const QString& ofWhat) {
    return QStringLiteral("the input service refused the ") + kind + QStringLiteral(" record of ") +
           ofWhat;
}

} // namespace

using Vel_Devices::processPendingEvents;

Vel_KeyboardDevice& Vel_KeyboardDevice::keyboard() {
    static Vel_KeyboardDevice device;
    return device;
}

// Sends one record. On refusal it stores the failure reason first, because press, release and type
// build their own messages from it, and then reports the failed assertion.
bool Vel_KeyboardDevice::sendKeyboardInput(unsigned short virtualKey, unsigned long flags) {
    const Vel_Platform::INPUT record =
        Vel_Platform::keyboardRecord(virtualKey, static_cast<std::uint32_t>(flags));
    // Only a key-down waits here, and only when the backend expects it to change the display; a
    // key-up goes out at once.
    if ((flags & kKeyUp) == 0 && Vel_Platform::inputWillChangeDisplay(record))
        Vel_Devices::awaitInputHandled();
    if (Vel_Platform::SendInput(1, &record, sizeof(record)) == 1)
        return true;
    Vel_Toolkit::Detail::fail(
        "SendInput", refusedRecord(QString::fromLatin1((flags & kKeyUp) ? "key-up" : "key-down"),
                                   QStringLiteral("virtual key ") + hex(virtualKey)));
    Bim_Assert::handleFailedAssert(
        "0 && \"vel_keyboarddevice::sendKeyboardInput - Failed to send key input!\"",
        "Vel_KeyboardDevice", 220);
    return false;
}

bool Vel_KeyboardDevice::sendUnicodeInput(unsigned short codeUnit, bool keyUp) {
    const Vel_Platform::INPUT record = Vel_Platform::unicodeRecord(codeUnit, keyUp);
    if (!keyUp && Vel_Platform::inputWillChangeDisplay(record))
        Vel_Devices::awaitInputHandled();
    if (Vel_Platform::SendInput(1, &record, sizeof(record)) != 0)
        return true;
    // Pads to the usual four digits, so 0xE9 is reported as U+00E9.
    return Vel_Toolkit::Detail::fail(
        "SendInput",
        refusedRecord(QString::fromLatin1(keyUp ? "Unicode key-up" : "Unicode key-down"),
                      QStringLiteral("U+") +
                          QString::number(codeUnit, 16).toUpper().rightJustified(4, '0')));
}

// Wraps sendPress with the bookkeeping of the failure reason: success clears it, refusal puts this
// call and the key on top of the reason the send left.
bool Vel_KeyboardDevice::press(Qt::Key key, bool keypad, bool /*capsLockToggled*/) {
    if (sendPress(key, keypad)) {
        Vel_Toolkit::Detail::clearFailureReason();
        return true;
    }
    return Vel_Toolkit::Detail::failBecauseOfLast("Vel_KeyboardDevice::press",
                                                  Vel_Toolkit::Detail::describeKey(key),
                                                  QStringLiteral("the key-down was refused"));
}

bool Vel_KeyboardDevice::sendPress(Qt::Key key, bool keypad) {
    const VirtualKeyEntry entry = lookupVirtualKey(key, keypad);
    // Without a virtual key the code itself is sent as one UTF-16 unit, 'é' as 0x00E9. sendRelease
    // must take the same branch, so that the key-up matches the key-down.
    if (entry.virtualKey == 0)
        return sendUnicodeInput(static_cast<unsigned short>(key & 0xFFFF), false);
    const unsigned long flags = isExtended(entry, key, keypad) ? kExtended : 0;
    // Shift goes down before the key and up again right after the key-down, not after the key-up.
    // For '!' the records are 0x10 down, 0x31 down, 0x10 up; sendRelease later adds 0x31 up and
    // need not know about Shift.
    if (entry.needsShift && !sendKeyboardInput(kShift, 0))
        return false;
    if (!sendKeyboardInput(entry.virtualKey, flags))
        return false;
    return entry.needsShift ? sendKeyboardInput(kShift, kKeyUp) : true;
}

bool Vel_KeyboardDevice::release(Qt::Key key, bool keypad, bool /*capsLockToggled*/) {
    if (sendRelease(key, keypad)) {
        Vel_Toolkit::Detail::clearFailureReason();
        return true;
    }
    return Vel_Toolkit::Detail::failBecauseOfLast("Vel_KeyboardDevice::release",
                                                  Vel_Toolkit::Detail::describeKey(key),
                                                  QStringLiteral("the key-up was refused"));
}

bool Vel_KeyboardDevice::sendRelease(Qt::Key key, bool keypad) {
    const VirtualKeyEntry entry = lookupVirtualKey(key, keypad);
    if (entry.virtualKey == 0)
        return sendUnicodeInput(static_cast<unsigned short>(key & 0xFFFF), true);
    return sendKeyboardInput(entry.virtualKey,
                             isExtended(entry, key, keypad) ? kExtended | kKeyUp : kKeyUp);
}

// One tap toggles Caps Lock, so typeText needs a second one to restore the state. The key-up is
// not tried when the key-down was refused.
bool Vel_KeyboardDevice::tapCapsLock() {
    return sendPress(Qt::Key_CapsLock, false) && sendRelease(Qt::Key_CapsLock, false);
}

bool Vel_KeyboardDevice::type(const QString& text, bool keypad, boost::function<void()> callback) {
    int failedAt = -1;
    if (typeText(text, keypad, callback, false, &failedAt)) {
        Vel_Toolkit::Detail::clearFailureReason();
        return true;
    }
    // The detail left by the refused send is read before fail() stores the new reason. The index
    // becomes a 1-based position: a refusal at 'b' in "abc" reads "at character 2 of 3".
    return Vel_Toolkit::Detail::fail(
        "Vel_KeyboardDevice::type", text,
        Vel_Toolkit::Detail::failureDetail() + QStringLiteral(", at character ") +
            QString::number(failedAt + 1) + QStringLiteral(" of ") +
            QString::number(text.length()) + QStringLiteral("; nothing after it was sent"));
}

bool Vel_KeyboardDevice::typeNothing(const QString& text, bool keypad,
                                     boost::function<void()> callback) {
    // The caller has said why nothing is sent; that reason stays.
    int failedAt = -1;
    return typeText(text, keypad, callback, true, &failedAt);
}

// Shared loop of type and typeNothing. It runs to the end of the text even after a refusal: sends
// stop, but the event rounds go on for the remaining characters. Precondition: Caps Lock is off on
// entry, because the taps toggle it and nothing here reads its state.
bool Vel_KeyboardDevice::typeText(const QString& text, bool keypad,
                                  const boost::function<void()>& callback, bool sendNothing,
                                  int* failedAt) {
    bool ok = true;
    // Every send below happens only while `ok`: refusing the first refuses all.
    auto send = [&ok, sendNothing](auto&& event) {
        // With `sendNothing` the event is never called, yet `ok` turns false just as after a
        // refused record.
        if (ok)
            ok = !sendNothing && event();
    };
    for (int i = 0; i < text.length(); ++i) {
        QChar ch = text.at(i);
        // Taken before this character's sends, so the character that fails still gets its callback
        // and later ones do not.
        const bool sentSomething = ok;
        bool capsLockToggled = false;
        // 'A' and 'a' use the same virtual key 0x41 without Shift; the Caps Lock taps around it
        // make the capital. 'A' therefore takes four event rounds, 'a' two.
        if (ch.isLetter() && ch.toUpper() == ch) {
            send([this] { return tapCapsLock(); });
            processPendingEvents();
            capsLockToggled = true;
        } else if (isAsciiLowerCase(ch) && !keypad) {
            // Only a to z have letter keys (Caps Lock off gives lower case); every other
            // lower-case letter, and any letter on the keypad, goes out as it stands.
            ch = ch.toUpper();
        }
        // For these characters Qt key codes equal the character codes, so the cast is enough for
        // the table lookup.
        const Qt::Key key = static_cast<Qt::Key>(ch.unicode());
        send([&] { return sendPress(key, keypad); });
        // Runs outside `send`, whatever `ok` says, so that typeNothing goes through the same
        // rounds as a refused type().
        processPendingEvents();
        send([&] { return sendRelease(key, keypad); });
        processPendingEvents();
        if (capsLockToggled) {
            send([this] { return tapCapsLock(); });
            processPendingEvents();
        }
        // Keeps the first failure only, since `ok` stays false for every later character.
        if (!ok && *failedAt < 0)
            *failedAt = i;
        if (sentSomething && callback)
            callback();
    }
    // Empty text never enters the loop and returns true, also with `sendNothing`.
    return ok;
}
