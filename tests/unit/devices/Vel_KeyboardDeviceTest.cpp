// Keyboard device: the exact records, the reports and the stop after the first refusal.
#include <Vel_KeyboardDevice.h>

#include <Vel_RecordingSession.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Vel_Platform::INPUT;

const Vel_AssertReport kKeyReport{
    "0 && \"vel_keyboarddevice::sendKeyboardInput - Failed to send key input!\"",
    "Vel_KeyboardDevice", 220};

INPUT down(unsigned short vk) {
    return vel_keyRecord(vk, 0);
}
INPUT up(unsigned short vk) {
    return vel_keyRecord(vk, 2);
}
std::vector<INPUT> tap(unsigned short vk) {
    return {down(vk), up(vk)};
}
std::vector<INPUT> unicode(unsigned short code) {
    return {vel_unicodeRecord(code, false), vel_unicodeRecord(code, true)};
}
std::vector<INPUT> join(std::initializer_list<std::vector<INPUT>> parts) {
    std::vector<INPUT> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class KeyboardDevice : public testing::Test {
protected:
    Vel_RecordingSession session;
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
};

TEST_F(KeyboardDevice, ReturnIsExtendedOnlyAsEnterOrOnTheKeypad) {
    struct Case {
        Qt::Key key;
        bool keypad;
        unsigned downFlags;
        unsigned upFlags;
    };
    const Case cases[] = {{Qt::Key_Return, false, 0, 2},
                          {Qt::Key_Enter, false, 1, 3},
                          {Qt::Key_Return, true, 1, 3},
                          {Qt::Key_Enter, true, 1, 3}};
    for (const Case& c : cases) {
        session.clear();
        EXPECT_TRUE(keyboard.press(c.key, c.keypad, false));
        EXPECT_TRUE(keyboard.release(c.key, c.keypad, false));
        EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_keyRecord(0x0D, c.downFlags),
                                                         vel_keyRecord(0x0D, c.upFlags)}))
            << "key 0x" << std::hex << c.key << " keypad " << c.keypad;
    }
}

TEST_F(KeyboardDevice, OtherNavigationKeysAreNeverExtended) {
    for (Qt::Key key :
         {Qt::Key_Left, Qt::Key_Home, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_PageDown}) {
        session.clear();
        EXPECT_TRUE(keyboard.press(key, false, false));
        EXPECT_TRUE(keyboard.release(key, false, false));
        ASSERT_EQ(session.records().size(), 2u);
        EXPECT_EQ(session.records()[0].ki.dwFlags, 0u);
        EXPECT_EQ(session.records()[1].ki.dwFlags, 2u);
    }
}

TEST_F(KeyboardDevice, ShiftedCharacterReleasesShiftRightAfterTheKeyDown) {
    EXPECT_TRUE(keyboard.press(static_cast<Qt::Key>('!'), false, false));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{down(0x10), down(0x31), up(0x10)}));
    session.clear();
    EXPECT_TRUE(keyboard.release(static_cast<Qt::Key>('!'), false, false));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{up(0x31)}));
}

TEST_F(KeyboardDevice, TypeBracketsUpperCaseLettersWithCapsLockTaps) {
    int calls = 0;
    EXPECT_TRUE(keyboard.type("Ab", false, [&] { ++calls; }));
    EXPECT_EQ(session.records(), join({tap(0x14), tap('A'), tap(0x14), tap('B')}));
    EXPECT_EQ(calls, 2) << "the callback runs once after each character";
}

TEST_F(KeyboardDevice, TypeOfAnEmptyTextSendsNothing) {
    int calls = 0;
    EXPECT_TRUE(keyboard.type(QString(), false, [&] { ++calls; }));
    EXPECT_TRUE(keyboard.type("", false, {}));
    EXPECT_TRUE(session.records().empty());
    EXPECT_EQ(calls, 0);
}

TEST_F(KeyboardDevice, CharactersWithoutAVirtualKeyGoOutAsUnicode) {
    // Tab and newline characters are not the Tab and Return keys; lower-case letters beyond
    // a to z are sent as they stand, upper-case ones between Caps Lock taps.
    const QString text = QString::fromUtf8("\t\n\u00e9\u20ac\u00fc\u4e2d");
    EXPECT_TRUE(keyboard.type(text, false, {}));
    EXPECT_EQ(session.records(), join({unicode('\t'), unicode('\n'), unicode(0xE9), unicode(0x20AC),
                                       unicode(0xFC), tap(0x14), unicode(0x4E2D), tap(0x14)}));
    session.clear();
    EXPECT_TRUE(keyboard.type(QString::fromUtf8("\u00dc"), false, {}));
    EXPECT_EQ(session.records(), join({tap(0x14), unicode(0xDC), tap(0x14)}));
}

TEST_F(KeyboardDevice, KeypadDigitsAreNumpadKeysAndLettersUnicode) {
    EXPECT_TRUE(keyboard.type("09.a", true, {}));
    EXPECT_EQ(session.records(), join({tap(0x60), tap(0x69), tap(0x6E), unicode('a')}));
}

TEST_F(KeyboardDevice, ShiftedCharactersInTextAndLowerCaseLetters) {
    EXPECT_TRUE(keyboard.type("a?", false, {}));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{down('A'), up('A'), down(0x10), down(0xBF), up(0x10), up(0xBF)}));
}

// Refusing record k of a sequence: false, exactly one report, nothing sent after it.
TEST_F(KeyboardDevice, ARefusedVirtualKeyStopsTheSequenceWithOneReport) {
    const std::vector<INPUT> all = join({tap(0x14), tap('A'), tap(0x14), tap('B')});
    for (size_t k = 1; k <= all.size(); ++k) {
        session.clear();
        session.backend().refuseRecord(static_cast<int>(k));
        int calls = 0;
        EXPECT_FALSE(keyboard.type("Ab", false, [&] { ++calls; })) << "k=" << k;
        EXPECT_EQ(session.records(), std::vector<INPUT>(all.begin(), all.begin() + (k - 1)))
            << "k=" << k;
        EXPECT_EQ(session.reports(), std::vector<Vel_AssertReport>{kKeyReport}) << "k=" << k;
        EXPECT_EQ(session.backend().offeredCount(), static_cast<int>(k)) << "k=" << k;
        EXPECT_EQ(calls, k <= 6 ? 1 : 2) << "k=" << k;
    }
}

TEST_F(KeyboardDevice, ARefusedShiftedPressLeavesShiftDown) {
    const std::vector<INPUT> all{down(0x10), down(0x31), up(0x10)};
    for (int k = 1; k <= 3; ++k) {
        session.clear();
        session.backend().refuseRecord(k);
        EXPECT_FALSE(keyboard.press(static_cast<Qt::Key>('!'), false, false));
        EXPECT_EQ(session.records(), std::vector<INPUT>(all.begin(), all.begin() + (k - 1)));
        EXPECT_EQ(session.reports().size(), 1u);
        EXPECT_EQ(session.backend().offeredCount(), k);
    }
}

TEST_F(KeyboardDevice, ARefusedUnicodeEventIsNotReported) {
    session.backend().refuseRecord(1);
    EXPECT_FALSE(keyboard.type(QString::fromUtf8("\u00e9x"), false, {}));
    EXPECT_TRUE(session.records().empty());
    EXPECT_TRUE(session.reports().empty());
    EXPECT_EQ(session.backend().offeredCount(), 1);
    session.clear();
    session.backend().refuseRecord(1);
    EXPECT_FALSE(keyboard.release(static_cast<Qt::Key>(0xE9), false, false));
    EXPECT_TRUE(session.reports().empty());
}

// Just before each key-down the device asks whether it will change the display (on X, bind a
// spare key), so that the application can handle the earlier keys first; key-ups are not asked
// about. Asking adds no record, whatever the answer.
TEST_F(KeyboardDevice, EveryKeyDownIsAskedAboutJustBeforeItIsSent) {
    for (const bool changes : {false, true}) {
        session.clear();
        session.backend().simulateDisplayChange(changes);
        EXPECT_TRUE(keyboard.type(QStringLiteral("Aé"), false, {}));
        const std::vector<INPUT> records = session.records();
        EXPECT_EQ(records, join({tap(0x14), tap(0x41), tap(0x14), unicode(0xE9)}))
            << "display changes " << changes;
        std::vector<size_t> askedAt;
        for (const auto& query : session.backend().displayQueries()) {
            ASSERT_LT(query.acceptedBefore, records.size());
            EXPECT_EQ(query.record, records[query.acceptedBefore]);
            askedAt.push_back(query.acceptedBefore);
        }
        EXPECT_EQ(askedAt, (std::vector<size_t>{0, 2, 4, 6}));
    }
    session.backend().simulateDisplayChange(false);
}

} // namespace
