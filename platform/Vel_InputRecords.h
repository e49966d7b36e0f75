// Windows-shaped input records, SendInput and GetSystemMetrics: the one input service the devices use.
#pragma once

#include "Vel_PlatformExport.h"

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace Vel_Platform {

#ifdef _WIN32
using ::HARDWAREINPUT;
using ::INPUT;
using ::KEYBDINPUT;
using ::MOUSEINPUT;
#else
// Same layout as the Windows types on 64-bit (checked below).
struct MOUSEINPUT {
    std::int32_t dx;
    std::int32_t dy;
    std::uint32_t mouseData;
    std::uint32_t dwFlags;
    std::uint32_t time;
    std::uintptr_t dwExtraInfo;
};

struct KEYBDINPUT {
    std::uint16_t wVk;
    std::uint16_t wScan;
    std::uint32_t dwFlags;
    std::uint32_t time;
    std::uintptr_t dwExtraInfo;
};

struct HARDWAREINPUT {
    std::uint32_t uMsg;
    std::uint16_t wParamL;
    std::uint16_t wParamH;
};

struct INPUT {
    std::uint32_t type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
};
#endif

static_assert(sizeof(void*) != 8 || sizeof(INPUT) == 40, "INPUT must be 40 bytes on 64-bit");
static_assert(sizeof(void*) != 8 || offsetof(INPUT, ki) == 8, "ki must sit at offset 8");
static_assert(sizeof(void*) != 8 || offsetof(INPUT, mi) == 8, "mi must sit at offset 8");

enum : std::uint32_t {
    VEL_INPUT_MOUSE = 0,
    VEL_INPUT_KEYBOARD = 1,
    VEL_INPUT_HARDWARE = 2,
};

enum : std::uint32_t {
    VEL_KEYEVENTF_EXTENDEDKEY = 0x0001,
    VEL_KEYEVENTF_KEYUP = 0x0002,
    VEL_KEYEVENTF_UNICODE = 0x0004,
    VEL_KEYEVENTF_SCANCODE = 0x0008,
};

enum : std::uint32_t {
    VEL_MOUSEEVENTF_MOVE = 0x0001,
    VEL_MOUSEEVENTF_LEFTDOWN = 0x0002,
    VEL_MOUSEEVENTF_LEFTUP = 0x0004,
    VEL_MOUSEEVENTF_RIGHTDOWN = 0x0008,
    VEL_MOUSEEVENTF_RIGHTUP = 0x0010,
    VEL_MOUSEEVENTF_MIDDLEDOWN = 0x0020,
    VEL_MOUSEEVENTF_MIDDLEUP = 0x0040,
    VEL_MOUSEEVENTF_WHEEL = 0x0800,
    VEL_MOUSEEVENTF_VIRTUALDESK = 0x4000,
    VEL_MOUSEEVENTF_ABSOLUTE = 0x8000,
};

enum : int {
    VEL_SM_CXSCREEN = 0,
    VEL_SM_CYSCREEN = 1,
};

// Injects `count` records in order; returns how many were accepted (stops at the first refusal).
VEL_PLATFORM_EXPORT unsigned SendInput(unsigned count, const INPUT* records, int recordSize);

// SM_CXSCREEN / SM_CYSCREEN: the primary screen's size in pixels; 0 when unknown.
VEL_PLATFORM_EXPORT int GetSystemMetrics(int index);

} // namespace Vel_Platform
