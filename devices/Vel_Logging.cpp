#include "Vel_Logging.h"

// Without the level, debug output of a new category would be on by default.
Q_LOGGING_CATEGORY(velToolkitLog, "vel.toolkit", QtInfoMsg)
