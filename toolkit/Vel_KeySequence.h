// Exported key sequences: combinations with named keys, in the text form of QKeySequence.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>

namespace Vel_Toolkit {

// Presses each combination of `sequence` in turn ("Alt+Return", "Ctrl+Shift+F5", "Ctrl+K,
// Ctrl+C": up to four, comma separated, in QKeySequence's portable text): its modifiers down
// (Shift, Control, Alt, Meta), the key pressed and released, the modifiers released in the
// opposite order, then a settle. False with a reason, and nothing sent, for an empty sequence
// or one that names a key Qt does not know; false with a reason when a record is refused
// (after a refused record nothing more is sent, so pressed modifiers may stay down).
VEL_EXPORT bool keySequence(const QString& sequence);

} // namespace Vel_Toolkit
