// Helpers of the connection framework.
#pragma once

#include "MvCoreExport.h"

#include <QtCore/QString>

namespace Mv_Utils {

// Turns any text into a legal connection identifier: one name segment made only of ASCII
// letters, digits and "_", never containing ".", so that it can be joined with others by ".".
// Rule: ASCII letters and digits are kept; "_" becomes "__"; every other UTF-16 code unit c
// becomes "_" followed by the four upper-case hex digits of c (" " -> "_0020", "." -> "_002E");
// the empty text becomes "_". Distinct texts give distinct identifiers, and a legal identifier
// without "_" is returned unchanged.
MVCORE_EXPORT QString Mv_MakeLegalConnectionIdentifier(const QString& text);

} // namespace Mv_Utils
