// The keyboard device against a real X server: what a focused line edit receives.
#include "Vel_KeyboardDevice.h"
#include "Vel_ToolkitTestSupport.h"
#include "Vel_WindowActivation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// Sends keys through the process-wide keyboard device to a window with one line edit and compares
// the edit's text with what was sent. The window must be active and the edit focused before a test
// types, because X hands keys to whatever holds the focus. The keys come back as X events after
// the device has sent them, so the tests run the event loop until the expected effect shows or a
// time limit passes. The window is new for each test, while the device is shared by them all.
class KeyboardTyping : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setWindowTitle("keyboard typing");
        auto* layout = new QVBoxLayout(window.get());
        edit = new QLineEdit;
        edit->setMaxLength(100000);
        layout->addWidget(edit);
        window->resize(800, 80);
        ASSERT_TRUE(vel_showAndActivate(window.get()));
        edit->setFocus();
        ASSERT_TRUE(vel_waitUntil([this] { return edit->hasFocus(); }));
    }

    // Types through the device, letting the application handle each character as it goes.
    bool typeAndWait(const QString& text) {
        bool sent = Vel_KeyboardDevice::keyboard().type(text, false,
                                                        [] { QCoreApplication::processEvents(); });
        // The result of the wait is dropped on purpose of the callers' checks: after 10 seconds
        // without enough characters they compare the text and show what did arrive.
        vel_waitUntil([&] { return edit->text().size() >= text.size(); }, 10000);
        return sent;
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* edit = nullptr;
};

TEST_F(KeyboardTyping, PrintableAsciiAndUnicodeArriveExactly) {
    const QString text = vel_printableAsciiMixedCase() + QString::fromUtf8("über €uro 中文");
    EXPECT_TRUE(typeAndWait(text));
    EXPECT_EQ(edit->text().toStdString(), text.toStdString());
}

TEST_F(KeyboardTyping, RepeatedUnicodeCharactersAreNotLost) {
    // More distinct characters than there are spare keycodes: they must be reused safely.
    const QString text =
        QString::fromUtf8("àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿ ĀāĂăĄąĆćĈĉ €£¥ 中文字 àé€中");
    // The closing àé€中 repeats characters from earlier in the text, whose keycodes may have been
    // given to others since then.
    EXPECT_TRUE(typeAndWait(text));
    EXPECT_EQ(edit->text().toStdString(), text.toStdString());
}

TEST_F(KeyboardTyping, ReturnPressAndReleaseActivatesTheLineEdit) {
    int returnPressed = 0;
    QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++returnPressed; });
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    ASSERT_TRUE(keyboard.press(Qt::Key_Return, false, false));
    ASSERT_TRUE(keyboard.release(Qt::Key_Return, false, false));
    EXPECT_TRUE(vel_waitUntil([&] { return returnPressed == 1; }));
    // The keypad's Enter (extended Return) activates it too.
    ASSERT_TRUE(keyboard.press(Qt::Key_Return, true, false));
    ASSERT_TRUE(keyboard.release(Qt::Key_Return, true, false));
    // The count runs on from the first Return, so 2 means exactly one more activation.
    EXPECT_TRUE(vel_waitUntil([&] { return returnPressed == 2; }));
}

TEST_F(KeyboardTyping, KeypadDigitsArriveWhateverTheNumLockState) {
    EXPECT_TRUE(Vel_KeyboardDevice::keyboard().type("0123456789", true, {}));
    EXPECT_TRUE(vel_waitUntil([&] { return edit->text() == "0123456789"; }))
        << edit->text().toStdString();
}

TEST_F(KeyboardTyping, APressOfAHeldKeyArrivesAsARepeat) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    ASSERT_TRUE(keyboard.press(Qt::Key_A, false, false));
    // No release comes between the two presses, so this one counts as a repeat and gives the
    // second "a"; the single release below ends both.
    ASSERT_TRUE(keyboard.press(Qt::Key_A, false, false));
    ASSERT_TRUE(keyboard.release(Qt::Key_A, false, false));
    EXPECT_TRUE(vel_waitUntil([&] { return edit->text() == "aa"; })) << edit->text().toStdString();
}

TEST_F(KeyboardTyping, ThousandCharactersEndToEnd) {
    QString text;
    const QString pattern = vel_printableAsciiMixedCase() + QString::fromUtf8("ü€");
    // Overshoots by up to one pattern and is then cut to exactly 1000. The characters of the
    // pattern take one UTF-16 unit each, so the cut cannot split one.
    while (text.size() < 1000)
        text += pattern;
    text.truncate(1000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(typeAndWait(text));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(edit->text().toStdString(), text.toStdString());
    // A figure for the record, not a bound: timings on shared machines are noise.
    printf("typed 1000 characters end to end in %lld ms\n", static_cast<long long>(elapsed));
}

} // namespace
