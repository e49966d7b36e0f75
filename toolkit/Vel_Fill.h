// Exported field filling: a field's whole text replaced in one step, and checked.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>

namespace Vel_Toolkit {

// How long fill waits for the application to show what was typed, in milliseconds.
constexpr int kFillHandledTimeoutMs = 5000;

// Left-clicks the field `name` (a hierarchy name), selects all its text (Ctrl+A), types `text`
// as one burst of key records (the application handles them afterwards, not one by one; only
// a character that needs a spare keycode bound waits for the ones before it), Delete for an
// empty `text`, and waits, bounded, until the field holds `text` as its editor reads it: a spin
// box's text without prefix and suffix or its value (to its decimals), a combo box's current
// text, otherwise its plainText, text, currentText or value, the first of these properties it
// has. False with a reason when the click, the selection or a record is refused, or when the
// field holds something else (the reason names what was typed and what the field reads).
VEL_EXPORT bool fill(const QString& name, const QString& text);

namespace Detail {

// fill() with its own bound for the application to show the text.
VEL_EXPORT bool fillWithin(const QString& name, const QString& text, int handledTimeoutMs);

} // namespace Detail
} // namespace Vel_Toolkit
