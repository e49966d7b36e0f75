/*
 * Turns a portable key sequence into key events. The whole text is parsed into combinations first,
 * so an unknown key in the third one keeps the first two from being sent. keysMayGo is then asked
 * once, and pressCombination plays the combinations in order until one is refused.
 */
#include "Vel_KeySequence.h"

#include "Vel_FailureReason.h"
#include "Vel_InputTargets.h"
#include "Vel_KeyboardDevice.h"
#include "Vel_PendingEvents.h"
#include "Vel_QtCompat.h"
#include "Vel_Settle.h"

#include <QKeySequence>
#include <QVector>

namespace {

struct ModifierKey {
    Qt::KeyboardModifier modifier;
    Qt::Key key;
};
// Pressed in this order, released in the opposite one.
const ModifierKey kModifierKeys[] = {{Qt::ShiftModifier, Qt::Key_Shift},
                                     {Qt::ControlModifier, Qt::Key_Control},
                                     {Qt::AltModifier, Qt::Key_Alt},
                                     {Qt::MetaModifier, Qt::Key_Meta}};

// The keypad flag is masked out of the key like the others, but it has no entry in kModifierKeys:
// it is not pressed, it becomes the device's `keypad` argument.
constexpr int kModifierMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                              Qt::MetaModifier | Qt::KeypadModifier;

struct Combination {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// "Ctrl+Shift+F5" gives Shift down, Control down, F5 down, F5 up, Control up, Shift up. The first
// refusal clears `ok`, which stops every later press and release, while the event processing and
// the final settle still run.
bool pressCombination(const Combination& combination) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    const bool keypad = combination.modifiers.testFlag(Qt::KeypadModifier);
    // Holds only modifiers whose press was accepted, in press order, so walking it backwards
    // releases the last one first.
    QVector<Qt::Key> held;
    bool ok = true;
    for (const ModifierKey& entry : kModifierKeys) {
        if (ok && combination.modifiers.testFlag(entry.modifier)) {
            ok = keyboard.press(entry.key, false, false);
            if (ok)
                held.append(entry.key);
        }
    }
    Vel_Devices::processPendingEvents();
    ok = ok && keyboard.press(combination.key, keypad, false);
    Vel_Devices::processPendingEvents();
    ok = ok && keyboard.release(combination.key, keypad, false);
    Vel_Devices::processPendingEvents();
    for (int i = held.size() - 1; ok && i >= 0; --i)
        ok = keyboard.release(held.at(i), false, false);
    Vel_Toolkit::Detail::settle();
    return ok;
}

} // namespace

namespace Vel_Toolkit {

bool keySequence(const QString& sequence) {
    const QKeySequence parsed = QKeySequence::fromString(sequence, QKeySequence::PortableText);
    if (parsed.isEmpty())
        return Detail::fail("keySequence", sequence, QStringLiteral("no key combination in it"));
    QVector<Combination> combinations;
    for (int i = 0; i < parsed.count(); ++i) {
        // Key and modifiers share one integer: for "Ctrl+K" clearing the mask leaves Qt::Key_K,
        // and keeping only the mask leaves Qt::ControlModifier.
        const int combined = Vel_QtCompat::keyCombination(parsed, i);
        const Qt::Key key = static_cast<Qt::Key>(combined & ~kModifierMask);
        if (key == Qt::Key_unknown || key == 0)
            return Detail::fail(
                "keySequence", sequence,
                QString("combination %1 names no key Qt knows; nothing was sent").arg(i + 1));
        combinations.append(Combination{key, Qt::KeyboardModifiers(combined & kModifierMask)});
    }
    if (!Detail::keysMayGo("keySequence"))
        return false;
    for (const Combination& combination : combinations) {
        if (!pressCombination(combination))
            return Detail::failBecauseOfLast("keySequence", sequence,
                                             QStringLiteral("a key was refused"));
    }
    Detail::clearFailureReason();
    return true;
}

} // namespace Vel_Toolkit
