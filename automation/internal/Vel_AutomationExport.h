// Export macro of the automation server library: hidden by default, exported where declared.
#pragma once

#include <QtGlobal>

#ifdef VELAUTOMATION_BUILD
#define VEL_AUTOMATION_EXPORT Q_DECL_EXPORT
#else
#define VEL_AUTOMATION_EXPORT Q_DECL_IMPORT
#endif
