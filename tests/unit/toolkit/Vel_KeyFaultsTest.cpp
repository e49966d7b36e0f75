// Refusing each record in turn of every key operation that sends more than one record.
#include "Vel_FaultTable.h"

#include "Vel_Accelerators.h"
#include "Vel_KeyOperations.h"
#include "Vel_KeyboardDevice.h"

#include <gtest/gtest.h>

namespace {

// A text with every kind of character the device treats differently: lower and upper case
// letters (Caps Lock taps), a shifted character, a digit, a space, and characters without a
// virtual key (Unicode records: a tab, an accented letter, a currency sign, a CJK character).
const QString kMixedText = QString::fromUtf8("aB!7 \té€中z");

int callbacks = 0;

bool typeThroughTheDevice(const QString& text, bool keypad) {
    callbacks = 0;
    return Vel_KeyboardDevice::keyboard().type(text, keypad, [] { ++callbacks; });
}

const std::vector<Vel_FaultCase> kKeyCases = {
    {"keyPressOfAShiftedCharacter", [] { return Vel_Toolkit::keyPress(Qt::Key_Exclam, false); }, 3},
    {"keyPressAndReleaseOfALetter",
     [] { return Vel_Toolkit::keyPressAndRelease(Qt::Key_A, false); }, 2},
    {"keyPressAndReleaseOfAShiftedCharacter",
     [] { return Vel_Toolkit::keyPressAndRelease(Qt::Key_Question, false); }, 4},
    {"keyPressAndReleaseOfUnicode",
     [] { return Vel_Toolkit::keyPressAndRelease(static_cast<Qt::Key>(0x00E9), false); }, 2},
    {"keyPressAndReleaseOfKeypadEnter",
     [] { return Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, true); }, 2},
    {"keyDeleteThreeTimes", [] { return Vel_Toolkit::keyDelete(3); }, 6},
    // a: 2, B: 2+2+2, !: 4, 7: 2, space: 2, tab: 2, é: 2, €: 2, 中 (a letter without case,
    // so between Caps Lock taps): 2+2+2, z: 2.
    {"keyTypeMixedText", [] { return Vel_Toolkit::keyType(kMixedText, false); }, 30},
    {"keyTypeOnTheKeypad", [] { return Vel_Toolkit::keyType("12+x", true); }, 8},
    // Accelerators release the modifiers that went down whatever the typing gave.
    {"keyAccelCtrlS",
     [] { return Vel_Toolkit::keyAccel("Ctrl+s"); },
     4,
     Vel_AfterRefusal::StopsThenReleasesModifiers,
     false,
     {},
     1},
    {"keyAccelCtrlUpperS",
     [] { return Vel_Toolkit::keyAccel("Ctrl+S"); },
     8,
     Vel_AfterRefusal::StopsThenReleasesModifiers,
     false,
     {},
     1},
    {"keyAccelAllModifiersAndText",
     [] { return Vel_Toolkit::keyAccel("Shift+Ctrl+Alt+aB!"); },
     6 + 2 + 6 + 4,
     Vel_AfterRefusal::StopsThenReleasesModifiers,
     false,
     {},
     3},
    {"keyAccelMarkersOnly",
     [] { return Vel_Toolkit::keyAccel("Alt+Shift+"); },
     4,
     Vel_AfterRefusal::StopsThenReleasesModifiers,
     false,
     {},
     2},
    {"typeWithModifiersOnTheKeypad",
     [] { return Vel_Toolkit::typeWithModifiers("5/", Qt::ControlModifier, true); },
     6,
     Vel_AfterRefusal::StopsThenReleasesModifiers,
     false,
     {},
     1},
    {"devicePressOfAShiftedCharacter",
     [] { return Vel_KeyboardDevice::keyboard().press(Qt::Key_BraceLeft, false, false); }, 3},
    {"deviceTypeMixedText", [] { return typeThroughTheDevice(kMixedText, false); }, 30},
};

class KeyFaults : public testing::TestWithParam<Vel_FaultCase> {
protected:
    Vel_RecordingSession session;
};

TEST_P(KeyFaults, EveryRefusedRecordEndsTheSequenceWithOneReportOrNone) {
    vel_checkEveryRefusal(session, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, KeyFaults, testing::ValuesIn(kKeyCases), Vel_FaultCaseName());

// The typing callback runs for each character whose events went out, and not for the ones
// after a refusal: the test's own settle must not run for characters that were never sent.
TEST(KeyFaultsCallback, TypingCallbackStopsWithTheFirstRefusal) {
    Vel_RecordingSession session;
    ASSERT_TRUE(typeThroughTheDevice("abc", false));
    EXPECT_EQ(callbacks, 3);
    session.clear();
    session.backend().refuseRecord(3); // the down of b
    EXPECT_FALSE(typeThroughTheDevice("abc", false));
    EXPECT_EQ(callbacks, 2) << "a, and b whose refused event was the last one sent";
}

} // namespace
