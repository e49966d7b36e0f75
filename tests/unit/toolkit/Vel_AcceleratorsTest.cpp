// Accelerator texts: which modifiers are held, what is typed, and the settles around them.
#include "Vel_ToolkitTestSupport.h"

#include "Vel_Accelerators.h"
#include "Vel_FailureReason.h"

#include <gtest/gtest.h>

namespace {

using Vel_Platform::INPUT;

const unsigned short VK_SHIFT = 0x10;
const unsigned short VK_CONTROL = 0x11;
// The Windows name for the Alt key.
const unsigned short VK_MENU = 0x12;
const unsigned short VK_CAPITAL = 0x14;
// On a US layout this key types = alone and + with Shift, so a typed plus sign needs Shift around
// it.
const unsigned short VK_OEM_PLUS = 0xBB;

struct AccelCase {
    const char* accelerator;
    std::vector<INPUT> records;
    // Yields expected over the whole call. One settle makes 101 of them, so 303 stands for three
    // settles.
    unsigned long long yields;
};

// One settle per typed character, plus one after pressing and one after releasing modifiers.
std::vector<AccelCase> accelCases() {
    // Modifiers go down as Shift, Control, Alt, whatever their order in the text, and come up in
    // that same order. A repeated one is pressed once. A capital letter gets Caps Lock tapped
    // around it but remains one character. Modifier names are case-sensitive: "ctrl+x" is typed as
    // six characters with no modifier settles, giving 6 times 101, or 606. "Ctrl+" types nothing
    // and keeps the two modifier settles, 202.
    return {
        {"Ctrl+s", vel_join({{vel_down(VK_CONTROL)}, vel_tap('S'), {vel_up(VK_CONTROL)}}), 303},
        {"Ctrl+S",
         vel_join({{vel_down(VK_CONTROL)},
                   vel_tap(VK_CAPITAL),
                   vel_tap('S'),
                   vel_tap(VK_CAPITAL),
                   {vel_up(VK_CONTROL)}}),
         303},
        {"Shift+Ctrl+x",
         vel_join({{vel_down(VK_SHIFT), vel_down(VK_CONTROL)},
                   vel_tap('X'),
                   {vel_up(VK_SHIFT), vel_up(VK_CONTROL)}}),
         303},
        {"Alt+Shift+f",
         vel_join({{vel_down(VK_SHIFT), vel_down(VK_MENU)},
                   vel_tap('F'),
                   {vel_up(VK_SHIFT), vel_up(VK_MENU)}}),
         303},
        {"ctrl+x",
         vel_join(
             {vel_tap('C'),
              vel_tap('T'),
              vel_tap('R'),
              vel_tap('L'),
              {vel_down(VK_SHIFT), vel_down(VK_OEM_PLUS), vel_up(VK_SHIFT), vel_up(VK_OEM_PLUS)},
              vel_tap('X')}),
         606},
        {"Ctrl+Ctrl+x", vel_join({{vel_down(VK_CONTROL)}, vel_tap('X'), {vel_up(VK_CONTROL)}}),
         303},
        {"Ctrl+", {vel_down(VK_CONTROL), vel_up(VK_CONTROL)}, 202},
        {"Shift+Ctrl+Alt+",
         {vel_down(VK_SHIFT), vel_down(VK_CONTROL), vel_down(VK_MENU), vel_up(VK_SHIFT),
          vel_up(VK_CONTROL), vel_up(VK_MENU)},
         202},
        {"", {}, 0},
    };
}

TEST(KeyAccel, RecordsAndSettlesOfEachAccelerator) {
    for (const AccelCase& c : accelCases()) {
        // A new session and counter for each case, so that records and yields start from nothing.
        Vel_RecordingSession session;
        Vel_YieldCounter yields;
        EXPECT_TRUE(Vel_Toolkit::keyAccel(c.accelerator)) << c.accelerator;
        EXPECT_EQ(session.records(), c.records) << c.accelerator;
        EXPECT_EQ(yields.count(), c.yields) << c.accelerator;
    }
}

TEST(KeyAccel, ARefusedModifierPressTypesNothingAndReleasesWhatWentDown) {
    Vel_RecordingSession session;
    Vel_YieldCounter yields;
    session.backend().refuseRecord(2); // Control, after Shift went down
    EXPECT_FALSE(Vel_Toolkit::keyAccel("Shift+Ctrl+x"));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_down(VK_SHIFT), vel_up(VK_SHIFT)}));
    // Shift down, Control down, Shift up. Control never went down, so no release is offered for
    // it.
    EXPECT_EQ(session.backend().offeredCount(), 3);
    EXPECT_EQ(yields.count(), 202u) << "the settles after both modifier groups still run";
    EXPECT_EQ(session.reports().size(), 1u);
}

// The modifiers come up again, and the reason stays the refused character's.
TEST(KeyAccel, ARefusedCharacterStillReleasesTheModifiers) {
    Vel_RecordingSession session;
    session.backend().refuseRecord(2); // the key-down of S
    EXPECT_FALSE(Vel_Toolkit::keyAccel("Ctrl+s"));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_down(VK_CONTROL), vel_up(VK_CONTROL)}));
    // Control down, the refused S down, Control up. No key-up is offered for an S that was not
    // pressed.
    EXPECT_EQ(session.backend().offeredCount(), 3);
    EXPECT_NE(Vel_Toolkit::lastFailureReason().indexOf("virtual key 0x53"), -1)
        << Vel_Toolkit::lastFailureReason().toStdString();
}

// A refused release is not tried again, but the modifiers after it still come up: one left
// down would change every later event.
TEST(KeyAccel, ARefusedModifierReleaseStillReleasesTheOthers) {
    Vel_RecordingSession session;
    // Shift down, Control down, X down and X up come first, which makes Shift's release the fifth
    // record.
    session.backend().refuseRecord(5); // Shift's release
    EXPECT_FALSE(Vel_Toolkit::keyAccel("Shift+Ctrl+x"));
    EXPECT_EQ(
        session.records(),
        vel_join({{vel_down(VK_SHIFT), vel_down(VK_CONTROL)}, vel_tap('X'), {vel_up(VK_CONTROL)}}));
    // The four records before the releases plus one attempt for each modifier.
    EXPECT_EQ(session.backend().offeredCount(), 6);
    EXPECT_NE(Vel_Toolkit::lastFailureReason().indexOf("virtual key 0x10"), -1)
        << Vel_Toolkit::lastFailureReason().toStdString();
}

TEST(TypeWithModifiers, KeypadTextUnderControl) {
    Vel_RecordingSession session;
    // The last argument picks the keypad: the digit 1 becomes key 0x61 and not 0x31 of the main
    // row.
    EXPECT_TRUE(Vel_Toolkit::typeWithModifiers("1", Qt::ControlModifier, true));
    EXPECT_EQ(session.records(),
              vel_join({{vel_down(VK_CONTROL)}, vel_tap(0x61), {vel_up(VK_CONTROL)}}));
}

} // namespace
