// Windows-shaped input records, SendInput and GetSystemMetrics: the one input service the devices
// use.
#pragma once

#include "Vel_PlatformExport.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#ifdef _WIN32
#include <windows.h>
#endif

namespace Vel_Platform {

// Our own definitions, written from the Windows field lists: the records everywhere but on
// Windows. There the real types are the records, and these (in Portable) prove that both have
// one layout.
#ifdef _WIN32
namespace Portable {
#endif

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

#ifdef _WIN32
} // namespace Portable

using ::HARDWAREINPUT;
using ::INPUT;
using ::KEYBDINPUT;
using ::MOUSEINPUT;

// Same offset, size and signedness as the real field: records built by code written against
// our definitions mean the same on Windows.
#define VEL_SAME_FIELD(Type, field)                                                                \
    static_assert(offsetof(::Type, field) == offsetof(Portable::Type, field),                      \
                  #Type "::" #field " offset");                                                    \
    static_assert(sizeof(::Type::field) == sizeof(Portable::Type::field),                          \
                  #Type "::" #field " size");                                                      \
    static_assert(std::is_signed<decltype(::Type::field)>::value ==                                \
                      std::is_signed<decltype(Portable::Type::field)>::value,                      \
                  #Type "::" #field " signedness")
VEL_SAME_FIELD(MOUSEINPUT, dx);
VEL_SAME_FIELD(MOUSEINPUT, dy);
VEL_SAME_FIELD(MOUSEINPUT, mouseData);
VEL_SAME_FIELD(MOUSEINPUT, dwFlags);
VEL_SAME_FIELD(MOUSEINPUT, time);
VEL_SAME_FIELD(MOUSEINPUT, dwExtraInfo);
VEL_SAME_FIELD(KEYBDINPUT, wVk);
VEL_SAME_FIELD(KEYBDINPUT, wScan);
VEL_SAME_FIELD(KEYBDINPUT, dwFlags);
VEL_SAME_FIELD(KEYBDINPUT, time);
VEL_SAME_FIELD(KEYBDINPUT, dwExtraInfo);
VEL_SAME_FIELD(HARDWAREINPUT, uMsg);
VEL_SAME_FIELD(HARDWAREINPUT, wParamL);
VEL_SAME_FIELD(HARDWAREINPUT, wParamH);
VEL_SAME_FIELD(INPUT, type);
VEL_SAME_FIELD(INPUT, mi);
VEL_SAME_FIELD(INPUT, ki);
VEL_SAME_FIELD(INPUT, hi);
#undef VEL_SAME_FIELD
static_assert(sizeof(::MOUSEINPUT) == sizeof(Portable::MOUSEINPUT), "MOUSEINPUT size");
static_assert(sizeof(::KEYBDINPUT) == sizeof(Portable::KEYBDINPUT), "KEYBDINPUT size");
static_assert(sizeof(::HARDWAREINPUT) == sizeof(Portable::HARDWAREINPUT), "HARDWAREINPUT size");
static_assert(sizeof(::INPUT) == sizeof(Portable::INPUT), "INPUT size");
static_assert(INPUT_MOUSE == 0 && INPUT_KEYBOARD == 1 && INPUT_HARDWARE == 2, "record types");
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

#ifdef _WIN32
static_assert(VEL_KEYEVENTF_EXTENDEDKEY == KEYEVENTF_EXTENDEDKEY &&
                  VEL_KEYEVENTF_KEYUP == KEYEVENTF_KEYUP &&
                  VEL_KEYEVENTF_UNICODE == KEYEVENTF_UNICODE &&
                  VEL_KEYEVENTF_SCANCODE == KEYEVENTF_SCANCODE,
              "key flags");
static_assert(VEL_MOUSEEVENTF_MOVE == MOUSEEVENTF_MOVE &&
                  VEL_MOUSEEVENTF_LEFTDOWN == MOUSEEVENTF_LEFTDOWN &&
                  VEL_MOUSEEVENTF_LEFTUP == MOUSEEVENTF_LEFTUP &&
                  VEL_MOUSEEVENTF_RIGHTDOWN == MOUSEEVENTF_RIGHTDOWN &&
                  VEL_MOUSEEVENTF_RIGHTUP == MOUSEEVENTF_RIGHTUP &&
                  VEL_MOUSEEVENTF_MIDDLEDOWN == MOUSEEVENTF_MIDDLEDOWN &&
                  VEL_MOUSEEVENTF_MIDDLEUP == MOUSEEVENTF_MIDDLEUP &&
                  VEL_MOUSEEVENTF_WHEEL == MOUSEEVENTF_WHEEL &&
                  VEL_MOUSEEVENTF_VIRTUALDESK == MOUSEEVENTF_VIRTUALDESK &&
                  VEL_MOUSEEVENTF_ABSOLUTE == MOUSEEVENTF_ABSOLUTE,
              "mouse flags");
static_assert(VEL_SM_CXSCREEN == SM_CXSCREEN && VEL_SM_CYSCREEN == SM_CYSCREEN, "metrics");
#endif

// The records the devices send, every other field zero (no scan code, no time stamp, no extra
// information): a virtual key with its flags, one UTF-16 code unit, a mouse record.
inline INPUT keyboardRecord(std::uint16_t virtualKey, std::uint32_t flags) {
    INPUT record{};
    record.type = VEL_INPUT_KEYBOARD;
    record.ki.wVk = virtualKey;
    record.ki.dwFlags = flags;
    return record;
}

inline INPUT unicodeRecord(std::uint16_t codeUnit, bool keyUp) {
    INPUT record{};
    record.type = VEL_INPUT_KEYBOARD;
    record.ki.wScan = codeUnit;
    record.ki.dwFlags = VEL_KEYEVENTF_UNICODE | (keyUp ? std::uint32_t{VEL_KEYEVENTF_KEYUP} : 0u);
    return record;
}

inline INPUT mouseRecord(std::int32_t dx, std::int32_t dy, std::uint32_t flags) {
    INPUT record{};
    record.type = VEL_INPUT_MOUSE;
    record.mi.dx = dx;
    record.mi.dy = dy;
    record.mi.dwFlags = flags;
    return record;
}

// Injects `count` records in order; returns how many were accepted (stops at the first refusal).
VEL_PLATFORM_EXPORT unsigned SendInput(unsigned count, const INPUT* records, int recordSize);

// SM_CXSCREEN / SM_CYSCREEN: the primary screen's size in pixels; 0 when unknown.
VEL_PLATFORM_EXPORT int GetSystemMetrics(int index);

// How many records the system has accepted so far in this process: code that must wait until
// the application has received what was injected can tell whether anything was.
VEL_PLATFORM_EXPORT std::uint64_t injectedRecordCount();

} // namespace Vel_Platform
