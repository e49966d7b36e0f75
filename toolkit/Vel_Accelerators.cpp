#include "Vel_Accelerators.h"

#include "Vel_FailureReason.h"
#include "Vel_InputTargets.h"
#include "Vel_KeyboardDevice.h"
#include "Vel_Settle.h"

#include <array>

namespace {

struct ModifierKey {
    Qt::KeyboardModifier modifier;
    Qt::Key key;
    const char* marker;
};

// The order in which modifiers are pressed and also released.
const std::array<ModifierKey, 3> kModifierKeys = {{
    {Qt::ShiftModifier, Qt::Key_Shift, "Shift+"},
    {Qt::ControlModifier, Qt::Key_Control, "Ctrl+"},
    {Qt::AltModifier, Qt::Key_Alt, "Alt+"},
}};

// Presses the modifiers in order, up to the first refusal; `pressed` receives those that went
// down.
bool pressModifiers(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifiers* pressed) {
    for (const ModifierKey& entry : kModifierKeys) {
        if (!modifiers.testFlag(entry.modifier))
            continue;
        if (!Vel_KeyboardDevice::keyboard().press(entry.key, false, false))
            return false;
        *pressed |= entry.modifier;
    }
    return true;
}

// Every modifier that went down comes up again, whatever happened between: one held down would
// change every later event. A refused release is not tried again, and the other modifiers are
// still released. The reason of an earlier failure stays, the releases' own only when they are
// the first to fail (the first refused release's).
bool releaseModifiers(Qt::KeyboardModifiers pressed, bool ok) {
    const QString earlier = Vel_Toolkit::lastFailureReason();
    QString firstRefusal;
    bool released = true;
    for (const ModifierKey& entry : kModifierKeys) {
        if (!pressed.testFlag(entry.modifier))
            continue;
        if (!Vel_KeyboardDevice::keyboard().release(entry.key, false, false) && released) {
            released = false;
            firstRefusal = Vel_Toolkit::lastFailureReason();
        }
    }
    Vel_Toolkit::Detail::setFailureReason(ok ? firstRefusal : earlier);
    return ok && released;
}

} // namespace

namespace Vel_Toolkit {

bool typeWithModifiers(const QString& text, Qt::KeyboardModifiers modifiers, bool keypad) {
    const bool withModifiers = modifiers != Qt::NoModifier;
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    // Before the first record: the keys must not go to another application.
    const bool keysMayGo =
        (!withModifiers && text.isEmpty()) || Detail::keysMayGo("typeWithModifiers");
    bool ok = true;
    Qt::KeyboardModifiers pressed = Qt::NoModifier;
    if (withModifiers) {
        ok = keysMayGo && pressModifiers(modifiers, &pressed);
        Detail::settle();
    } else if (!keysMayGo) {
        keyboard.typeNothing(text, keypad, &Detail::settle);
        return false;
    }
    bool result = ok && keyboard.type(text, keypad, &Detail::settle);
    if (withModifiers) {
        result = releaseModifiers(pressed, result);
        Detail::settle();
    }
    return Detail::reportResult(result, "typeWithModifiers", text,
                                QStringLiteral("a key was refused"));
}

bool keyAccel(const QString& accelerator) {
    QString rest = accelerator;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const ModifierKey& entry : kModifierKeys) {
        const QString marker = QString::fromLatin1(entry.marker);
        if (accelerator.contains(marker, Qt::CaseSensitive)) {
            rest.remove(marker, Qt::CaseSensitive);
            modifiers |= entry.modifier;
        }
    }
    const bool typed = typeWithModifiers(rest, modifiers, false);
    return Detail::reportResult(typed, "keyAccel", accelerator,
                                QStringLiteral("a key was refused"));
}

} // namespace Vel_Toolkit
