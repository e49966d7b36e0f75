// Export macro of the input service library.
#pragma once

#if defined(_WIN32)
#if defined(VELPLATFORM_BUILD)
#define VEL_PLATFORM_EXPORT __declspec(dllexport)
#else
#define VEL_PLATFORM_EXPORT __declspec(dllimport)
#endif
#else
#define VEL_PLATFORM_EXPORT __attribute__((visibility("default")))
#endif
