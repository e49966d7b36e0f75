// The key code tables: rules, table entries and misses.
#include <Vel_KeyCodeTables.h>

#include <gtest/gtest.h>

#include <Qt>

namespace {

struct LookupCase {
    int key;
    bool keypad;
    VirtualKeyEntry expected;
};

class KeyCodeTables : public testing::TestWithParam<LookupCase> {};

TEST_P(KeyCodeTables, LooksUpTheUsKeyboardKey) {
    const LookupCase& c = GetParam();
    VirtualKeyEntry got = lookupVirtualKey(c.key, c.keypad);
    EXPECT_EQ(got.virtualKey, c.expected.virtualKey) << std::hex << "key 0x" << c.key;
    EXPECT_EQ(got.needsShift, c.expected.needsShift) << std::hex << "key 0x" << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyCodeTables,
    testing::Values(
        LookupCase{'a', false, {0, false}}, LookupCase{'A', false, {0x41, false}},
        LookupCase{'Z', false, {0x5A, false}}, LookupCase{'7', false, {0x37, false}},
        LookupCase{'5', true, {0x65, false}}, LookupCase{'A', true, {0, false}},
        LookupCase{Qt::Key_Escape, true, {0, false}},
        LookupCase{Qt::Key_Escape, false, {0x1B, false}},
        LookupCase{Qt::Key_F1, false, {0x70, false}}, LookupCase{Qt::Key_F24, false, {0x87, false}},
        LookupCase{Qt::Key_F35, false, {0x92, false}}, LookupCase{':', false, {0xBA, true}},
        LookupCase{';', false, {0xBA, false}}, LookupCase{'!', false, {0x31, true}},
        LookupCase{')', false, {0x30, true}}, LookupCase{'~', false, {0xC0, true}},
        LookupCase{'"', false, {0xDE, true}}, LookupCase{' ', false, {0x20, false}},
        LookupCase{Qt::Key_Print, false, {0x2A, false}},
        LookupCase{Qt::Key_Meta, false, {0, false}}, LookupCase{Qt::Key_Backtab, false, {0, false}},
        LookupCase{'\t', false, {0, false}}, LookupCase{0xFC, false, {0, false}},
        LookupCase{'.', true, {0x6E, false}}, LookupCase{'+', true, {0x6B, false}},
        LookupCase{Qt::Key_Enter, true, {0x0D, false}},
        LookupCase{Qt::Key_Return, true, {0x0D, false}}));

// Every table entry, counted: 24 special keys + 33 characters, and 17 keypad keys.
TEST(KeyCodeTablesSize, HoldsExactlyTheListedEntries) {
    int hits = 0;
    for (int key = 0x20; key < 0x7F; ++key) {
        if (key >= '0' && key <= '9')
            continue;
        if (key >= 'A' && key <= 'Z')
            continue;
        if (lookupVirtualKey(key, false).virtualKey != 0)
            ++hits;
    }
    for (int key = Qt::Key_Escape; key <= Qt::Key_ScrollLock; ++key)
        hits += lookupVirtualKey(key, false).virtualKey != 0;
    EXPECT_EQ(hits, 57);

    int keypadHits = 0;
    for (int key = 0; key < 0x80; ++key)
        keypadHits += lookupVirtualKey(key, true).virtualKey != 0;
    for (int key = Qt::Key_Escape; key <= Qt::Key_ScrollLock; ++key)
        keypadHits += lookupVirtualKey(key, true).virtualKey != 0;
    EXPECT_EQ(keypadHits, 17);
}

} // namespace
