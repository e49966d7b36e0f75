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

bool pressModifiers(Qt::KeyboardModifiers modifiers) {
    bool ok = true;
    for (const ModifierKey& entry : kModifierKeys) {
        if (ok && modifiers.testFlag(entry.modifier))
            ok = Vel_KeyboardDevice::keyboard().press(entry.key, false, false);
    }
    return ok;
}

bool releaseModifiers(Qt::KeyboardModifiers modifiers, bool ok) {
    for (const ModifierKey& entry : kModifierKeys) {
        if (ok && modifiers.testFlag(entry.modifier))
            ok = Vel_KeyboardDevice::keyboard().release(entry.key, false, false);
    }
    return ok;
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
    if (withModifiers) {
        ok = keysMayGo && pressModifiers(modifiers);
        Detail::settle();
    } else if (!keysMayGo) {
        keyboard.typeNothing(text, keypad, &Detail::settle);
        return false;
    }
    bool result = ok && keyboard.type(text, keypad, &Detail::settle);
    if (withModifiers) {
        result = releaseModifiers(modifiers, result);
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
