// Soak runs against a real X server: long typing, many clicks, many menu selections, each
// counted exactly on the application's side, and nothing left down on the server afterwards.
#include "Vel_XServerState.h"

#include "Vel_WindowActivation.h"

#include <Vel_X11Backend.h>

#include "Vel_FailureReason.h"
#include "Vel_KeyOperations.h"
#include "Vel_Menus.h"
#include "Vel_PointerOperations.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Held buttons (Button1Mask..Button5Mask) and modifiers (Shift, Lock, Control, Mod1).
constexpr unsigned kHeldMask = 0x1f00 | 0x000f;

constexpr int kTypedCharacters = 20000;
constexpr int kLineLength = 200;
constexpr int kClicks = 1000;
constexpr int kMenuSelections = 200;
// The long runs are cut into parts of whole lines and whole selections, each run and checked
// exactly in a process and on a display of its own, so that the parts run side by side.
constexpr int kTypingParts = 4;
constexpr int kMenuParts = 4;
static_assert(kTypedCharacters % (kLineLength * kTypingParts) == 0, "typing parts of whole lines");
static_assert(kMenuSelections % kMenuParts == 0, "menu parts of equal size");

// Characters that are not on the US keymap, so they go out as Unicode records and need scratch
// keycodes (far more of them than the server has spare): accented and non-Latin letters in
// both cases, a letter without case, symbols.
const QString kOffKeymap = QString::fromUtf8("àáâãäåæçèéêëìíîïñòóôõöøùúûüýÿ"
                                             "ÀÉÖÜ"
                                             "ĀāĂăĄąĆćĈĉ"
                                             "αβγδεζηθ"
                                             "жзийкл"
                                             "€£¥©®°±§¶"
                                             "中文字");

QString alphabet() {
    QString characters;
    for (char c = 0x20; c <= 0x7E; ++c)
        characters += QChar(c);
    return characters + kOffKeymap;
}

// The whole alphabet first, then a fixed pseudo-random sequence over it, cut into lines.
QStringList soakLines() {
    const QString characters = alphabet();
    QString text = characters;
    quint32 state = 20240601u;
    while (text.size() < kTypedCharacters) {
        state = state * 1664525u + 1013904223u;
        text += characters.at(static_cast<int>((state >> 8) % characters.size()));
    }
    QStringList lines;
    for (int at = 0; at < text.size(); at += kLineLength)
        lines << text.mid(at, kLineLength);
    return lines;
}

int firstDifference(const QString& a, const QString& b) {
    const int common = qMin(a.size(), b.size());
    for (int i = 0; i < common; ++i) {
        if (a.at(i) != b.at(i))
            return i;
    }
    return a.size() == b.size() ? -1 : common;
}

class Soak : public testing::Test {
protected:
    void runInAutomationTask(const std::function<void()>& body, int timeoutMs) {
        const int result = host.runAutomation(
            [&] {
                body();
                return 0;
            },
            timeoutMs);
        ASSERT_EQ(result, 0) << "the automation task did not finish in time";
    }

    void expectNothingHeldOnTheServer() {
        const Vel_XServerState state = vel_readXServerState();
        ASSERT_TRUE(state.read) << "no display connection of our own";
        EXPECT_EQ(state.keysDown, 0) << state.describe();
        EXPECT_EQ(state.pointerMask & kHeldMask, 0u) << state.describe();
    }

    Vel_SampleHost host;
};

// Part p of the twenty thousand characters: its lines, typed with a Return between them.
class SoakTyping : public Soak, public testing::WithParamInterface<int> {};

TEST_P(SoakTyping, TheCharactersOfThePartArriveExactly) {
    const QStringList allLines = soakLines();
    ASSERT_EQ(allLines.join(QString()).size(), kTypedCharacters);
    ASSERT_GE(QSet<QChar>(kOffKeymap.begin(), kOffKeymap.end()).size(), 50);
    const int linesPerPart = static_cast<int>(allLines.size()) / kTypingParts;
    const QStringList lines = allLines.mid(GetParam() * linesPerPart, linesPerPart);
    const QString expected = lines.join('\n');

    // Each part needs more scratch keycodes than the server has spare, so they are reused.
    QSet<QChar> offKeymapUsed;
    for (QChar c : expected) {
        if (kOffKeymap.contains(c))
            offKeymapUsed.insert(c);
    }
    ASSERT_GT(offKeymapUsed.size(), vel_countEmptyKeycodes());

    QWidget window;
    window.setObjectName("SoakTyping");
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QPlainTextEdit;
    edit->setObjectName("SoakText");
    // One block per line keeps the layout work per keystroke small; undo would only cost memory.
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setUndoRedoEnabled(false);
    layout->addWidget(edit);
    window.resize(900, 300);
    ASSERT_TRUE(vel_showAndActivate(&window));
    edit->setFocus();
    ASSERT_TRUE(vel_waitUntil([edit] { return edit->hasFocus(); }));

    int failedLines = 0;
    runInAutomationTask(
        [&] {
            for (int i = 0; i < lines.size(); ++i) {
                if (!Vel_Toolkit::keyType(lines.at(i), false))
                    ++failedLines;
                if (i + 1 < lines.size() && !Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false))
                    ++failedLines;
            }
        },
        900000);
    EXPECT_EQ(failedLines, 0);
    vel_waitUntil([&] { return edit->toPlainText().size() >= expected.size(); }, 5000);

    const QString typed = edit->toPlainText();
    const int at = firstDifference(typed, expected);
    EXPECT_EQ(at, -1) << "first difference at " << at << " of " << expected.size()
                      << ": expected U+" << std::hex
                      << (at >= 0 && at < expected.size() ? expected.at(at).unicode() : 0)
                      << ", got U+" << (at >= 0 && at < typed.size() ? typed.at(at).unicode() : 0);
    EXPECT_EQ(typed.size(), expected.size()) << "nothing lost, nothing doubled";
    std::printf("soak: part %d of %d: %d characters typed and compared (%d lines)\n",
                GetParam() + 1, kTypingParts, static_cast<int>(lines.join(QString()).size()),
                static_cast<int>(lines.size()));
    expectNothingHeldOnTheServer();
}

INSTANTIATE_TEST_SUITE_P(Parts, SoakTyping, testing::Range(0, kTypingParts));

TEST_F(Soak, AThousandClicksGiveAThousandClickedSignals) {
    QWidget window;
    window.setObjectName("SoakClicks");
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("&Click me");
    button->setObjectName("ClickButton");
    layout->addWidget(button);
    window.resize(300, 120);
    ASSERT_TRUE(vel_showAndActivate(&window));

    int pressed = 0, released = 0, clicked = 0;
    QObject::connect(button, &QPushButton::pressed, [&] { ++pressed; });
    QObject::connect(button, &QPushButton::released, [&] { ++released; });
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });

    int failedClicks = 0;
    runInAutomationTask(
        [&] {
            for (int i = 0; i < kClicks; ++i) {
                // Alternate the two name forms: object name and quoted button text.
                const char* name = i % 2 ? "SoakClicks.ClickButton" : "SoakClicks.'Click me'";
                if (!Vel_Toolkit::mouseLeftClick(name))
                    ++failedClicks;
            }
        },
        600000);
    vel_waitUntil([&] { return clicked >= kClicks; }, 2000);
    EXPECT_EQ(failedClicks, 0);
    EXPECT_EQ(clicked, kClicks);
    EXPECT_EQ(pressed, kClicks);
    EXPECT_EQ(released, kClicks);
    std::printf("soak: %d clicks, %d clicked signals counted\n", kClicks, clicked);
    expectNothingHeldOnTheServer();
}

// Menu-bar walks, sub-menu walks, context menus and direct triggers, in turn: each selection
// must trigger its action exactly once, and nothing else.
// Part p of the two hundred: the p-th of kMenuParts slices of the same round of selections.
class SoakMenus : public Soak, public testing::WithParamInterface<int> {};

TEST_P(SoakMenus, EachSelectionOfThePartTriggersItsActionOnce) {
    constexpr int kPerPart = kMenuSelections / kMenuParts;
    const int first = GetParam() * kPerPart;
    Vel_SampleMainWindow window;
    window.move(0, 0);
    ASSERT_TRUE(vel_showAndActivate(&window));
    struct Selection {
        const char* action;
        std::function<bool()> select;
    };
    const std::vector<Selection> selections = {
        {"Save", [] { return Vel_Toolkit::menuBarSelect("MainWindow.MenuBar", "File.Save"); }},
        {"Copy",
         [] {
             return Vel_Toolkit::contextMenuSelect("MainWindow.ContextArea", "ContextMenu.Copy");
         }},
        {"PNG",
         [] { return Vel_Toolkit::menuBarSelect("MainWindow.MenuBar", "File.Export.Image.PNG"); }},
        {"Uppercase", [] { return Vel_Toolkit::subMenuBarSelect("Edit.Uppercase") == 0; }},
    };
    QStringList failures;
    QStringList expected;
    runInAutomationTask(
        [&] {
            for (int i = first; i < first + kPerPart; ++i) {
                const Selection& selection = selections[static_cast<size_t>(i) % selections.size()];
                expected << QString("triggered:") + selection.action;
                if (!selection.select())
                    failures << QString("%1 %2: %3")
                                    .arg(i)
                                    .arg(selection.action, Vel_Toolkit::lastFailureReason());
            }
            Vel_Toolkit::Detail::closePopups();
        },
        1200000);
    EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
    QStringList triggered;
    const auto readTriggered = [&] {
        triggered.clear();
        for (const QString& event : window.events()) {
            if (event.startsWith("triggered:"))
                triggered << event;
        }
        return triggered.size() >= kPerPart;
    };
    // The last release may still be on its way on a busy machine.
    vel_waitUntil(readTriggered);
    EXPECT_EQ(triggered.size(), kPerPart) << "nothing lost, nothing doubled";
    EXPECT_EQ(triggered, expected);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    std::printf("soak: part %d of %d: %d menu selections, %d actions triggered\n", GetParam() + 1,
                kMenuParts, kPerPart, static_cast<int>(triggered.size()));
    expectNothingHeldOnTheServer();
}

INSTANTIATE_TEST_SUITE_P(Parts, SoakMenus, testing::Range(0, kMenuParts));

// Run in a process of its own by the test below: types characters that need spare keycodes,
// more of them than there are spare keycodes, and exits normally.
TEST_F(Soak, ChildProcessTypesOffKeymapCharacters) {
    if (qEnvironmentVariableIsEmpty("VEL_SOAK_CHILD"))
        GTEST_SKIP() << "only as the child of KeymapIsGivenBackWhenTheProcessEnds";
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QPlainTextEdit;
    layout->addWidget(edit);
    ASSERT_TRUE(vel_showAndActivate(&window));
    edit->setFocus();
    ASSERT_TRUE(vel_waitUntil([edit] { return edit->hasFocus(); }));
    runInAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyType(kOffKeymap, false)); }, 60000);
    // The last keys may still be on their way on a busy machine.
    vel_waitUntil([&] { return edit->toPlainText().size() >= kOffKeymap.size(); }, 5000);
    EXPECT_EQ(edit->toPlainText().toStdString(), kOffKeymap.toStdString());
}

// The spare keycodes a process binds for characters are given back when it ends: otherwise every
// later process on the display finds none, and cannot type such characters at all.
TEST_F(Soak, KeymapIsGivenBackWhenTheProcessEnds) {
    // Earlier tests of this process may hold every spare keycode; the children need them.
    if (auto x11 =
            std::dynamic_pointer_cast<Vel_Platform::Vel_X11Backend>(Vel_Platform::inputBackend()))
        x11->restoreKeymap();
    const int emptyBefore = vel_countEmptyKeycodes();
    ASSERT_GT(emptyBefore, 0) << "the display has no spare keycodes";
    for (int run = 0; run < 2; ++run) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VEL_SOAK_CHILD", "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=Soak.ChildProcessTypesOffKeymapCharacters"});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << "run " << run << ": the child could not type";
        EXPECT_EQ(vel_countEmptyKeycodes(), emptyBefore) << "after run " << run;
    }
}

// Upper-case Latin-1 letters have no key of their own and go out as Unicode records between
// Caps Lock taps; their scratch key must give the letter itself, not its lower-case partner.
TEST_F(Soak, OffKeymapLettersKeepTheirCase) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QPlainTextEdit;
    layout->addWidget(edit);
    window.resize(600, 120);
    ASSERT_TRUE(vel_showAndActivate(&window));
    edit->setFocus();
    ASSERT_TRUE(vel_waitUntil([edit] { return edit->hasFocus(); }));
    const QString text = QString::fromUtf8("ÀÉÖÜÞ àéöüþ ÀàÉé ßÿ ĀāΑαЖж");
    runInAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::keyType(text, false)); }, 60000);
    vel_waitUntil([&] { return edit->toPlainText().size() >= text.size(); }, 5000);
    EXPECT_EQ(edit->toPlainText().toStdString(), text.toStdString());
    expectNothingHeldOnTheServer();
}

} // namespace
