// Exact keys on every keyboard state of a real X server: layouts switched while the application
// runs, Caps Lock on before typing, a display left behind by a killed process, an application
// on another display than $DISPLAY; lock keys, characters outside the BMP, held keys, and an X
// server that dies under a typing application. The process runs on a private Xvfb of its own,
// so the keymap it changes is nobody else's.
#include "Vel_InputBackend.h"
#include "Vel_InputRecords.h"
#include "Vel_KeyboardDevice.h"
#include "Vel_MouseDevice.h"
#include "Vel_PrivateXServer.h"
#include "Vel_ToolkitTestSupport.h"
#include "Vel_WindowActivation.h"
#include "Vel_XServerState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QShortcut>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// Types through the input devices under changing keymaps and compares what a window received,
// using one executable for the tests and for their child processes. Without a mode in the
// environment, main starts a private server, points DISPLAY at it and runs the tests. With a mode,
// it types once, holds keys down or types without end, and reports through marker lines on
// standard output that the parent waits for or decodes. Tests of one process share its display, so
// locks and layout carry over from one to the next unless they are set again.
constexpr int kTypeTimeoutMs = 20000;
constexpr int kChildTimeoutMs = 60000;
// Longer than an X server's usual delay before a held key starts to repeat, so that repeats would
// show.
constexpr int kHeldKeyMs = 1500;
// The process must end this soon after its X server dies.
constexpr int kServerDeathEndMs = 1000;
// Far above the bound itself, so that an end that comes too late is still measured instead of
// being reported as a hang.
constexpr int kServerDeathWaitMs = 10000;
// The mode travels in the environment, which leaves the child's command line free for Qt options
// such as -display.
const char kChildModeVariable[] = "VEL_LAYOUTS_CHILD";

// Both sides of a comparison build their text here, the child that types and the parent that
// checks. It mixes characters that are on a key of some layouts only (ü and ß on the German one)
// with 中, which none of the tested layouts has.
QString layoutText() {
    return vel_printableAsciiMixedCase() + QString::fromUtf8(" über €uro 中文 ñ ß é");
}

Vel_KeyboardSnapshot snapshot(const QString& display) {
    return vel_keyboardSnapshot(display.toLocal8Bit().constData());
}

void lockModifiers(const QString& display, unsigned mask, unsigned values) {
    vel_lockModifiers(display.toLocal8Bit().constData(), mask, values);
}

bool namedIndicatorOn(const QString& display, const char* name) {
    return vel_namedIndicatorOn(display.toLocal8Bit().constData(), name);
}

// Blocks until the tool has ended and returns its exit code. QProcess::execute gives a negative
// number when the tool cannot start or crashes, so 0 alone means that the layout was applied.
int setxkbmap(const QString& display, const QString& layout, const QString& variant) {
    QStringList arguments{"-display", display, layout};
    if (!variant.isEmpty())
        arguments << "-variant" << variant;
    return QProcess::execute("setxkbmap", arguments);
}

// A window with a line edit that also counts a Ctrl+S shortcut and records the keys it gets.
class TypingWindow : public QWidget {
public:
    // The filter sits on the line edit only, so keys that go to the plain text edit are not
    // recorded. The shortcut belongs to the window and fires whichever of the two has the focus.
    TypingWindow() {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit;
        edit->setMaxLength(100000);
        layout->addWidget(edit);
        plain = new QPlainTextEdit;
        layout->addWidget(plain);
        auto* save = new QShortcut(QKeySequence("Ctrl+S"), this);
        QObject::connect(save, &QShortcut::activated, [this] { ++saves; });
        edit->installEventFilter(this);
        resize(700, 200);
    }

    // Waits for the window first and for the widget's focus second, because a widget has keyboard
    // focus only inside the active window. Keys sent before this returned true could go elsewhere.
    bool activate(QWidget* focus) {
        if (!vel_showAndActivate(this))
            return false;
        focus->setFocus();
        return vel_waitUntil([focus] { return focus->hasFocus(); });
    }

    // Only looks on: the base class returns false, so the event still reaches the edit. Automatic
    // repeats are key presses too and would be recorded as further entries.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keysPressed.push_back(static_cast<QKeyEvent*>(event)->key());
        return QWidget::eventFilter(watched, event);
    }

    QLineEdit* edit = nullptr;
    QPlainTextEdit* plain = nullptr;
    int saves = 0;
    std::vector<int> keysPressed;
};

// Returns what the device said, not whether the text arrived; callers compare the text themselves.
// The lengths are UTF-16 units on both sides, so a character outside the BMP counts as two in
// each.
bool typeInto(QLineEdit* edit, const QString& text) {
    const bool sent = Vel_KeyboardDevice::keyboard().type(text, false, {});
    vel_waitUntil([&] { return edit->text().size() >= text.size(); }, kTypeTimeoutMs);
    return sent;
}

bool tap(Qt::Key key) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    return keyboard.press(key, false, false) && keyboard.release(key, false, false);
}

// Control goes down before S and comes up after it, so that the S arrives with the modifier. True
// means that the device accepted all four steps, not that the shortcut fired.
bool controlS() {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    return keyboard.press(Qt::Key_Control, false, false) &&
           keyboard.press(Qt::Key_S, false, false) && keyboard.release(Qt::Key_S, false, false) &&
           keyboard.release(Qt::Key_Control, false, false);
}

// Takes the first line that starts with the marker and decodes the rest: "TYPED 61c3bc" gives
// "aü". Hex keeps any text on one plain ASCII line. Without such a line the returned message
// differs from any expected text, so the comparison fails and shows it.
QString hexToText(const QByteArray& output, const char* marker) {
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith(marker))
            return QString::fromUtf8(QByteArray::fromHex(line.mid(int(strlen(marker)))));
    }
    return "<no result from the child>";
}

// Runs this executable again in one of the child modes. Reading empties the process's buffers, so
// out and err collect everything read so far. A child still running when this goes out of scope is
// killed by the QProcess destructor.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray out;
    QByteArray err;

    // Changes a copy of the environment, so the parent's own DISPLAY stays as it is.
    void start(const QString& mode, const QString& display, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildModeVariable, mode);
        environment.insert("DISPLAY", display);
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(), arguments);
    }
    // Searches all the output collected so far, not just the newest piece, so a marker split over
    // two reads is still found. The short waits of 100 ms let the loop look at the clock even when
    // the child is silent.
    bool waitForLine(const char* marker, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (!out.contains(marker) && clock.elapsed() < timeoutMs) {
            process->waitForReadyRead(100);
            out += process->readAllStandardOutput();
            err += process->readAllStandardError();
            // A child that has ended and left nothing to read can no longer print the marker, so
            // waiting for the time limit would be pointless.
            if (process->state() != QProcess::Running && !process->bytesAvailable())
                break;
        }
        return out.contains(marker);
    }
    // Collects the output even when the time ran out, so that a failing check can show the child's
    // messages. It does not end the child.
    bool finish(int timeoutMs) {
        const bool done = process->waitForFinished(timeoutMs);
        out += process->readAllStandardOutput();
        err += process->readAllStandardError();
        return done;
    }
};

// Read afresh at each call, because main sets the variable only after static objects have been
// initialised.
QString displayName() {
    return qEnvironmentVariable("DISPLAY");
}

// ---- the table of keyboard states ----

enum class Where { InProcess, AfterKilledHolder, OtherDisplay };

// One row of the table. The name becomes part of the test's name, where GoogleTest takes only
// letters, digits and underscores.
struct LayoutCase {
    const char* name;
    const char* layout;
    const char* variant;
    bool capsLockBefore;
    Where where;
};

// In table order the in-process rows switch the keymap under one running application and one
// device; us_reapplied returns to the plain layout after three others and dvorak.
const LayoutCase kLayoutCases[] = {
    {"us", "us", "", false, Where::InProcess},
    {"de", "de", "", false, Where::InProcess},
    {"fr", "fr", "", false, Where::InProcess},
    {"ru", "ru", "", false, Where::InProcess},
    {"us_dvorak", "us", "dvorak", false, Where::InProcess},
    {"us_reapplied", "us", "", false, Where::InProcess},
    {"caps_lock_on_us", "us", "", true, Where::InProcess},
    {"caps_lock_on_de", "de", "", true, Where::InProcess},
    {"after_killed_holder", "us", "", false, Where::AfterKilledHolder},
    {"display_option", "de", "", false, Where::OtherDisplay},
};

class Layouts : public testing::TestWithParam<LayoutCase> {
protected:
    // One window serves the whole suite, so it lives through the layout switches. Tests therefore
    // clear its edit and compare its shortcut count with an earlier value.
    static void SetUpTestSuite() { window = new TypingWindow; }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
        setxkbmap(displayName(), "us", "");
    }

    // Asks the server itself, so keys still held there are found even if the window never saw
    // them. The locks are compared with a value from before the typing, since Caps Lock may
    // rightly be on.
    void checkNothingLeft(const QString& display, unsigned lockedBefore) {
        const Vel_KeyboardSnapshot after = snapshot(display);
        EXPECT_EQ(after.keysDown, 0) << "keys left down on " << display.toStdString();
        EXPECT_EQ(after.buttons, 0u) << "buttons left down";
        EXPECT_EQ(after.lockedMods, lockedBefore) << "locks changed";
    }

    void typeInProcess(const LayoutCase& c) {
        ASSERT_EQ(setxkbmap(displayName(), c.layout, c.variant), 0) << "setxkbmap failed";
        const unsigned lockCaps = c.capsLockBefore ? kVelLockMask : 0;
        // Also sent when the case wants Caps Lock off, which clears a lock left on. The mask
        // limits the change to that one lock.
        lockModifiers(displayName(), kVelLockMask, lockCaps);
        // Taken after the lock was set: in caps_lock_on_us it contains Caps Lock, so typing must
        // leave the lock on to pass the check at the end.
        const unsigned lockedBefore = snapshot(displayName()).lockedMods;
        window->edit->clear();
        ASSERT_TRUE(window->activate(window->edit));
        const QString text = layoutText();
        EXPECT_TRUE(typeInto(window->edit, text));
        EXPECT_EQ(window->edit->text().toStdString(), text.toStdString());
        // Accelerators keep working on every layout.
        const int saves = window->saves;
        EXPECT_TRUE(controlS());
        EXPECT_TRUE(vel_waitUntil([&] { return window->saves == saves + 1; }))
            << "Ctrl+S did not fire";
        checkNothingLeft(displayName(), lockedBefore);
        // The cases that use child processes do not set the lock themselves, so it must be off
        // again before they run.
        lockModifiers(displayName(), kVelLockMask, 0);
    }

    static TypingWindow* window;
};

TypingWindow* Layouts::window = nullptr;

// Chooses by where the typing happens. In the killed-holder case one child dies with keys down and
// a second one has to type correctly on what it left; in the other-display case the child types on
// a second server while this window listens on the first.
TEST_P(Layouts, TextArrivesExactly) {
    const LayoutCase& c = GetParam();
    if (c.where == Where::InProcess) {
        typeInProcess(c);
        return;
    }
    if (c.where == Where::AfterKilledHolder) {
        ASSERT_EQ(setxkbmap(displayName(), c.layout, c.variant), 0);
        const unsigned lockedBefore = snapshot(displayName()).lockedMods;
        Child holder;
        holder.start("hold", displayName());
        ASSERT_TRUE(holder.waitForLine("HOLDING", kChildTimeoutMs)) << holder.err.toStdString();
        EXPECT_GT(snapshot(displayName()).keysDown, 0) << "the holder holds no keys";
        // Kept now because QProcess reports 0 as the id once the process has ended, and the
        // holder's records are looked up again after that.
        const long long holderPid = holder.process->processId();
        const QByteArray display = displayName().toLocal8Bit();
        EXPECT_EQ(vel_changeRecordsOf(display.constData(), holderPid), 1);
        ::kill(static_cast<pid_t>(holderPid), SIGKILL);
        // SIGKILL cannot be caught, so the holder undoes nothing; its held keys and its change
        // record stay for the next process that types.
        ASSERT_TRUE(holder.finish(kChildTimeoutMs));
        Child typist;
        typist.start("type", displayName());
        ASSERT_TRUE(typist.finish(kChildTimeoutMs));
        EXPECT_EQ(hexToText(typist.out, "TYPED ").toStdString(), layoutText().toStdString())
            << typist.err.toStdString();
        EXPECT_EQ(vel_changeRecordsOf(display.constData(), holderPid), 0)
            << "the killed process's changes were not undone";
        EXPECT_EQ(vel_changeRecordsOf(display.constData(), typist.process->processId()), 0)
            << "a normal exit left its record";
        // Control, F5 and the left button were down when the holder died, so this also shows that
        // they were released.
        checkNothingLeft(displayName(), lockedBefore);
        return;
    }
    // An application started with -display on a second server while $DISPLAY names ours.
    Vel_PrivateXServer other;
    ASSERT_TRUE(other.start());
    ASSERT_EQ(setxkbmap(other.name(), c.layout, c.variant), 0);
    window->edit->clear();
    // The window takes the focus on the first display, so that keys sent there by mistake would
    // land in its edit.
    ASSERT_TRUE(window->activate(window->edit));
    Child typist;
    // DISPLAY and -display disagree here, and Qt connects to the one from the command line. The
    // device has to follow the application, not the variable.
    typist.start("type", displayName(), {"-display", other.name()});
    ASSERT_TRUE(typist.finish(kChildTimeoutMs));
    EXPECT_EQ(hexToText(typist.out, "TYPED ").toStdString(), layoutText().toStdString())
        << typist.err.toStdString();
    // Lets keys that went astray reach the edit before it is checked for being empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->edit->text().toStdString(), "") << "keys went to $DISPLAY";
    checkNothingLeft(other.name(), 0);
    checkNothingLeft(displayName(), 0);
}

INSTANTIATE_TEST_SUITE_P(KeyboardStates, Layouts, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- single behaviours ----

class Keys : public testing::Test {
protected:
    // Starts each test from the same state: layout us, Caps Lock and the Mod2 lock off, and a new
    // window whose counters are empty. The locks live in the server and would otherwise pass from
    // test to test.
    void SetUp() override {
        ASSERT_EQ(setxkbmap(displayName(), "us", ""), 0);
        lockModifiers(displayName(), kVelLockMask | kVelMod2Mask, 0);
        window = std::make_unique<TypingWindow>();
        ASSERT_TRUE(window->activate(window->edit));
    }
    std::unique_ptr<TypingWindow> window;
};

TEST_F(Keys, NumLockTogglesItsIndicatorAndScrollLockArrives) {
    const bool numLockBefore = namedIndicatorOn(displayName(), "Num Lock");
    ASSERT_TRUE(tap(Qt::Key_NumLock));
    // The indicator is read from the server, so the test first waits until the window has handled
    // the key, exactly once.
    EXPECT_TRUE(vel_waitUntil([&] {
        return std::count(window->keysPressed.begin(), window->keysPressed.end(),
                          Qt::Key_NumLock) == 1;
    }));
    EXPECT_NE(namedIndicatorOn(displayName(), "Num Lock"), numLockBefore);
    ASSERT_TRUE(tap(Qt::Key_NumLock));
    // A second tap undoes the first, so Num Lock ends as the test found it.
    EXPECT_EQ(namedIndicatorOn(displayName(), "Num Lock"), numLockBefore);
    ASSERT_TRUE(tap(Qt::Key_ScrollLock));
    EXPECT_TRUE(vel_waitUntil([&] {
        return std::count(window->keysPressed.begin(), window->keysPressed.end(),
                          Qt::Key_ScrollLock) == 1;
    }));
    EXPECT_EQ(snapshot(displayName()).keysDown, 0);
}

// Caps Lock goes from off to on with the first press, and the repeated press must not turn it off
// again. The full tap afterwards is a new press and switches it off.
TEST_F(Keys, CapsLockPressedTwiceAndReleasedOnceTogglesOnce) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    ASSERT_TRUE(keyboard.press(Qt::Key_CapsLock, false, false));
    ASSERT_TRUE(keyboard.press(Qt::Key_CapsLock, false, false));
    ASSERT_TRUE(keyboard.release(Qt::Key_CapsLock, false, false));
    EXPECT_EQ(snapshot(displayName()).lockedMods & kVelLockMask, kVelLockMask);
    ASSERT_TRUE(tap(Qt::Key_CapsLock));
    EXPECT_EQ(snapshot(displayName()).lockedMods & kVelLockMask, 0u);
}

// Before a key-down that will bind a spare keycode, the backend says so (the device then lets
// the application handle every earlier key first). Asking sends nothing and binds nothing;
// once the character has its key, and for keys of the layout and key-ups, nothing is said.
TEST_F(Keys, AKeyDownThatWillBindASpareKeyIsToldBeforehand) {
    ASSERT_EQ(setxkbmap(displayName(), "ru", ""), 0);
    const std::uint64_t injectedBefore = Vel_Platform::injectedRecordCount();
    // U+00FE: on no key of the Russian layout, nor bound by an earlier test.
    const Vel_Platform::INPUT thorn = Vel_Platform::unicodeRecord(0x00FE, false);
    EXPECT_TRUE(Vel_Platform::inputWillChangeDisplay(thorn));
    EXPECT_TRUE(Vel_Platform::inputWillChangeDisplay(thorn)) << "asking bound a key";
    EXPECT_FALSE(Vel_Platform::inputWillChangeDisplay(Vel_Platform::unicodeRecord(0x00FE, true)))
        << "a key-up binds nothing";
    // The digits are on the Russian layout's own keys.
    EXPECT_FALSE(Vel_Platform::inputWillChangeDisplay(Vel_Platform::keyboardRecord(0x31, 0)));
    EXPECT_EQ(Vel_Platform::injectedRecordCount(), injectedBefore) << "asking sent a record";
    EXPECT_TRUE(window->keysPressed.empty());
    const QString text = QString::fromUtf8("þ1þ");
    // The first þ needs a spare keycode, the 1 uses a key of the layout, and the second þ must
    // find the first one's binding unharmed.
    EXPECT_TRUE(typeInto(window->edit, text));
    EXPECT_EQ(window->edit->text().toStdString(), text.toStdString());
    EXPECT_FALSE(Vel_Platform::inputWillChangeDisplay(thorn)) << "þ has its key now";
}

// 😀 and 𝄞 take two UTF-16 units each, so the five characters are seven units. A pair whose halves
// came apart would make the text differ.
TEST_F(Keys, CharactersOutsideTheBmpArriveWhole) {
    const QString text = QString::fromUtf8("a😀b𝄞c");
    EXPECT_TRUE(typeInto(window->edit, text));
    EXPECT_EQ(window->edit->text().toStdString(), text.toStdString());
}

// 0xD83D and 0xDE00 are the two halves of 😀, sent here apart from each other; neither is a
// character on its own.
TEST_F(Keys, ALoneSurrogateIsRefusedOrDroppedNeverTyped) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    // A low surrogate with no high one before it.
    EXPECT_FALSE(keyboard.press(static_cast<Qt::Key>(0xDE00), false, false));
    // A high surrogate that no low one follows: dropped when the next key comes.
    EXPECT_TRUE(keyboard.press(static_cast<Qt::Key>(0xD83D), false, false));
    // True means that the half was taken and held back, not that it was typed. The x that follows
    // makes it drop out.
    EXPECT_TRUE(keyboard.release(static_cast<Qt::Key>(0xD83D), false, false));
    EXPECT_TRUE(typeInto(window->edit, "x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->edit->text().toStdString(), "x");
}

TEST_F(Keys, AKeyHeldOneAndAHalfSecondsGivesOneCharacter) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    ASSERT_TRUE(keyboard.press(Qt::Key_A, false, false));
    QElapsedTimer clock;
    clock.start();
    // Events are handled during the whole hold, so a repeat would reach the edit while the key is
    // down.
    while (clock.elapsed() < kHeldKeyMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(keyboard.release(Qt::Key_A, false, false));
    // Waits for a second character that should not come, so running out of time is the good
    // outcome; the comparison below decides.
    vel_waitUntil([&] { return window->edit->text().size() > 1; }, 300);
    EXPECT_EQ(window->edit->text().toStdString(), "a");
}

TEST_F(Keys, ControlCharactersArriveAsTheirKeys) {
    // The plain text edit is used because a line edit keeps no line breaks. LF and CR each give
    // one line break, the tab stays a tab, and the backspace removes the x, so "dx", backspace,
    // "e" ends as "de".
    ASSERT_TRUE(window->activate(window->plain));
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    // Unicode records of CR, LF, tab and backspace, as an edit control receives them.
    EXPECT_TRUE(keyboard.type(QString::fromUtf8("a\tb\nc\rdx\be"), false, {}));
    EXPECT_TRUE(vel_waitUntil([&] { return window->plain->toPlainText() == "a\tb\nc\nde"; }))
        << window->plain->toPlainText().toStdString();
}

// Whether an X client (xset) with the cookie file `xauthority` is let in to `display`.
bool xClientGetsIn(const QString& display, const QString& xauthority) {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XAUTHORITY", xauthority);
    client.setProcessEnvironment(environment);
    client.start("xset", {"-display", display, "q"});
    // The exit code means something only after a normal exit, so a client that hangs or crashes
    // counts as not let in.
    return client.waitForFinished(kChildTimeoutMs) && client.exitStatus() == QProcess::NormalExit &&
           client.exitCode() == 0;
}

// A private server takes only the holder of its cookie, kept in a file of this user alone.
TEST(PrivateXServer, TakesOnlyTheHolderOfItsCookie) {
    Vel_PrivateXServer server;
    ASSERT_TRUE(server.start());
    // The word struct is needed because a function of the same name hides the type.
    struct stat file {};
    ASSERT_EQ(stat(QFile::encodeName(Vel_PrivateXServer::xauthority()).constData(), &file), 0);
    // The mode also holds the kind of file; the mask keeps the permission bits, so 0100600 becomes
    // 0600.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_TRUE(xClientGetsIn(server.name(), Vel_PrivateXServer::xauthority()));
    // /dev/null reads as an empty cookie file, so this client has nothing to show to the server.
    EXPECT_FALSE(xClientGetsIn(server.name(), "/dev/null"));
    // The first server of the process too, and each with a cookie of its own.
    EXPECT_TRUE(xClientGetsIn(displayName(), Vel_PrivateXServer::xauthority()));
    EXPECT_FALSE(xClientGetsIn(displayName(), "/dev/null"));
}

// Killing the X server under a typing application ends it within a second.
TEST(ServerDeath, ATypingApplicationEndsWithinASecond) {
    Vel_PrivateXServer server;
    ASSERT_TRUE(server.start());
    Child typist;
    typist.start("typeforever", server.name());
    ASSERT_TRUE(typist.waitForLine("TYPING", kChildTimeoutMs)) << typist.err.toStdString();
    // Let it type for a while, mid-key when the server goes.
    QThread::msleep(200);
    QElapsedTimer clock;
    server.kill();
    // Started once kill() has returned, so the time spent killing the server does not count
    // against the application.
    clock.start();
    ASSERT_TRUE(typist.finish(kServerDeathWaitMs)) << "the application hangs";
    const qint64 elapsed = clock.elapsed();
    EXPECT_LT(elapsed, kServerDeathEndMs);
    EXPECT_NE(typist.process->exitCode(), 0);
    // A clear message: ours, or the GUI library's when its own connection noticed first.
    EXPECT_TRUE(typist.err.contains("X server") || typist.err.contains("X11 connection broke"))
        << typist.err.toStdString();
    printf("the application ended %lld ms after its X server\n", static_cast<long long>(elapsed));
}

// ---- the child processes ----

int childTypes() {
    TypingWindow window;
    if (!window.activate(window.edit))
        return 3;
    const QString text = layoutText();
    const bool sent = typeInto(window.edit, text);
    printf("TYPED %s\n", window.edit->text().toUtf8().toHex().constData());
    return sent ? 0 : 4;
}

// Leaves a display in disorder on purpose: it binds keycodes, holds two keys and a button, and
// never returns once it has reported. Its parent has to kill it.
int childHolds() {
    TypingWindow window;
    if (!window.activate(window.edit))
        return 3;
    // Spare keycodes bound, then Control, F5 and the left button held.
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    if (!keyboard.type(QString::fromUtf8("àé中€"), false, {}))
        return 4;
    QCoreApplication::processEvents();
    if (!keyboard.press(Qt::Key_Control, false, false) ||
        !keyboard.press(Qt::Key_F5, false, false) ||
        !Vel_MouseDevice::mouse().press(Vel_MouseDevice::LeftButton))
        return 5;
    printf("HOLDING\n");
    // Standard output is a pipe here and is buffered in blocks. Without the flush the marker would
    // stay in this process, which never exits by itself, and the parent would wait in vain.
    fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

// The loop has no way out, so only an outside event such as the loss of the X server ends the
// process.
int childTypesForever() {
    TypingWindow window;
    if (!window.activate(window.edit))
        return 3;
    printf("TYPING\n");
    fflush(stdout);
    for (;;) {
        Vel_KeyboardDevice::keyboard().type(layoutText(), false, {});
        window.edit->clear();
    }
}

} // namespace

// The child branch comes before GoogleTest and before the private server, so a child uses the
// display its parent named and starts no server of its own. An unknown mode ends with 2.
int main(int argc, char** argv) {
    const QByteArray childMode = qgetenv(kChildModeVariable);
    if (!childMode.isEmpty()) {
        QApplication app(argc, argv);
        if (childMode == "type")
            return childTypes();
        if (childMode == "hold")
            return childHolds();
        if (childMode == "typeforever")
            return childTypesForever();
        return 2;
    }
    testing::InitGoogleTest(&argc, argv);
    // Declared before the application and so destroyed after it: the application closes its
    // connection while the server still runs.
    Vel_PrivateXServer server;
    if (!server.start()) {
        fprintf(stderr, "could not start a private Xvfb\n");
        return 1;
    }
    // Must come before the QApplication, which connects to the display when it is constructed.
    // Children and setxkbmap calls get the name from here too.
    qputenv("DISPLAY", server.name().toLocal8Bit());
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // The display is put back while its server still runs.
    Vel_Platform::setInputBackend(nullptr);
    return result;
}
