// Export macro of the VelToolkit library (the devices and the toolkit functions).
#pragma once

#include <QtCore/qglobal.h>

#if defined(VELTOOLKIT_BUILD)
#define VEL_EXPORT Q_DECL_EXPORT
#else
#define VEL_EXPORT Q_DECL_IMPORT
#endif
