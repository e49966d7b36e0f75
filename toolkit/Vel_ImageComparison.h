// Visual checks: a widget as it paints itself, compared with an approved image, pixel by pixel.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>

namespace Vel_Toolkit {

// The largest per-channel tolerance: 255 lets every pixel pass.
constexpr int kMaxImageTolerance = 255;

// Grabs the widget `name` names (QWidget::grab: what it paints, without windows above it or
// the pointer) and compares it with the PNG at `approvedPath`: a pixel differs when one of its
// channels (red, green, blue, alpha) differs by more than `tolerance` (0..255). True when the
// sizes match and no pixel differs. False, with lastFailureReason() saying why: the name names
// no widget, the approved image cannot be read, the sizes differ, or how many pixels differ and
// the first of them with both colours. Focused text fields (the blinking cursor), animations
// and clocks change between grabs: compare a widget without them, or a parent whose grab is
// taken while they are still. Call it on the GUI thread (from a task), as the look-ups.
VEL_EXPORT bool compareWidgetImage(const QString& name, const QString& approvedPath,
                                   int tolerance = 0);

} // namespace Vel_Toolkit
