// The special-key, character and keypad tables of a US standard keyboard.
#include "Vel_KeyCodeTables.h"

#include <Qt>

#include <map>

namespace {

using KeyTable = std::map<std::int32_t, VirtualKeyEntry>;

// Qt numbers these keys from 0x01000000 upwards, beyond any Unicode character, so they share one
// map with the entries of addCharacters without colliding.
void addSpecialKeys(KeyTable& table) {
    const std::pair<std::int32_t, std::uint16_t> keys[] = {
        {Qt::Key_Escape, 0x1B},   {Qt::Key_Tab, 0x09},     {Qt::Key_Backspace, 0x08},
        {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},   {Qt::Key_Insert, 0x2D},
        {Qt::Key_Delete, 0x2E},   {Qt::Key_Pause, 0x13},   {Qt::Key_Print, 0x2A},
        {Qt::Key_Clear, 0x0C},    {Qt::Key_Home, 0x24},    {Qt::Key_End, 0x23},
        {Qt::Key_Left, 0x25},     {Qt::Key_Up, 0x26},      {Qt::Key_Right, 0x27},
        {Qt::Key_Down, 0x28},     {Qt::Key_PageUp, 0x21},  {Qt::Key_PageDown, 0x22},
        {Qt::Key_Shift, 0x10},    {Qt::Key_Control, 0x11}, {Qt::Key_Alt, 0x12},
        {Qt::Key_CapsLock, 0x14}, {Qt::Key_NumLock, 0x90}, {Qt::Key_ScrollLock, 0x91},
    };
    for (const auto& key : keys)
        table[key.first] = {key.second, false};
}

// Each row is one physical key and gives up to two entries with the same virtual key: {0xBD, '-',
// '_'} maps '-' to {0xBD, false} and '_' to {0xBD, true}.
void addCharacters(KeyTable& table) {
    struct CharacterKey {
        std::uint16_t virtualKey;
        char unshifted; // 0: the key's unshifted character is not in this table
        char shifted;   // 0: none
    };
    // The digit rows omit the unshifted character because lookupVirtualKey answers '0' to '9'
    // before it searches this table; only '!' to ')' get here.
    const CharacterKey keys[] = {
        {0x20, ' ', 0},   {0x31, 0, '!'},    {0x32, 0, '@'},   {0x33, 0, '#'},    {0x34, 0, '$'},
        {0x35, 0, '%'},   {0x36, 0, '^'},    {0x37, 0, '&'},   {0x38, 0, '*'},    {0x39, 0, '('},
        {0x30, 0, ')'},   {0xC0, '`', '~'},  {0xBD, '-', '_'}, {0xBB, '=', '+'},  {0xDB, '[', '{'},
        {0xDD, ']', '}'}, {0xDC, '\\', '|'}, {0xBA, ';', ':'}, {0xDE, '\'', '"'}, {0xBC, ',', '<'},
        {0xBE, '.', '>'}, {0xBF, '/', '?'},
    };
    for (const CharacterKey& key : keys) {
        if (key.unshifted)
            table[key.unshifted] = {key.virtualKey, false};
        if (key.shifted)
            table[key.shifted] = {key.virtualKey, true};
    }
}

void addKeypadKeys(KeyTable& table) {
    for (int digit = 0; digit <= 9; ++digit)
        table['0' + digit] = {static_cast<std::uint16_t>(0x60 + digit), false};
    table['/'] = {0x6F, false};
    table['*'] = {0x6A, false};
    table['-'] = {0x6D, false};
    table['+'] = {0x6B, false};
    table['.'] = {0x6E, false};
    // Both share the code of the main Return key; the keyboard device tells them apart by the
    // extended flag.
    table[Qt::Key_Return] = {0x0D, false};
    table[Qt::Key_Enter] = {0x0D, false};
}

VirtualKeyEntry lookupIn(const KeyTable& table, int key) {
    // A miss gives the default entry, whose virtual key 0 makes the keyboard device send a Unicode
    // character.
    auto hit = table.find(key);
    return hit == table.end() ? VirtualKeyEntry{} : hit->second;
}

// Built whole on first use; a function-local static is initialised once, and other threads
// wait for it, so the tables are never read half filled.
struct KeyTables {
    KeyTable keys;
    KeyTable keypadKeys;
    KeyTables() {
        addSpecialKeys(keys);
        addCharacters(keys);
        addKeypadKeys(keypadKeys);
    }
};

const KeyTables& keyTables() {
    static const KeyTables tables;
    return tables;
}

} // namespace

VirtualKeyEntry lookupVirtualKey(int key, bool keypad) {
    const KeyTables& tables = keyTables();
    // This test has to come first, since the digit range below would catch keypad digits too: '7'
    // is 0x67 on the keypad but 0x37 on the main block.
    if (keypad)
        return lookupIn(tables.keypadKeys, key);
    // Virtual keys of digits and letters equal their upper-case ASCII codes. Lower-case letters
    // are not matched, so a caller that wants the letter key passes 'A', not 'a'.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return {static_cast<std::uint16_t>(key), false};
    // Qt numbers the function keys consecutively, so the offset carries over: F5 is 0x70 + 4 =
    // 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return {static_cast<std::uint16_t>(0x70 + (key - Qt::Key_F1)), false};
    return lookupIn(tables.keys, key);
}
