// The exported key functions: their records and their settles, counted in yields.
#include "Vel_ToolkitTestSupport.h"

#include "Vel_Accelerators.h"
#include "Vel_FailureReason.h"
#include "Vel_KeyOperations.h"

#include "Vel_WindowActivation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include <functional>
#include <vector>

namespace {

using Vel_Platform::INPUT;

const unsigned short VK_RETURN = 0x0D;
const unsigned short VK_DELETE = 0x2E;
const unsigned short VK_CAPITAL = 0x14;

class KeyOperations : public testing::Test {
protected:
    Vel_RecordingSession session;
    Vel_YieldCounter yields;
};

TEST_F(KeyOperations, PressAndReleaseEachSettleOnce) {
    EXPECT_TRUE(Vel_Toolkit::keyPress(Qt::Key_Return, false));
    EXPECT_EQ(yields.count(), 101u);
    EXPECT_TRUE(Vel_Toolkit::keyRelease(Qt::Key_Return, false));
    EXPECT_EQ(yields.count(), 202u);
    const std::vector<INPUT> separate = session.records();
    EXPECT_EQ(separate, vel_tap(VK_RETURN));

    session.clear();
    yields.reset();
    EXPECT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false));
    EXPECT_EQ(session.records(), separate) << "the same events as a press and a release";
    EXPECT_EQ(yields.count(), 101u) << "but one settle after both";
}

TEST_F(KeyOperations, KeypadReturnIsTheExtendedKey) {
    EXPECT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, true));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{vel_keyRecord(VK_RETURN, 1), vel_keyRecord(VK_RETURN, 3)}));
}

TEST_F(KeyOperations, AFailedPressSendsNoReleaseButStillSettles) {
    session.backend().refuseRecord(1);
    EXPECT_FALSE(Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false));
    EXPECT_TRUE(session.records().empty());
    EXPECT_EQ(session.backend().offeredCount(), 1) << "no release offered after the refusal";
    EXPECT_EQ(yields.count(), 101u);
    EXPECT_EQ(session.reports().size(), 1u);
}

// The recording backend takes every record: a key code with neither a virtual key nor a
// character goes out as the Unicode records of its low 16 bits (the X11 backend refuses those).
TEST_F(KeyOperations, AKeyOfNoCharacterGoesOutAsItsUnicodeRecordsOnTheRecordingBackend) {
    EXPECT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_unknown, false));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_unicodeRecord(0xFFFF, false),
                                                     vel_unicodeRecord(0xFFFF, true)}));
}

TEST_F(KeyOperations, AFailedReleaseIsReportedAsFailure) {
    session.backend().refuseRecord(2);
    EXPECT_FALSE(Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_down(VK_RETURN)}));
    EXPECT_EQ(yields.count(), 101u);
}

TEST_F(KeyOperations, DeleteOfZeroOrLessDoesNothing) {
    for (int count : {0, -3}) {
        EXPECT_TRUE(Vel_Toolkit::keyDelete(count)) << count;
        EXPECT_TRUE(session.records().empty()) << count;
        EXPECT_EQ(yields.count(), 0u) << count;
    }
}

TEST_F(KeyOperations, DeleteOfThreeSettlesAfterEachKey) {
    EXPECT_TRUE(Vel_Toolkit::keyDelete(3));
    EXPECT_EQ(session.records(),
              vel_join({vel_tap(VK_DELETE), vel_tap(VK_DELETE), vel_tap(VK_DELETE)}));
    EXPECT_EQ(yields.count(), 303u);
}

TEST_F(KeyOperations, DeleteStopsSendingAfterARefusalButSettlesEveryRepetition) {
    // The refused record is the first repetition's release.
    session.backend().refuseRecord(2);
    EXPECT_FALSE(Vel_Toolkit::keyDelete(3));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_down(VK_DELETE)}));
    EXPECT_EQ(session.backend().offeredCount(), 2);
    EXPECT_EQ(yields.count(), 303u);
}

TEST_F(KeyOperations, TypeSettlesAfterEachCharacterAndNotAgain) {
    EXPECT_TRUE(Vel_Toolkit::keyType("aB", false));
    EXPECT_EQ(session.records(),
              vel_join({vel_tap('A'), vel_tap(VK_CAPITAL), vel_tap('B'), vel_tap(VK_CAPITAL)}));
    EXPECT_EQ(yields.count(), 202u);

    session.clear();
    yields.reset();
    EXPECT_TRUE(Vel_Toolkit::keyType("", false));
    EXPECT_EQ(yields.count(), 0u);
}

// Pending-event rounds: a yield outside a task is one round, so what is not a yield is the
// operation's own.
TEST_F(KeyOperations, PressAndReleaseProcessNoEventsOfTheirOwn) {
    Vel_EventRoundCounter rounds;
    EXPECT_TRUE(Vel_Toolkit::keyPress(Qt::Key_Return, false));
    EXPECT_TRUE(Vel_Toolkit::keyRelease(Qt::Key_Return, false));
    EXPECT_EQ(static_cast<unsigned long long>(rounds.count()), yields.count());

    Vel_EventRoundCounter pressAndRelease;
    yields.reset();
    EXPECT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false));
    EXPECT_EQ(static_cast<unsigned long long>(pressAndRelease.count()), yields.count() + 2)
        << "one round after the press and one after the release";
}

TEST_F(KeyOperations, TypeProcessesOneRoundAfterEachGroupOfEvents) {
    struct Case {
        const char* text;
        int ownRounds;
    };
    // "Ab": Caps Lock tap, A down, A up, Caps Lock tap; then B down, B up.
    for (const Case& c : {Case{"", 0}, Case{"Ab", 6}}) {
        SCOPED_TRACE(c.text);
        Vel_EventRoundCounter rounds;
        yields.reset();
        EXPECT_TRUE(Vel_Toolkit::keyType(c.text, false));
        EXPECT_EQ(static_cast<unsigned long long>(rounds.count()), yields.count() + c.ownRounds);
    }
}

// With the keyboard focus in another application nothing is sent, and the settles and
// pending-event rounds are those of a refused first record.
TEST_F(KeyOperations, NothingIsSentWhileAnotherApplicationHoldsTheFocus) {
    struct Case {
        const char* what;
        std::function<bool()> call;
    };
    const std::vector<Case> cases = {
        {"keyPress", [] { return Vel_Toolkit::keyPress(Qt::Key_Return, false); }},
        {"keyRelease", [] { return Vel_Toolkit::keyRelease(Qt::Key_Return, false); }},
        {"keyPressAndRelease",
         [] { return Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false); }},
        {"keyDelete", [] { return Vel_Toolkit::keyDelete(2); }},
        {"keyType", [] { return Vel_Toolkit::keyType("aB", false); }},
        {"keyAccel", [] { return Vel_Toolkit::keyAccel("Ctrl+s"); }},
        {"keyAccel", [] { return Vel_Toolkit::keyAccel("xY"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same call with its first record refused...
        session.clear();
        session.backend().refuseRecord(1);
        yields.reset();
        Vel_EventRoundCounter refusedRounds;
        EXPECT_FALSE(c.call());
        const int refusedRoundCount = refusedRounds.count();
        const unsigned long long refusedYields = yields.count();
        // ...and with the focus elsewhere.
        session.clear();
        session.backend().simulateFocusInForeignWindow(true);
        yields.reset();
        Vel_EventRoundCounter rounds;
        EXPECT_FALSE(c.call());
        session.backend().simulateFocusInForeignWindow(false);
        EXPECT_EQ(session.backend().offeredCount(), 0) << "a record was offered";
        EXPECT_EQ(yields.count(), refusedYields);
        EXPECT_EQ(rounds.count(), refusedRoundCount);
        const QString reason = Vel_Toolkit::lastFailureReason();
        EXPECT_TRUE(reason.startsWith(c.what)) << reason.toStdString();
        EXPECT_TRUE(reason.contains("no key sent: the keyboard focus is in window 0x"))
            << reason.toStdString();
    }
    // Nothing to send, nothing to refuse.
    session.backend().simulateFocusInForeignWindow(true);
    EXPECT_TRUE(Vel_Toolkit::keyType("", false));
    EXPECT_TRUE(Vel_Toolkit::keyDelete(0));
    session.backend().simulateFocusInForeignWindow(false);
}

// An open popup of ours holds the keyboard: the Escape that closes it goes out even though the
// window system's focus is elsewhere.
TEST_F(KeyOperations, AnOpenPopupOfOursCountsAsTheFocus) {
    QMenu menu;
    menu.addAction("Item");
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(vel_waitUntil([&] { return QApplication::activePopupWidget() == &menu; }));
    session.backend().simulateFocusInForeignWindow(true);
    EXPECT_TRUE(Vel_Toolkit::keyPress(Qt::Key_Escape, false));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_down(0x1B)}));
    menu.hide();
    QApplication::processEvents();
    session.clear();
    session.backend().simulateFocusInForeignWindow(true);
    EXPECT_FALSE(Vel_Toolkit::keyRelease(Qt::Key_Escape, false)) << "closed, it no longer counts";
    EXPECT_TRUE(session.records().empty());
    session.backend().simulateFocusInForeignWindow(false);
}

} // namespace
