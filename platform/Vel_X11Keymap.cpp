// XKB keyboard description of the X backend.
#ifndef _WIN32
#include "Vel_X11Keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Vel_Platform {

namespace {

const std::vector<Vel_KeyPlace> kNoPlaces;

} // namespace

unsigned long vel_upperCaseKeysym(unsigned long keysym) {
    KeySym lower = NoSymbol, upper = NoSymbol;
    XConvertCase(static_cast<KeySym>(keysym), &lower, &upper);
    return upper != NoSymbol ? upper : keysym;
}

namespace {

constexpr int kKeycodeCount = 256;

XkbDescPtr repeatControls(Display* display) {
    XkbDescPtr controls = XkbAllocKeyboard();
    if (controls == nullptr)
        return nullptr;
    if (XkbGetControls(display, XkbPerKeyRepeatMask, controls) != Success) {
        XkbFreeKeyboard(controls, 0, True);
        return nullptr;
    }
    return controls;
}

} // namespace

std::bitset<256> vel_autoRepeatKeys(Display* display) {
    std::bitset<256> keys;
    XkbDescPtr controls = repeatControls(display);
    if (controls == nullptr)
        return keys;
    for (int code = 0; code < kKeycodeCount; ++code) {
        if (controls->ctrls->per_key_repeat[code / 8] & (1 << (code % 8)))
            keys.set(static_cast<size_t>(code));
    }
    XkbFreeKeyboard(controls, 0, True);
    return keys;
}

bool vel_setAutoRepeat(Display* display, const std::bitset<256>& keys, bool on) {
    XkbDescPtr controls = repeatControls(display);
    if (controls == nullptr)
        return false;
    for (int code = 0; code < kKeycodeCount; ++code) {
        if (!keys.test(static_cast<size_t>(code)))
            continue;
        unsigned char& bits = controls->ctrls->per_key_repeat[code / 8];
        const unsigned char bit = static_cast<unsigned char>(1 << (code % 8));
        bits = static_cast<unsigned char>(on ? (bits | bit) : (bits & ~bit));
    }
    const bool ok = XkbSetControls(display, XkbPerKeyRepeatMask, controls) != 0;
    XkbFreeKeyboard(controls, 0, True);
    return ok;
}

Vel_X11Keymap::~Vel_X11Keymap() {
    if (xkb_ != nullptr)
        XkbFreeKeyboard(xkb_, 0, True);
}

bool Vel_X11Keymap::read(Display* display) {
    XkbDescPtr xkb = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (xkb == nullptr || xkb->map == nullptr) {
        if (xkb != nullptr)
            XkbFreeKeyboard(xkb, 0, True);
        return false;
    }
    if (xkb_ != nullptr)
        XkbFreeKeyboard(xkb_, 0, True);
    xkb_ = xkb;
    minKeycode_ = xkb->min_key_code;
    maxKeycode_ = xkb->max_key_code;
    places_.clear();
    for (int code = minKeycode_; code <= maxKeycode_; ++code) {
        const int groups = XkbKeyNumGroups(xkb, code);
        for (int group = 0; group < groups; ++group) {
            const int width = XkbKeyGroupWidth(xkb, code, group);
            for (int level = 0; level < width; ++level) {
                KeySym sym = XkbKeySymEntry(xkb, code, level, group);
                if (sym == NoSymbol)
                    continue;
                places_[sym].push_back({static_cast<unsigned char>(code),
                                        static_cast<unsigned char>(group),
                                        static_cast<unsigned char>(level)});
            }
        }
    }
    return true;
}

const std::vector<Vel_KeyPlace>& Vel_X11Keymap::places(unsigned long keysym) const {
    auto found = places_.find(keysym);
    return found != places_.end() ? found->second : kNoPlaces;
}

int Vel_X11Keymap::keyGroup(unsigned char keycode, int group) const {
    if (xkb_ == nullptr || keycode < minKeycode_ || keycode > maxKeycode_)
        return -1;
    const int groups = XkbKeyNumGroups(xkb_, keycode);
    if (groups == 0)
        return -1;
    if (group >= 0 && group < groups)
        return group;
    const unsigned info = XkbKeyGroupInfo(xkb_, keycode);
    switch (XkbOutOfRangeGroupAction(info)) {
    case XkbClampIntoRange:
        return groups - 1;
    case XkbRedirectIntoRange: {
        const int target = XkbOutOfRangeGroupNumber(info);
        return target < groups ? target : 0;
    }
    default:
        return (group < 0 ? 0 : group) % groups;
    }
}

unsigned long Vel_X11Keymap::keysymFor(unsigned char keycode, int group, unsigned mods) const {
    const int keyGroupIndex = keyGroup(keycode, group);
    if (keyGroupIndex < 0)
        return NoSymbol;
    XkbKeyTypePtr type = XkbKeyKeyType(xkb_, keycode, keyGroupIndex);
    const unsigned relevant = mods & type->mods.mask;
    int level = 0;
    unsigned preserve = 0;
    for (int i = 0; i < type->map_count; ++i) {
        const XkbKTMapEntryRec& entry = type->map[i];
        if (entry.active && entry.mods.mask == relevant) {
            level = entry.level;
            if (type->preserve != nullptr)
                preserve = type->preserve[i].mask;
            break;
        }
    }
    if (level >= XkbKeyGroupWidth(xkb_, keycode, keyGroupIndex))
        return NoSymbol;
    KeySym sym = XkbKeySymEntry(xkb_, keycode, level, keyGroupIndex);
    const unsigned consumed = type->mods.mask & ~preserve;
    if ((mods & LockMask) && !(consumed & LockMask))
        sym = vel_upperCaseKeysym(sym);
    return sym;
}

unsigned long Vel_X11Keymap::firstKeysym(unsigned char keycode) const {
    if (xkb_ == nullptr || keycode < minKeycode_ || keycode > maxKeycode_ ||
        XkbKeyNumGroups(xkb_, keycode) == 0 || XkbKeyGroupWidth(xkb_, keycode, 0) == 0)
        return NoSymbol;
    return XkbKeySymEntry(xkb_, keycode, 0, 0);
}

bool Vel_X11Keymap::isEmpty(unsigned char keycode) const {
    if (xkb_ == nullptr || keycode < minKeycode_ || keycode > maxKeycode_)
        return false;
    const int count = XkbKeyNumSyms(xkb_, keycode);
    const KeySym* syms = XkbKeySymsPtr(xkb_, keycode);
    for (int i = 0; i < count; ++i) {
        if (syms[i] != NoSymbol)
            return false;
    }
    return true;
}

unsigned Vel_X11Keymap::modifiersOf(unsigned char keycode) const {
    if (xkb_ == nullptr || xkb_->map->modmap == nullptr || keycode < minKeycode_ ||
        keycode > maxKeycode_)
        return 0;
    return xkb_->map->modmap[keycode];
}

} // namespace Vel_Platform
#endif
