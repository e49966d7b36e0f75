// Export macro of the TaskScheduler library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(TASKSCHEDULER_BUILD)
#define TASKSCHEDULER_EXPORT Q_DECL_EXPORT
#else
#define TASKSCHEDULER_EXPORT Q_DECL_IMPORT
#endif
