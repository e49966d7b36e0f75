// Exported key functions: press, release and type keys, each ending with a settle but keyType.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>
#include <Qt>

namespace Vel_Toolkit {

// Each returns true when every event was accepted; `keypad` selects the keypad keys.
VEL_EXPORT bool keyPress(Qt::Key key, bool keypad);
VEL_EXPORT bool keyRelease(Qt::Key key, bool keypad);
VEL_EXPORT bool keyPressAndRelease(Qt::Key key, bool keypad);
// Presses and releases Delete `count` times, settling after each; nothing for count <= 0.
VEL_EXPORT bool keyDelete(int count);
// Types `text`, settling after each character.
VEL_EXPORT bool keyType(const QString& text, bool keypad);

} // namespace Vel_Toolkit
