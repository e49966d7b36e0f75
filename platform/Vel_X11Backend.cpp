// XTest backend. The records mean keys of a US keyboard; the backend delivers what they mean on
// the keymap and group the server has now: the key and level that carry the character, with the
// modifiers that level needs set around the press and restored at once. Keymap and state are
// followed through XKB notifications on the backend's own connection. Characters the keymap
// lacks are bound to spare keycodes that stay bound (least recently used reused) so the
// application has read the key with the mapping in place when it handles the event.
#ifndef _WIN32
#include "Vel_X11Backend.h"

#include "Vel_ApplicationDisplay.h"
#include "Vel_X11DisplayRecord.h"
#include "Vel_X11Keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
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

// The shifted characters of the US keys that have one besides the letters.
const VirtualKeySym kUsShifted[] = {
    {'1', XK_exclam},      {'2', XK_at},          {'3', XK_numbersign}, {'4', XK_dollar},
    {'5', XK_percent},     {'6', XK_asciicircum}, {'7', XK_ampersand},  {'8', XK_asterisk},
    {'9', XK_parenleft},   {'0', XK_parenright},  {0xBA, XK_colon},     {0xBB, XK_plus},
    {0xBC, XK_less},       {0xBD, XK_underscore}, {0xBE, XK_greater},   {0xBF, XK_question},
    {0xC0, XK_asciitilde}, {0xDB, XK_braceleft},  {0xDC, XK_bar},       {0xDD, XK_braceright},
    {0xDE, XK_quotedbl},
};

constexpr std::uint16_t kVkShift = 0x10;
constexpr std::uint16_t kVkLeftShift = 0xA0;
constexpr std::uint16_t kVkRightShift = 0xA1;
constexpr std::uint16_t kVkCapsLock = 0x14;
constexpr std::uint16_t kVkNumLock = 0x90;
constexpr std::uint16_t kVkScrollLock = 0x91;
constexpr std::uint16_t kVkFirstFKey = 0x70; // F1
constexpr std::uint16_t kVkLastFKey = 0x8F;  // F32
constexpr std::uint16_t kVkF35 = 0x92;
constexpr std::uint16_t kHighSurrogateFirst = 0xD800;
constexpr std::uint16_t kLowSurrogateFirst = 0xDC00;
constexpr std::uint16_t kLowSurrogateLast = 0xDFFF;
constexpr unsigned long kUnicodeKeysymBase = 0x01000000UL;
// Code points that no keysym types: the C0 and C1 controls (those that have a key go out as
// that key first), the noncharacters U+FDD0..U+FDEF and the last two of every plane (where
// Qt::Key_unknown lands as a code unit).
constexpr unsigned long kFirstPrintable = 0x20;
constexpr unsigned long kDelete = 0x7F;
constexpr unsigned long kLastC1Control = 0x9F;
constexpr unsigned long kFirstNoncharacter = 0xFDD0;
constexpr unsigned long kLastNoncharacter = 0xFDEF;
constexpr unsigned long kPlaneEndMask = 0xFFFE;
// Identities of held records: virtual keys (with the extended flag) and Unicode characters.
constexpr std::uint32_t kIdentityExtended = 0x10000;
constexpr std::uint32_t kIdentityUnicode = 0x1000000;
// Modifiers the backend may set or clear around a character: never Control or Alt, which
// belong to the accelerator the caller holds.
constexpr unsigned kAdjustableMods =
    ShiftMask | LockMask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
constexpr int kKeycodeCount = 256;
// Spare keycodes carry the character on both levels of one group.
constexpr int kScratchWidth = 2;
constexpr int kFirstButton = 1;
constexpr int kButtonCount = 5;
// The at-exit restorer gives up on a backend whose lock stays taken (a call that never ends).
constexpr std::chrono::milliseconds kRestoreLockWait(300);
constexpr std::chrono::milliseconds kRestoreLockPoll(5);

constexpr std::uint32_t kButtonFlags = VEL_MOUSEEVENTF_LEFTDOWN | VEL_MOUSEEVENTF_LEFTUP |
                                       VEL_MOUSEEVENTF_RIGHTDOWN | VEL_MOUSEEVENTF_RIGHTUP |
                                       VEL_MOUSEEVENTF_MIDDLEDOWN | VEL_MOUSEEVENTF_MIDDLEUP;

int absoluteToPixel(std::int32_t absolute, int size) {
    long long pixel = static_cast<long long>(absolute) * size / 65536;
    return static_cast<int>(std::clamp<long long>(pixel, 0, std::max(size - 1, 0)));
}

int bitCount(unsigned mask) {
    return static_cast<int>(std::bitset<32>(mask).count());
}

bool isLockKey(std::uint16_t virtualKey) {
    return virtualKey == kVkCapsLock || virtualKey == kVkNumLock || virtualKey == kVkScrollLock;
}

bool isShiftKey(std::uint16_t virtualKey) {
    return virtualKey == kVkShift || virtualKey == kVkLeftShift || virtualKey == kVkRightShift;
}

// The input service never destroys its backend (a worker may still inject during exit), yet a
// binding left on a spare keycode takes that keycode from every later process on the display:
// the display is put back when the process ends.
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

// Whether a keysym of the code point delivers it as typed text: a Unicode keysym of any other
// goes out as a key press that Qt turns into no text and no known key.
bool typesAsText(unsigned long codePoint) {
    if (codePoint < kFirstPrintable || (codePoint >= kDelete && codePoint <= kLastC1Control))
        return false;
    if (codePoint >= kFirstNoncharacter && codePoint <= kLastNoncharacter)
        return false;
    return (codePoint & kPlaneEndMask) != kPlaneEndMask;
}

} // namespace

std::shared_ptr<Vel_X11Backend> Vel_X11Backend::open(const char* displayName) {
    std::string applicationDisplay;
    if (displayName == nullptr) {
        applicationDisplay = applicationDisplayName();
        if (!applicationDisplay.empty())
            displayName = applicationDisplay.c_str();
    }
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    int xkbOpcode = 0, xkbEventBase = 0, xkbErrorBase = 0;
    int xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) ||
        !XkbQueryExtension(display, &xkbOpcode, &xkbEventBase, &xkbErrorBase, &xkbMajor,
                           &xkbMinor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    Vel_X11DisplayRecord::cleanUpAfterGoneProcesses(display);
    std::shared_ptr<Vel_X11Backend> backend(new Vel_X11Backend(display, xkbEventBase));
    if (!backend->keymap_->loaded())
        return nullptr;
    keymapRestorerAtExit().add(backend);
    return backend;
}

Vel_X11Backend::Vel_X11Backend(Display* display, int xkbEventBase)
    : display_(display), xkbEventBase_(xkbEventBase), keymap_(new Vel_X11Keymap),
      record_(new Vel_X11DisplayRecord(display)) {
    // Not the process-wide handler, which the application's toolkit owns: a server that goes
    // away marks this connection dead instead of ending the process inside one of our calls.
    XSetIOErrorExitHandler(display_, &Vel_X11Backend::connectionLost, this);
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    // Modifiers and group only: not the pointer buttons, which every click changes.
    const unsigned long stateDetails =
        XkbModifierStateMask | XkbModifierBaseMask | XkbModifierLatchMask | XkbModifierLockMask |
        XkbGroupStateMask | XkbGroupBaseMask | XkbGroupLatchMask | XkbGroupLockMask;
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, stateDetails, stateDetails);
    XkbStateRec state{};
    if (XkbGetState(display_, XkbUseCoreKbd, &state) == Success) {
        baseMods_ = state.base_mods;
        latchedMods_ = state.latched_mods;
        lockedMods_ = state.locked_mods;
        effectiveMods_ = state.mods;
        group_ = state.group;
    }
    repeatInitiallyOn_ = vel_autoRepeatKeys(display_);
    keymap_->read(display_);
    reconcileScratchKeys();
    writeRecord();
}

Vel_X11Backend::~Vel_X11Backend() {
    restoreKeymap();
    if (!dead_.load())
        XCloseDisplay(display_);
}

void Vel_X11Backend::connectionLost(Display* display, void* backend) {
    auto* self = static_cast<Vel_X11Backend*>(backend);
    if (!self->dead_.exchange(true)) {
        fprintf(stderr,
                "VelPlatform: the X server of display \"%s\" closed the connection; input "
                "injection stops\n",
                DisplayString(display));
    }
}

void Vel_X11Backend::restoreKeymap() {
    if (dead_.load())
        return;
    // Never wait for ever: at exit the lock may belong to a call that will not return.
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    const auto deadline = std::chrono::steady_clock::now() + kRestoreLockWait;
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() > deadline || dead_.load())
            return;
        std::this_thread::sleep_for(kRestoreLockPoll);
    }
    if (dead_.load())
        return;
    for (const auto& pressed : pressedBy_) {
        if (heldKeys_.test(pressed.second))
            fakeKey(pressed.second, false);
    }
    pressedBy_.clear();
    for (int code = 0; code < kKeycodeCount; ++code) {
        if (heldKeys_.test(static_cast<size_t>(code)))
            fakeKey(static_cast<unsigned char>(code), false);
    }
    for (int button = kFirstButton; button <= kButtonCount; ++button) {
        if (heldButtons_ & (1u << button))
            XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    }
    heldButtons_ = 0;
    for (ScratchKey& key : scratch_) {
        if (key.keysym == 0)
            continue;
        KeySym none[kScratchWidth] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(display_, key.keycode, kScratchWidth, none, 1);
        key.keysym = 0;
    }
    if (repeatSwitchedOff_.any())
        vel_setAutoRepeat(display_, repeatSwitchedOff_, true);
    repeatSwitchedOff_.reset();
    repeatChecked_.reset();
    usShiftDown_ = 0;
    pendingHighSurrogate_ = 0;
    record_->remove();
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
    // F1-F32; 0x90 and 0x91 are the lock keys, F35 is 0x92.
    if (virtualKey >= kVkFirstFKey && virtualKey <= kVkLastFKey)
        return XK_F1 + (virtualKey - kVkFirstFKey);
    if (virtualKey == kVkF35)
        return XK_F35;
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
    return kUnicodeKeysymBase | codeUnit;
}

unsigned long Vel_X11Backend::keysymForControlCharacter(std::uint16_t codeUnit) {
    switch (codeUnit) {
    case '\r':
    case '\n':
        return XK_Return;
    case '\t':
        return XK_Tab;
    case '\b':
        return XK_BackSpace;
    case 0x1B:
        return XK_Escape;
    default:
        return 0;
    }
}

Vel_X11Backend::KeyTarget Vel_X11Backend::targetForVirtualKey(std::uint16_t virtualKey,
                                                              bool extended) const {
    KeyTarget target;
    const bool shift = usShiftDown_ > 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        target.keysym = ((shift != usCapsLock_) ? XK_A : XK_a) + (virtualKey - 'A');
        target.character = true;
        return target;
    }
    target.keysym = keysymForVirtualKey(virtualKey, extended);
    const bool digitOrOem =
        (virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 0xBA && virtualKey <= 0xDE);
    if (digitOrOem && shift) {
        for (const VirtualKeySym& entry : kUsShifted) {
            if (entry.virtualKey == virtualKey)
                target.keysym = entry.keysym;
        }
    }
    target.character = digitOrOem || virtualKey == 0x20 ||
                       (virtualKey >= 0x60 && virtualKey <= 0x69) || virtualKey == 0x6E;
    return target;
}

void Vel_X11Backend::readEvents(bool readSocket) {
    bool stale = false;
    while (XEventsQueued(display_, readSocket ? QueuedAfterReading : QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != xkbEventBase_)
            continue;
        const XkbEvent& xkbEvent = *reinterpret_cast<const XkbEvent*>(&event);
        switch (xkbEvent.any.xkb_type) {
        case XkbStateNotify:
            baseMods_ = xkbEvent.state.base_mods;
            latchedMods_ = xkbEvent.state.latched_mods;
            lockedMods_ = xkbEvent.state.locked_mods;
            effectiveMods_ = xkbEvent.state.mods;
            group_ = xkbEvent.state.group;
            break;
        case XkbMapNotify:
            // One binding of ours makes several notifications of that one key.
            if (xkbEvent.map.num_key_syms != 1 ||
                ownMapChanges_.count(static_cast<unsigned char>(xkbEvent.map.first_key_sym)) == 0)
                stale = true;
            break;
        case XkbNewKeyboardNotify:
            stale = true;
            break;
        default:
            break;
        }
    }
    // Our changes were synced before this: all their notifications have been read.
    ownMapChanges_.clear();
    if (stale)
        reloadKeymap();
}

void Vel_X11Backend::reloadKeymap() {
    if (!keymap_->read(display_))
        return;
    reconcileScratchKeys();
    // A new keymap may bring the keys' auto-repeat back.
    if (repeatSwitchedOff_.any())
        vel_setAutoRepeat(display_, repeatSwitchedOff_, false);
}

void Vel_X11Backend::reconcileScratchKeys() {
    // Keep the bindings the map still holds; forget those a new map dropped; take every key
    // that is empty now (other processes' bindings are not empty, so they stay theirs).
    std::vector<ScratchKey> kept;
    bool changed = false;
    for (int code = keymap_->minKeycode(); code <= keymap_->maxKeycode(); ++code) {
        const unsigned char keycode = static_cast<unsigned char>(code);
        auto old = std::find_if(scratch_.begin(), scratch_.end(),
                                [&](const ScratchKey& key) { return key.keycode == keycode; });
        if (old != scratch_.end() && old->keysym != 0 &&
            keymap_->firstKeysym(keycode) == old->keysym) {
            kept.push_back(*old);
        } else if (keymap_->isEmpty(keycode)) {
            changed = changed || (old != scratch_.end() && old->keysym != 0);
            kept.push_back({keycode, 0, old != scratch_.end() ? old->lastUse : 0});
        } else if (old != scratch_.end() && old->keysym != 0) {
            changed = true;
        }
    }
    scratch_.swap(kept);
    scratchKeys_.reset();
    for (const ScratchKey& key : scratch_)
        scratchKeys_.set(key.keycode);
    if (changed)
        writeRecord();
}

unsigned char Vel_X11Backend::keycodeByKeysym(unsigned long keysym) const {
    const std::vector<Vel_KeyPlace>& places = keymap_->places(keysym);
    const Vel_KeyPlace* best = nullptr;
    int bestRank = 4;
    for (const Vel_KeyPlace& place : places) {
        if (scratchKeys_.test(place.keycode))
            continue;
        const bool inGroup = keymap_->keyGroup(place.keycode, group_) == place.group;
        const int rank = (place.level == 0 ? 0 : 2) + (inGroup ? 0 : 1);
        if (rank < bestRank) {
            best = &place;
            bestRank = rank;
        }
    }
    return best != nullptr ? best->keycode : 0;
}

unsigned char Vel_X11Backend::scratchKeycodeFor(unsigned long keysym, bool bind) {
    for (ScratchKey& key : scratch_) {
        if (key.keysym == keysym) {
            key.lastUse = ++useClock_;
            return key.keycode;
        }
    }
    return bind ? bindScratchKey(keysym) : 0;
}

unsigned char Vel_X11Backend::bindScratchKey(unsigned long keysym) {
    if (dryRun_) {
        wouldBind_ = true;
        return 0;
    }
    ScratchKey* victim = nullptr;
    for (ScratchKey& key : scratch_) {
        if (heldKeys_.test(key.keycode))
            continue;
        if (victim == nullptr || key.lastUse < victim->lastUse)
            victim = &key;
    }
    if (victim == nullptr)
        return 0;
    // The same keysym on both levels of the first group: alone, an alphabetic keysym counts as
    // its lower and upper case pair, and an upper-case letter such as U+00C0 came out in lower
    // case. Shift does not change what a Unicode record gives.
    KeySym syms[kScratchWidth] = {keysym, keysym};
    XChangeKeyboardMapping(display_, victim->keycode, kScratchWidth, syms, 1);
    ownMapChanges_.insert(victim->keycode);
    reassertState();
    XSync(display_, False);
    victim->keysym = keysym;
    victim->lastUse = ++useClock_;
    writeRecord();
    return victim->keycode;
}

unsigned char Vel_X11Backend::chooseKey(const KeyTarget& target, ModifierChange* change) {
    if (!target.character) {
        unsigned char keycode = keycodeByKeysym(target.keysym);
        return keycode != 0 ? keycode : scratchKeycodeFor(target.keysym, true);
    }
    const unsigned have = effectiveMods_ & kAdjustableMods;
    const std::vector<Vel_KeyPlace>& places = keymap_->places(target.keysym);
    // The usual case first: a key that gives the character in the state as it is.
    for (const Vel_KeyPlace& place : places) {
        if (keymap_->keyGroup(place.keycode, group_) == place.group &&
            !scratchKeys_.test(place.keycode) &&
            keymap_->keysymFor(place.keycode, group_, effectiveMods_) == target.keysym)
            return place.keycode;
    }
    unsigned heldMods = 0;
    for (int code = 0; code < kKeycodeCount; ++code) {
        if (heldKeys_.test(static_cast<size_t>(code)))
            heldMods |= keymap_->modifiersOf(static_cast<unsigned char>(code));
    }
    unsigned char bestKeycode = 0;
    unsigned bestWant = have;
    int bestCost = kKeycodeCount;
    for (const Vel_KeyPlace& place : places) {
        if (keymap_->keyGroup(place.keycode, group_) != place.group ||
            scratchKeys_.test(place.keycode))
            continue;
        // Every combination of the adjustable modifiers; the fewest changes win.
        for (unsigned want = 0; want <= kAdjustableMods; ++want) {
            if ((want & ~kAdjustableMods) != 0)
                continue;
            const unsigned off = have & ~want;
            // A modifier held by a key that is not ours cannot be lifted.
            if ((off & baseMods_ & ~(lockedMods_ | latchedMods_) & ~heldMods) != 0)
                continue;
            const int cost = bitCount(want ^ have);
            if (cost >= bestCost)
                continue;
            const unsigned mods = (effectiveMods_ & ~kAdjustableMods) | want;
            if (keymap_->keysymFor(place.keycode, group_, mods) == target.keysym) {
                bestKeycode = place.keycode;
                bestWant = want;
                bestCost = cost;
            }
        }
    }
    if (bestKeycode == 0) {
        // A spare key gives its character on every level; Caps Lock still makes a lower-case
        // character upper case there, so it is lifted for that press.
        bestKeycode = scratchKeycodeFor(target.keysym, true);
        if (bestKeycode == 0)
            return 0;
        bestWant = have;
        if ((effectiveMods_ & LockMask) && vel_upperCaseKeysym(target.keysym) != target.keysym)
            bestWant &= ~static_cast<unsigned>(LockMask);
    }
    const unsigned on = bestWant & ~have;
    const unsigned off = have & ~bestWant;
    change->lockOn = on;
    change->lockOff = off & lockedMods_;
    change->latchOff = off & latchedMods_;
    const unsigned offBase = off & baseMods_ & ~(lockedMods_ | latchedMods_);
    if (offBase != 0) {
        for (int code = 0; code < kKeycodeCount; ++code) {
            const unsigned char keycode = static_cast<unsigned char>(code);
            if (heldKeys_.test(keycode) && (keymap_->modifiersOf(keycode) & offBase))
                change->releasedKeys.push_back(keycode);
        }
    }
    return bestKeycode;
}

void Vel_X11Backend::applyChange(const ModifierChange& change) {
    for (unsigned char keycode : change.releasedKeys)
        fakeKey(keycode, false);
    if (change.latchOff != 0)
        XkbLatchModifiers(display_, XkbUseCoreKbd, change.latchOff, 0);
    if ((change.lockOn | change.lockOff) != 0)
        XkbLockModifiers(display_, XkbUseCoreKbd, change.lockOn | change.lockOff, change.lockOn);
}

void Vel_X11Backend::undoChange(const ModifierChange& change) {
    if ((change.lockOn | change.lockOff) != 0)
        XkbLockModifiers(display_, XkbUseCoreKbd, change.lockOn | change.lockOff, change.lockOff);
    for (unsigned char keycode : change.releasedKeys)
        fakeKey(keycode, true);
}

void Vel_X11Backend::fakeKey(unsigned char keycode, bool press) {
    XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime);
    heldKeys_.set(keycode, press);
}

void Vel_X11Backend::switchAutoRepeatOff(unsigned char keycode) {
    // Once per key: an injected key is never auto-repeated, however long it is held.
    if (repeatChecked_.test(keycode))
        return;
    repeatChecked_.set(keycode);
    if (!repeatInitiallyOn_.test(keycode))
        return;
    std::bitset<256> key;
    key.set(keycode);
    vel_setAutoRepeat(display_, key, false);
    repeatSwitchedOff_.set(keycode);
    writeRecord();
}

void Vel_X11Backend::reassertState() {
    // An application reads the keyboard state afresh when it handles a keymap change, later
    // than the events before it; a state notification after the change carries the state
    // again. A lock of Mod3, which nothing uses, flipped and flipped back makes two.
    const unsigned probe = Mod3Mask;
    const unsigned locked = lockedMods_ & probe;
    XkbLockModifiers(display_, XkbUseCoreKbd, probe, locked ^ probe);
    XkbLockModifiers(display_, XkbUseCoreKbd, probe, locked);
}

void Vel_X11Backend::writeRecord() {
    Vel_DisplayChanges changes;
    for (const ScratchKey& key : scratch_) {
        if (key.keysym != 0)
            changes.bindings.emplace_back(key.keycode, key.keysym);
    }
    for (int code = 0; code < kKeycodeCount; ++code) {
        if (repeatSwitchedOff_.test(static_cast<size_t>(code)))
            changes.repeatOff.push_back(static_cast<unsigned char>(code));
    }
    record_->write(changes);
}

bool Vel_X11Backend::pressTarget(std::uint32_t identity, const KeyTarget& target) {
    // The keymap and state as they are now, changes by others included.
    readEvents(true);
    ModifierChange change;
    const unsigned char keycode = chooseKey(target, &change);
    if (keycode == 0)
        return false;
    switchAutoRepeatOff(keycode);
    for (unsigned char released : change.releasedKeys)
        switchAutoRepeatOff(released);
    // The server ignores a press of a key that is down; release it so the press arrives, as
    // the repeat that Windows makes of it.
    if (heldKeys_.test(keycode))
        fakeKey(keycode, false);
    applyChange(change);
    fakeKey(keycode, true);
    undoChange(change);
    pressedBy_[identity] = keycode;
    XSync(display_, False);
    return !dead_.load();
}

bool Vel_X11Backend::releaseIdentity(std::uint32_t identity, const KeyTarget& target) {
    unsigned char keycode = 0;
    auto pressed = pressedBy_.find(identity);
    if (pressed != pressedBy_.end()) {
        keycode = pressed->second;
        pressedBy_.erase(pressed);
    } else if (target.keysym != 0) {
        readEvents(true);
        // A release without our press: the key that carries it, never a new binding (a
        // release of a key whose binding is gone would go to the wrong character).
        keycode = keycodeByKeysym(target.keysym);
        if (keycode == 0)
            keycode = scratchKeycodeFor(target.keysym, false);
    }
    if (keycode == 0)
        return false;
    fakeKey(keycode, false);
    XSync(display_, False);
    return !dead_.load();
}

Vel_X11Backend::KeyTarget Vel_X11Backend::targetForCodeUnit(std::uint16_t unit) {
    KeyTarget target;
    target.keysym = keysymForControlCharacter(unit);
    target.character = target.keysym == 0;
    if (target.character)
        target.keysym = typesAsText(unit) ? keysymForCodeUnit(unit) : 0;
    return target;
}

Vel_X11Backend::KeyTarget Vel_X11Backend::targetForSurrogatePair(std::uint16_t high,
                                                                 std::uint16_t low) {
    KeyTarget target;
    const unsigned long codePoint =
        0x10000UL + ((static_cast<unsigned long>(high) - kHighSurrogateFirst) << 10) +
        (low - kLowSurrogateFirst);
    target.keysym = typesAsText(codePoint) ? kUnicodeKeysymBase | codePoint : 0;
    target.character = true;
    return target;
}

bool Vel_X11Backend::injectKey(const KEYBDINPUT& key) {
    const bool press = (key.dwFlags & VEL_KEYEVENTF_KEYUP) == 0;
    if (key.dwFlags & VEL_KEYEVENTF_UNICODE) {
        const std::uint16_t unit = key.wScan;
        const std::uint32_t identity = kIdentityUnicode | unit;
        KeyTarget target;
        if (unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst) {
            // Held back: the whole character goes out with the low surrogate that follows.
            if (press) {
                pendingHighSurrogate_ = unit;
                return true;
            }
            return pendingHighSurrogate_ == unit;
        }
        if (unit >= kLowSurrogateFirst && unit <= kLowSurrogateLast) {
            if (!press)
                return releaseIdentity(identity, target);
            if (pendingHighSurrogate_ == 0)
                return false;
            target = targetForSurrogatePair(pendingHighSurrogate_, unit);
            pendingHighSurrogate_ = 0;
            return target.keysym != 0 && pressTarget(identity, target);
        }
        pendingHighSurrogate_ = 0;
        target = targetForCodeUnit(unit);
        // A code point that types nothing is refused before anything goes out.
        if (press)
            return target.keysym != 0 && pressTarget(identity, target);
        return releaseIdentity(identity, target);
    }
    pendingHighSurrogate_ = 0;
    const std::uint16_t virtualKey = key.wVk;
    const bool extended = (key.dwFlags & VEL_KEYEVENTF_EXTENDEDKEY) != 0;
    const std::uint32_t identity = virtualKey | (extended ? kIdentityExtended : 0u);
    const bool held = pressedBy_.count(identity) != 0;
    // A lock key pressed again while down does not toggle again.
    if (press && held && isLockKey(virtualKey))
        return true;
    const KeyTarget target = targetForVirtualKey(virtualKey, extended);
    if (target.keysym == 0)
        return false;
    const bool ok = press ? pressTarget(identity, target) : releaseIdentity(identity, target);
    if (ok && isShiftKey(virtualKey) && press != held)
        usShiftDown_ += press ? 1 : -1;
    if (ok && press && virtualKey == kVkCapsLock)
        usCapsLock_ = !usCapsLock_;
    return ok;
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
        if (flags & b.flag) {
            ok = XTestFakeButtonEvent(display_, b.button, b.press, CurrentTime) != 0 && ok;
            if (b.press)
                heldButtons_ |= 1u << b.button;
            else
                heldButtons_ &= ~(1u << b.button);
        }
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
    // Keeps the notifications of a long run of pointer input from piling up (those already
    // read; the socket is read before the next key).
    readEvents(false);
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
    return ok && !dead_.load();
}

bool Vel_X11Backend::inject(const INPUT& record) {
    if (dead_.load())
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (dead_.load())
        return false;
    if (record.type == VEL_INPUT_KEYBOARD)
        return injectKey(record.ki);
    if (record.type == VEL_INPUT_MOUSE)
        return injectMouse(record.mi);
    return false;
}

bool Vel_X11Backend::willChangeDisplay(const INPUT& record) {
    if (record.type != VEL_INPUT_KEYBOARD || dead_.load())
        return false;
    const KEYBDINPUT& key = record.ki;
    if ((key.dwFlags & VEL_KEYEVENTF_KEYUP) != 0)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (dead_.load())
        return false;
    KeyTarget target;
    if (key.dwFlags & VEL_KEYEVENTF_UNICODE) {
        const std::uint16_t unit = key.wScan;
        if (unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst)
            return false;
        if (unit >= kLowSurrogateFirst && unit <= kLowSurrogateLast) {
            if (pendingHighSurrogate_ == 0)
                return false;
            target = targetForSurrogatePair(pendingHighSurrogate_, unit);
        } else {
            target = targetForCodeUnit(unit);
        }
    } else {
        target = targetForVirtualKey(key.wVk, (key.dwFlags & VEL_KEYEVENTF_EXTENDEDKEY) != 0);
    }
    if (target.keysym == 0)
        return false;
    // The choice the press will make, made without binding anything, on the keymap and state
    // as last read: reading here would cost every key-down a system call. Should others change
    // the keymap in between, the answer is only a wait too many or too few, never a wrong key.
    dryRun_ = true;
    wouldBind_ = false;
    ModifierChange unused;
    chooseKey(target, &unused);
    dryRun_ = false;
    return wouldBind_;
}

int Vel_X11Backend::systemMetric(int index) {
    if (dead_.load())
        return 0;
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
