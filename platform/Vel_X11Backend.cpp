// XTest backend. Virtual keys map to the keys of a US keymap; characters the keymap lacks are
// bound to spare keycodes that stay bound (least recently used reused) so the application has
// read the key with the mapping in place when it handles the event.
#ifndef _WIN32
#include "Vel_X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace Vel_Platform {

namespace {

struct VirtualKeySym {
    std::uint16_t virtualKey;
    unsigned long keysym;
};

// Fixed keys; letters, digits, F-keys and keypad digits are computed.
const VirtualKeySym kFixedKeys[] = {
    {0x08, XK_BackSpace},    {0x09, XK_Tab},        {0x0C, XK_Clear},       {0x0D, XK_Return},
    {0x10, XK_Shift_L},      {0x11, XK_Control_L},  {0x12, XK_Alt_L},       {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},    {0x1B, XK_Escape},     {0x20, XK_space},       {0x21, XK_Prior},
    {0x22, XK_Next},         {0x23, XK_End},        {0x24, XK_Home},        {0x25, XK_Left},
    {0x26, XK_Up},           {0x27, XK_Right},      {0x28, XK_Down},        {0x2A, XK_Print},
    {0x2C, XK_Print},        {0x2D, XK_Insert},     {0x2E, XK_Delete},      {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},      {0x5D, XK_Menu},       {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},
    {0x6D, XK_KP_Subtract},  {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},   {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock},  {0xA0, XK_Shift_L},    {0xA1, XK_Shift_R},     {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},      {0xA5, XK_Alt_R},       {0xBA, XK_semicolon},
    {0xBB, XK_equal},        {0xBC, XK_comma},      {0xBD, XK_minus},       {0xBE, XK_period},
    {0xBF, XK_slash},        {0xC0, XK_grave},      {0xDB, XK_bracketleft}, {0xDC, XK_backslash},
    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

constexpr std::uint32_t kButtonFlags = VEL_MOUSEEVENTF_LEFTDOWN | VEL_MOUSEEVENTF_LEFTUP |
                                       VEL_MOUSEEVENTF_RIGHTDOWN | VEL_MOUSEEVENTF_RIGHTUP |
                                       VEL_MOUSEEVENTF_MIDDLEDOWN | VEL_MOUSEEVENTF_MIDDLEUP;

int absoluteToPixel(std::int32_t absolute, int size) {
    long long pixel = static_cast<long long>(absolute) * size / 65536;
    return static_cast<int>(std::clamp<long long>(pixel, 0, std::max(size - 1, 0)));
}

// The input service never destroys its backend (a worker may still inject during exit), yet a
// binding left on a spare keycode takes that keycode from every later process on the display:
// the keymap is given back when the process ends.
class KeymapRestorerAtExit {
public:
    void add(const std::shared_ptr<Vel_X11Backend>& backend) {
        std::lock_guard<std::mutex> lock(mutex_);
        backends_.push_back(backend);
    }
    ~KeymapRestorerAtExit() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::weak_ptr<Vel_X11Backend>& weak : backends_) {
            if (std::shared_ptr<Vel_X11Backend> backend = weak.lock())
                backend->restoreKeymap();
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::weak_ptr<Vel_X11Backend>> backends_;
};

KeymapRestorerAtExit& keymapRestorerAtExit() {
    static KeymapRestorerAtExit restorer;
    return restorer;
}

} // namespace

std::shared_ptr<Vel_X11Backend> Vel_X11Backend::open(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    std::shared_ptr<Vel_X11Backend> backend(new Vel_X11Backend(display));
    keymapRestorerAtExit().add(backend);
    return backend;
}

void Vel_X11Backend::restoreKeymap() {
    std::lock_guard<std::mutex> lock(mutex_);
    restoreScratchKeys();
}

Vel_X11Backend::Vel_X11Backend(Display* display) : display_(display) {
    readKeymap();
}

Vel_X11Backend::~Vel_X11Backend() {
    std::lock_guard<std::mutex> lock(mutex_);
    restoreScratchKeys();
    XCloseDisplay(display_);
}

void Vel_X11Backend::readKeymap() {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display_, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(minCode),
                                      maxCode - minCode + 1, &perCode);
    if (map == nullptr)
        return;
    symsPerKeycode_ = std::max(perCode, 1);
    for (int code = minCode; code <= maxCode; ++code) {
        const KeySym* syms = map + (code - minCode) * perCode;
        bool empty = std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; });
        if (empty)
            scratch_.push_back({static_cast<unsigned char>(code), 0, 0, false});
        else if (syms[0] != NoSymbol)
            plainKeys_.emplace(syms[0], static_cast<unsigned char>(code));
    }
    XFree(map);
}

void Vel_X11Backend::restoreScratchKeys() {
    for (ScratchKey& key : scratch_) {
        if (key.keysym == 0)
            continue;
        if (key.down)
            XTestFakeKeyEvent(display_, key.keycode, False, CurrentTime);
        std::vector<KeySym> none(static_cast<size_t>(symsPerKeycode_), NoSymbol);
        XChangeKeyboardMapping(display_, key.keycode, symsPerKeycode_, none.data(), 1);
        key.keysym = 0;
    }
    XSync(display_, False);
}

unsigned long Vel_X11Backend::keysymForVirtualKey(std::uint16_t virtualKey, bool extended) {
    if (virtualKey == 0x0D && extended)
        return XK_KP_Enter;
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return XK_KP_0 + (virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x92)
        return XK_F1 + (virtualKey - 0x70);
    for (const VirtualKeySym& entry : kFixedKeys) {
        if (entry.virtualKey == virtualKey)
            return entry.keysym;
    }
    return 0;
}

unsigned long Vel_X11Backend::keysymForCodeUnit(std::uint16_t codeUnit) {
    // A line break has no Unicode keysym that an application reads as typed text: typed as
    // such it would vanish. It goes out as the key that types it.
    if (codeUnit == 0x0A || codeUnit == 0x0D)
        return XK_Return;
    // Latin-1 keysyms equal their code points; all others use the Unicode keysym range.
    if ((codeUnit >= 0x20 && codeUnit <= 0x7E) || (codeUnit >= 0xA0 && codeUnit <= 0xFF))
        return codeUnit;
    return 0x01000000UL | codeUnit;
}

unsigned char Vel_X11Backend::keycodeFor(unsigned long keysym, bool press) {
    auto plain = plainKeys_.find(keysym);
    if (plain != plainKeys_.end())
        return plain->second;
    for (ScratchKey& key : scratch_) {
        if (key.keysym == keysym) {
            key.lastUse = ++useClock_;
            return key.keycode;
        }
    }
    // A release of a key whose binding is gone would go to the wrong character.
    return press ? bindScratchKey(keysym) : 0;
}

unsigned char Vel_X11Backend::bindScratchKey(unsigned long keysym) {
    ScratchKey* victim = nullptr;
    for (ScratchKey& key : scratch_) {
        if (key.down)
            continue;
        if (victim == nullptr || key.lastUse < victim->lastUse)
            victim = &key;
    }
    if (victim == nullptr)
        return 0;
    // The same keysym on both levels of the first group: alone, an alphabetic keysym counts as
    // its lower and upper case pair, and an upper-case letter such as U+00C0 came out in lower
    // case. Neither Shift nor Caps Lock may change what a Unicode record gives.
    std::vector<KeySym> syms(static_cast<size_t>(symsPerKeycode_), NoSymbol);
    syms[0] = keysym;
    if (syms.size() > 1)
        syms[1] = keysym;
    XChangeKeyboardMapping(display_, victim->keycode, symsPerKeycode_, syms.data(), 1);
    XSync(display_, False);
    victim->keysym = keysym;
    victim->lastUse = ++useClock_;
    return victim->keycode;
}

void Vel_X11Backend::noteScratchState(unsigned char keycode, bool press) {
    for (ScratchKey& key : scratch_) {
        if (key.keycode == keycode)
            key.down = press;
    }
}

bool Vel_X11Backend::injectKey(const KEYBDINPUT& key) {
    const bool press = (key.dwFlags & VEL_KEYEVENTF_KEYUP) == 0;
    unsigned long keysym =
        (key.dwFlags & VEL_KEYEVENTF_UNICODE)
            ? keysymForCodeUnit(key.wScan)
            : keysymForVirtualKey(key.wVk, (key.dwFlags & VEL_KEYEVENTF_EXTENDEDKEY) != 0);
    if (keysym == 0)
        return false;
    unsigned char keycode = keycodeFor(keysym, press);
    if (keycode == 0)
        return false;
    prepareKeyEvent(keycode, press);
    bool ok = XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime) != 0;
    noteScratchState(keycode, press);
    XSync(display_, False);
    return ok;
}

void Vel_X11Backend::prepareKeyEvent(unsigned char keycode, bool press) {
    if (press && heldKeys_.test(keycode)) {
        // The server ignores a press of a key that is down; release it so the press arrives,
        // as the repeat that Windows makes of it.
        XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    }
    heldKeys_.set(keycode, press);
}

bool Vel_X11Backend::injectButtons(std::uint32_t flags, std::int32_t wheel) {
    struct ButtonFlag {
        std::uint32_t flag;
        unsigned button;
        bool press;
    };
    static const ButtonFlag kButtons[] = {
        {VEL_MOUSEEVENTF_LEFTDOWN, 1, true},   {VEL_MOUSEEVENTF_LEFTUP, 1, false},
        {VEL_MOUSEEVENTF_RIGHTDOWN, 3, true},  {VEL_MOUSEEVENTF_RIGHTUP, 3, false},
        {VEL_MOUSEEVENTF_MIDDLEDOWN, 2, true}, {VEL_MOUSEEVENTF_MIDDLEUP, 2, false},
    };
    bool ok = true;
    for (const ButtonFlag& b : kButtons) {
        if (flags & b.flag)
            ok = XTestFakeButtonEvent(display_, b.button, b.press, CurrentTime) != 0 && ok;
    }
    if (flags & VEL_MOUSEEVENTF_WHEEL) {
        unsigned button = wheel > 0 ? 4 : 5;
        for (int notch = 0; notch < std::abs(wheel) / 120; ++notch) {
            ok = XTestFakeButtonEvent(display_, button, True, CurrentTime) != 0 && ok;
            ok = XTestFakeButtonEvent(display_, button, False, CurrentTime) != 0 && ok;
        }
    }
    return ok;
}

bool Vel_X11Backend::injectMouse(const MOUSEINPUT& mouse) {
    bool ok = true;
    if (mouse.dwFlags & VEL_MOUSEEVENTF_MOVE) {
        if (mouse.dwFlags & VEL_MOUSEEVENTF_ABSOLUTE) {
            int screen = DefaultScreen(display_);
            int x = absoluteToPixel(mouse.dx, DisplayWidth(display_, screen));
            int y = absoluteToPixel(mouse.dy, DisplayHeight(display_, screen));
            ok = XTestFakeMotionEvent(display_, screen, x, y, CurrentTime) != 0;
        } else {
            ok = XTestFakeRelativeMotionEvent(display_, mouse.dx, mouse.dy, CurrentTime) != 0;
        }
    }
    if (mouse.dwFlags & (kButtonFlags | VEL_MOUSEEVENTF_WHEEL))
        ok = injectButtons(mouse.dwFlags, static_cast<std::int32_t>(mouse.mouseData)) && ok;
    XSync(display_, False);
    return ok;
}

bool Vel_X11Backend::inject(const INPUT& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (record.type == VEL_INPUT_KEYBOARD)
        return injectKey(record.ki);
    if (record.type == VEL_INPUT_MOUSE)
        return injectMouse(record.mi);
    return false;
}

int Vel_X11Backend::systemMetric(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    int screen = DefaultScreen(display_);
    if (index == VEL_SM_CXSCREEN)
        return DisplayWidth(display_, screen);
    if (index == VEL_SM_CYSCREEN)
        return DisplayHeight(display_, screen);
    return 0;
}

} // namespace Vel_Platform
#endif
