// Accelerators written as text ("Ctrl+s"): modifier markers held down around the typed rest.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>
#include <Qt>

namespace Vel_Toolkit {

// "Shift+", "Ctrl+" and "Alt+" (case-sensitive, anywhere, repeatable) select the modifiers;
// every other character is typed. True when every event was accepted.
VEL_EXPORT bool keyAccel(const QString& accelerator);

// Presses Shift, Control, Alt (those given), settles, types `text`, releases them in the same
// order and settles. After a refused event nothing more is sent: pressed modifiers stay down.
VEL_EXPORT bool typeWithModifiers(const QString& text, Qt::KeyboardModifiers modifiers,
                                  bool keypad);

} // namespace Vel_Toolkit
