// Export macro of the MvCore library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(MVCORE_BUILD)
#define MVCORE_EXPORT Q_DECL_EXPORT
#else
#define MVCORE_EXPORT Q_DECL_IMPORT
#endif
