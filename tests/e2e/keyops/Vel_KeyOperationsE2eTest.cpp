// The key functions in the sample application's automation task, against a real X server.
#include "Vel_SampleAppTest.h"

#include "Vel_Accelerators.h"
#include "Vel_FailureReason.h"
#include "Vel_InputBackend.h"
#include "Vel_InputRecords.h"
#include "Vel_KeyOperations.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_Scheduling.h"
#include "Vel_Settle.h"

#include "Mv_ConnectionEnvironment.h"
#include "Mv_ConnectionToModel.h"
#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

class KeyOperationsE2e : public Vel_SampleAppTest {
protected:
    void SetUp() override {
        Vel_SampleAppTest::SetUp();
        window->nameEdit()->setFocus();
        ASSERT_TRUE(vel_waitUntil([this] { return window->nameEdit()->hasFocus(); }));
    }
};

TEST_F(KeyOperationsE2e, CtrlSmallSTriggersTheCtrlSAction) {
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyAccel("Ctrl+s")); });
    vel_waitUntil([&] { return !window->events().isEmpty(); }, 2000);
    EXPECT_EQ(window->events(), QStringList{"triggered:Save"});
}

TEST_F(KeyOperationsE2e, CtrlCapitalSIsCapsLockNotShiftSoItAlsoTriggersCtrlS) {
    // Caps Lock taps bracket the S; Qt reports Ctrl+S (no Shift), so the Ctrl+Shift+S action
    // stays untouched.
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyAccel("Ctrl+S")); });
    vel_waitUntil([&] { return !window->events().isEmpty(); }, 2000);
    EXPECT_EQ(window->events(), QStringList{"triggered:Save"});
}

TEST_F(KeyOperationsE2e, ShiftCtrlSTriggersSaveAs) {
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyAccel("Shift+Ctrl+s")); });
    vel_waitUntil([&] { return !window->events().isEmpty(); }, 2000);
    EXPECT_EQ(window->events(), QStringList{"triggered:SaveAs"});
}

// Passes every record on to the real backend but refuses the key-down of one virtual key.
class RefusingKeyDown : public Vel_Platform::Vel_InputBackend {
public:
    explicit RefusingKeyDown(unsigned short virtualKey)
        : target_(Vel_Platform::inputBackend()), refused_(virtualKey) {}
    ~RefusingKeyDown() override = default;
    bool inject(const Vel_Platform::INPUT& record) override {
        const bool keyDown = record.type == Vel_Platform::VEL_INPUT_KEYBOARD &&
                             (record.ki.dwFlags & Vel_Platform::VEL_KEYEVENTF_KEYUP) == 0;
        if (keyDown && record.ki.wVk == refused_)
            return false;
        return target_->inject(record);
    }
    int systemMetric(int index) override { return target_->systemMetric(index); }
    Vel_Platform::NativeWindow
    topLevelWindowAt(int x, int y,
                     const std::vector<Vel_Platform::NativeWindow>& lookThrough) override {
        return target_->topLevelWindowAt(x, y, lookThrough);
    }
    Vel_Platform::NativeWindow keyboardFocusWindow() override {
        return target_->keyboardFocusWindow();
    }
    bool willChangeDisplay(const Vel_Platform::INPUT& record) override {
        return target_->willChangeDisplay(record);
    }
    std::shared_ptr<Vel_Platform::Vel_InputBackend> target() const { return target_; }

private:
    std::shared_ptr<Vel_Platform::Vel_InputBackend> target_;
    unsigned short refused_;
};

// The typing fails after Control and Shift went down: they come up again, so what is typed next
// is plain text, not Control+A selecting it all.
TEST_F(KeyOperationsE2e, AFailedAcceleratorReleasesItsModifiers) {
    auto refusing = std::make_shared<RefusingKeyDown>(static_cast<unsigned short>('S'));
    Vel_Platform::setInputBackend(refusing);
    bool accel = true;
    bool typed = true;
    inAutomationTask([&] {
        accel = Vel_Toolkit::keyAccel("Shift+Ctrl+s");
        typed = Vel_Toolkit::typeWithModifiers("s", Qt::ControlModifier, false);
    });
    Vel_Platform::setInputBackend(refusing->target());
    EXPECT_FALSE(accel);
    EXPECT_FALSE(typed);
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyType("ab", false)); });
    EXPECT_EQ(window->nameEdit()->text(), "ab");
    EXPECT_TRUE(window->events().isEmpty()) << window->events().join(", ").toStdString();
}

TEST_F(KeyOperationsE2e, TypedMixedTextLandsExactly) {
    const QString text = QString::fromUtf8("Mixed CASE text, digits 0123 & symbols {}[]|~ über €");
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyType(text, false)); });
    // A fixed number of yields is no promise on a loaded machine: wait, bounded, for the effect.
    vel_waitUntil([&] { return window->nameEdit()->text().size() >= text.size(); });
    EXPECT_EQ(window->nameEdit()->text().toStdString(), text.toStdString());
}

TEST_F(KeyOperationsE2e, DeleteRemovesCharactersAfterTheCursor) {
    window->nameEdit()->setText("abcdefg");
    window->nameEdit()->setCursorPosition(2);
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyDelete(3)); });
    vel_waitUntil([&] { return window->nameEdit()->text().size() <= 4; });
    EXPECT_EQ(window->nameEdit()->text(), "abfg");
}

TEST_F(KeyOperationsE2e, ReturnFiresTheDefaultButton) {
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false)); });
    vel_waitUntil([&] { return !window->events().isEmpty(); }, 2000);
    EXPECT_EQ(window->events(), QStringList{"clicked:OkButton"});
}

// What no key of an X keyboard types (a key code with neither a virtual key nor a character,
// a noncharacter, a control character without a key) is refused by the backend before anything
// goes out: the call fails with a reason, the edit gets nothing, the server no record.
TEST_F(KeyOperationsE2e, AKeyThatTypesNothingIsRefusedAndNothingIsSent) {
    struct Case {
        const char* what;
        std::function<bool()> call;
        // Records the backend takes and holds back without sending (a high surrogate's).
        std::uint64_t heldBack;
    };
    const QString nonPlaneEnd = QString::fromUcs4(U"\U0001FFFF");
    const std::vector<Case> cases = {
        {"Key_unknown", [] { return Vel_Toolkit::keyPressAndRelease(Qt::Key_unknown, false); }, 0},
        {"U+FDD0", [] { return Vel_Toolkit::keyType(QString(QChar(0xFDD0)), false); }, 0},
        {"U+0001", [] { return Vel_Toolkit::keyType(QString(QChar(0x0001)), false); }, 0},
        {"U+1FFFF", [&] { return Vel_Toolkit::keyType(nonPlaneEnd, false); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = Vel_Platform::injectedRecordCount();
        bool result = true;
        QString reason;
        inAutomationTask([&] {
            result = c.call();
            reason = Vel_Toolkit::lastFailureReason();
        });
        EXPECT_FALSE(result);
        EXPECT_TRUE(reason.contains("refused")) << reason.toStdString();
        EXPECT_EQ(Vel_Platform::injectedRecordCount(), before + c.heldBack);
        // Then a real key still arrives, and alone.
        inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyType("x", false)); });
        EXPECT_TRUE(vel_waitUntil([&] { return !window->nameEdit()->text().isEmpty(); }));
        EXPECT_EQ(window->nameEdit()->text().toStdString(), "x");
        window->nameEdit()->clear();
    }
}

TEST_F(KeyOperationsE2e, WithTheSlowdownOptionASettleTakes2000Yields) {
    Mv_ConnectionToModel<Mvt_SimpleValue<bool>> driver;
    driver.SetConnectionName("Vel_TestOptions.slowdownTests");
    driver.connect(Mv_ConnectionEnvironment::blankEnvironment());
    ASSERT_TRUE(driver.isConnectedToModel());
    driver.SendMessageToModel(Mvt_SimpleValue<bool>::MsgSet(true), true);
    quint64 yields = 0;
    inAutomationTask([&] {
        const quint64 before = TaskScheduler::instance()->yieldCallCount();
        EXPECT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_End, false));
        yields = TaskScheduler::instance()->yieldCallCount() - before;
    });
    driver.SendMessageToModel(Mvt_SimpleValue<bool>::MsgSet(false), true);
    EXPECT_EQ(yields, 2000u);
    EXPECT_FALSE(Vel_Toolkit::isSlowdownFlagOn());
}

} // namespace
