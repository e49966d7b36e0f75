/*
 * Replays keyboard records against a small state machine and collects the text they would type.
 * Records enter through playAll or play, which checks their form and counts downs and ups per key;
 * a virtual key going down then passes to pressVirtualKey, which picks the character. Shift is
 * read from the same counts, so records must be played in the order they were sent. State is kept
 * between calls, so a fresh sequence needs a fresh object.
 */
#include "Vel_FuzzKeyboardModel.h"

#include <cstring>

namespace {

constexpr unsigned kUnicodeBase = 0x10000;
constexpr unsigned short kShift = 0x10, kControl = 0x11, kAlt = 0x12, kCapsLock = 0x14;

// The US layout's character keys: unshifted and shifted character.
struct CharacterKey {
    unsigned short key;
    char plain;
    char shifted;
};
const CharacterKey kCharacterKeys[] = {
    {0x20, ' ', 0},   {0x31, '1', '!'},  {0x32, '2', '@'}, {0x33, '3', '#'},  {0x34, '4', '$'},
    {0x35, '5', '%'}, {0x36, '6', '^'},  {0x37, '7', '&'}, {0x38, '8', '*'},  {0x39, '9', '('},
    {0x30, '0', ')'}, {0xC0, '`', '~'},  {0xBD, '-', '_'}, {0xBB, '=', '+'},  {0xDB, '[', '{'},
    {0xDD, ']', '}'}, {0xDC, '\\', '|'}, {0xBA, ';', ':'}, {0xDE, '\'', '"'}, {0xBC, ',', '<'},
    {0xBE, '.', '>'}, {0xBF, '/', '?'},  {0x6A, '*', '*'}, {0x6B, '+', '+'},  {0x6D, '-', '-'},
    {0x6E, '.', '.'}, {0x6F, '/', '/'},
};

// Keys accepted without adding text; Backspace removes nothing either. A key found neither here
// nor in the character tables makes the record fail.
bool producesNoCharacter(unsigned short key) {
    // Function keys, navigation, modifiers, locks and the keys of control characters.
    return (key >= 0x70 && key <= 0x92) || (key >= 0x21 && key <= 0x28) || key == 0x2D ||
           key == 0x2E || key == 0x2A || key == 0x13 || key == 0x0C || key == 0x1B || key == 0x09 ||
           key == 0x08 || key == 0x0D || key == kShift || key == kControl || key == kAlt ||
           key == kCapsLock || key == 0x90 || key == 0x91;
}

} // namespace

bool Vel_FuzzKeyboardModel::pressVirtualKey(unsigned short key, bool extended) {
    if (extended && key != 0x0D)
        return false;
    if (key == kCapsLock)
        capsLock_ = !capsLock_;
    const bool shifted = down_[kShift] > 0;
    if (key >= 'A' && key <= 'Z') {
        // Shift and Caps Lock cancel each other: with both on, key 0x41 gives 'a'; with just one,
        // 'A'.
        const bool upper = shifted != capsLock_;
        text_ += QChar(upper ? key : key - 'A' + 'a');
        return true;
    }
    if (key >= 0x60 && key <= 0x69) {
        text_ += QChar('0' + (key - 0x60));
        return true;
    }
    for (const CharacterKey& entry : kCharacterKeys) {
        if (entry.key == key) {
            // A zero in the shifted column means Shift changes nothing, so Shift with Space still
            // gives a space.
            const char produced = shifted && entry.shifted ? entry.shifted : entry.plain;
            text_ += QChar(produced);
            return true;
        }
    }
    return producesNoCharacter(key);
}

bool Vel_FuzzKeyboardModel::play(const Vel_Platform::INPUT& record) {
    if (record.type != Vel_Platform::VEL_INPUT_KEYBOARD || record.ki.time != 0 ||
        record.ki.dwExtraInfo != 0)
        return false;
    const unsigned flags = record.ki.dwFlags;
    const bool up = flags & Vel_Platform::VEL_KEYEVENTF_KEYUP;
    if (flags & Vel_Platform::VEL_KEYEVENTF_UNICODE) {
        if ((flags & ~6u) != 0 || record.ki.wVk != 0)
            return false;
        // The offset keeps code units apart from virtual keys: unit 0x41 is counted at 0x10041,
        // key 0x41 at 0x41.
        int& count = down_[kUnicodeBase + record.ki.wScan];
        if (up)
            return --count >= 0;
        ++count;
        text_ += QChar(static_cast<char16_t>(record.ki.wScan));
        return true;
    }
    if ((flags & ~3u) != 0 || record.ki.wScan != 0 || record.ki.wVk == 0)
        return false;
    int& count = down_[record.ki.wVk];
    // An up without its down takes the count to -1 and fails.
    if (up)
        return --count >= 0;
    ++count;
    return pressVirtualKey(record.ki.wVk, flags & Vel_Platform::VEL_KEYEVENTF_EXTENDEDKEY);
}

bool Vel_FuzzKeyboardModel::playAll(const std::vector<Vel_Platform::INPUT>& records) {
    for (const Vel_Platform::INPUT& record : records) {
        if (!play(record))
            return false;
    }
    return true;
}

bool Vel_FuzzKeyboardModel::allUp() const {
    // Released keys stay in the map with count 0, so the values are tested, not whether the map is
    // empty.
    for (const auto& entry : down_) {
        if (entry.second != 0)
            return false;
    }
    return !capsLock_;
}
