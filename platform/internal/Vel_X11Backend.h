// XTest backend: injects the records into the X server on a display connection of its own.
#pragma once

#ifndef _WIN32
#include "Vel_InputBackend.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

typedef struct _XDisplay Display;

namespace Vel_Platform {

class Vel_X11DisplayRecord;
class Vel_X11Keymap;

class VEL_PLATFORM_EXPORT Vel_X11Backend : public Vel_InputBackend {
public:
    // Opens its own connection (null name: the application's display, else $DISPLAY); null when
    // there is no display or no XTest or XKB. First undoes what gone processes left there.
    static std::shared_ptr<Vel_X11Backend> open(const char* displayName);
    ~Vel_X11Backend() override;

    bool inject(const INPUT& record) override;
    bool willChangeDisplay(const INPUT& record) override;
    int systemMetric(int index) override;

    // Puts the display back as it was: releases what our records hold down, gives the spare
    // keycodes back, restores auto-repeat and removes the display record. Also done at
    // destruction, and for every backend still alive when the process ends. Makes no X call
    // once the connection is dead.
    void restoreKeymap();

    // False once the X server has gone away; every injection then fails at once.
    bool connected() const { return !dead_.load(); }

    // Window queries, on this backend's connection (Vel_X11WindowQuery.cpp).
    NativeWindow topLevelWindowAt(int x, int y,
                                  const std::vector<NativeWindow>& lookThrough) override;
    NativeWindow keyboardFocusWindow() override;

    // X keysym that a virtual key stands for on a US keyboard without Shift; 0 when none.
    static unsigned long keysymForVirtualKey(std::uint16_t virtualKey, bool extended);
    // X keysym of a UTF-16 code unit sent as a Unicode record.
    static unsigned long keysymForCodeUnit(std::uint16_t codeUnit);
    // The key that a control character in a Unicode record stands for (as an edit control
    // receives it); 0 for other characters.
    static unsigned long keysymForControlCharacter(std::uint16_t codeUnit);

private:
    struct ScratchKey {
        unsigned char keycode;
        unsigned long keysym; // 0 while unbound
        std::uint64_t lastUse;
    };
    // What a key record asks for once the US meaning of our records is applied.
    struct KeyTarget {
        unsigned long keysym = 0;
        // A character: delivered with the modifiers its level needs. Otherwise by keysym, under
        // whatever modifiers are in effect (accelerators keep theirs).
        bool character = false;
    };
    // Modifier changes made around one key press, undone right after it.
    struct ModifierChange {
        unsigned lockOn = 0;
        unsigned lockOff = 0;
        unsigned latchOff = 0;
        std::vector<unsigned char> releasedKeys;
    };

    explicit Vel_X11Backend(Display* display, int xkbEventBase);
    static void connectionLost(Display* display, void* backend);

    bool injectKey(const KEYBDINPUT& key);
    bool injectMouse(const MOUSEINPUT& mouse);
    bool injectButtons(std::uint32_t flags, std::int32_t wheel);

    // Keyboard state and map, followed through the XKB notifications on our own connection.
    // `readSocket`: also what the server sent since (a read without a round trip).
    void readEvents(bool readSocket);
    void reloadKeymap();
    void reconcileScratchKeys();

    KeyTarget targetForVirtualKey(std::uint16_t virtualKey, bool extended) const;
    // A BMP code unit (control characters go by their keys' keysyms); a whole surrogate pair.
    static KeyTarget targetForCodeUnit(std::uint16_t unit);
    static KeyTarget targetForSurrogatePair(std::uint16_t high, std::uint16_t low);
    bool pressTarget(std::uint32_t identity, const KeyTarget& target);
    bool releaseIdentity(std::uint32_t identity, const KeyTarget& target);
    // Chooses a keycode for `target` and the modifier changes it needs; 0 when none.
    unsigned char chooseKey(const KeyTarget& target, ModifierChange* change);
    unsigned char keycodeByKeysym(unsigned long keysym) const;
    unsigned char scratchKeycodeFor(unsigned long keysym, bool bind);
    unsigned char bindScratchKey(unsigned long keysym);
    void applyChange(const ModifierChange& change);
    void undoChange(const ModifierChange& change);
    void fakeKey(unsigned char keycode, bool press);
    void switchAutoRepeatOff(unsigned char keycode);
    void reassertState();
    void writeRecord();

    Display* display_;
    std::mutex mutex_;
    std::atomic<bool> dead_{false};
    int xkbEventBase_;
    std::unique_ptr<Vel_X11Keymap> keymap_;
    std::unique_ptr<Vel_X11DisplayRecord> record_;

    // Server keyboard state (from XKB state notifications).
    unsigned baseMods_ = 0;
    unsigned latchedMods_ = 0;
    unsigned lockedMods_ = 0;
    unsigned effectiveMods_ = 0;
    int group_ = 0;
    // Keys whose mapping we changed since the notifications were last read, to tell our own
    // keymap changes from others'.
    std::set<unsigned char> ownMapChanges_;

    // What our records mean on a US keyboard.
    int usShiftDown_ = 0;
    bool usCapsLock_ = false;
    std::uint16_t pendingHighSurrogate_ = 0;

    std::vector<ScratchKey> scratch_;
    // The keycodes of scratch_, for a quick test.
    std::bitset<256> scratchKeys_;
    std::uint64_t useClock_ = 0;
    // willChangeDisplay() runs the key choice with bindScratchKey() only noting that it would bind.
    bool dryRun_ = false;
    bool wouldBind_ = false;
    std::bitset<256> heldKeys_;
    // The keycode each held record pressed, so that its release goes to the same key.
    std::unordered_map<std::uint32_t, unsigned char> pressedBy_;
    std::bitset<256> repeatInitiallyOn_;
    std::bitset<256> repeatSwitchedOff_;
    std::bitset<256> repeatChecked_;
    unsigned heldButtons_ = 0;
};

} // namespace Vel_Platform
#endif
