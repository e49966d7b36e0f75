// Export macro of the RoxCore library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(ROXCORE_BUILD)
#define ROXCORE_EXPORT Q_DECL_EXPORT
#else
#define ROXCORE_EXPORT Q_DECL_IMPORT
#endif
