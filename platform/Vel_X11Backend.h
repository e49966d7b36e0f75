// XTest backend: injects the records into the X server on a display connection of its own.
#pragma once

#ifndef _WIN32
#include "Vel_InputBackend.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _XDisplay Display;

namespace Vel_Platform {

class VEL_PLATFORM_EXPORT Vel_X11Backend : public Vel_InputBackend {
public:
    // Opens its own connection (null name: $DISPLAY); null when there is no display or no XTest.
    static std::shared_ptr<Vel_X11Backend> open(const char* displayName);
    ~Vel_X11Backend() override;

    bool inject(const INPUT& record) override;
    int systemMetric(int index) override;

    // Gives the spare keycodes bound for characters back to the keymap (releasing any still
    // down). Also done at destruction, and for every backend still alive when the process ends.
    void restoreKeymap();

    // Window queries, on this backend's connection (Vel_X11WindowQuery.cpp).
    NativeWindow topLevelWindowAt(int x, int y,
                                  const std::vector<NativeWindow>& lookThrough) override;
    NativeWindow keyboardFocusWindow() override;

    // X keysym that a virtual key stands for on a US keyboard; 0 when none.
    static unsigned long keysymForVirtualKey(std::uint16_t virtualKey, bool extended);
    // X keysym of a UTF-16 code unit sent as a Unicode record.
    static unsigned long keysymForCodeUnit(std::uint16_t codeUnit);

private:
    struct ScratchKey {
        unsigned char keycode;
        unsigned long keysym; // 0 while unbound
        std::uint64_t lastUse;
        bool down;
    };

    explicit Vel_X11Backend(Display* display);
    void readKeymap();
    void restoreScratchKeys();
    bool injectKey(const KEYBDINPUT& key);
    bool injectMouse(const MOUSEINPUT& mouse);
    bool injectButtons(std::uint32_t flags, std::int32_t wheel);
    // Keycode that produces `keysym` without modifiers, binding a scratch key if needed; 0 if none.
    unsigned char keycodeFor(unsigned long keysym, bool press);
    unsigned char bindScratchKey(unsigned long keysym);
    void noteScratchState(unsigned char keycode, bool press);
    // Windows semantics for held keys: a repeated key-down reaches the application as a
    // repeat instead of being dropped by the server.
    void prepareKeyEvent(unsigned char keycode, bool press);

    Display* display_;
    std::mutex mutex_;
    std::map<unsigned long, unsigned char> plainKeys_;
    std::vector<ScratchKey> scratch_;
    std::uint64_t useClock_ = 0;
    int symsPerKeycode_ = 1;
    std::bitset<256> heldKeys_;
};

} // namespace Vel_Platform
#endif
