// The recorder on the sample application's window: Qt's own test events (spontaneous, as from
// the window system) go in, the recorded steps are compared call by call.
#include <Vel_Recorder.h>

#include "Vel_SampleMainWindow.h"

#include "Rox_MenuBar.h"
#include "Rox_TreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Drives the sample window with QTest input, reads the steps the recorder kept and compares them
// as the call text that stepCall gives. The RecorderTest fixture shows a window and starts
// recording before each test body, so a test only acts and then compares. The RecorderOutput tests
// need no window: they build steps by hand and check the text written for awkward strings, with
// literalMeaning reading literals back and holdsRawControl looking for raw characters. PrintTo
// stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// and it puts each step on its own line in a failure message.
void PrintTo(const QStringList& list, std::ostream* out) {
    *out << "\n  " << list.join("\n  ").toStdString();
}

namespace {

using Vel_Toolkit::stepCall;

QStringList calls(const QList<Vel_Toolkit::Vel_RecordedStep>& steps) {
    QStringList lines;
    for (const auto& step : steps)
        lines << stepCall(step);
    return lines;
}

// Reads the steps without ending the recording, so a test can compare in the middle and then go on
// acting.
QStringList recorded() {
    return calls(Vel_Toolkit::recordedSteps());
}

// What a C++ compiler reads from the body of a string literal with the escapes the recorder
// writes; null on an escape it does not know or a raw character a line must not hold.
QString literalMeaning(const QString& body) {
    // Every failure returns a null string, dropping what was gathered so far. None of the hostile
    // texts is empty, so a null result cannot compare equal to the text a test expects.
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == '"')
            return QString();
        if (c != '\\') {
            out += c;
            continue;
        }
        // Moves on to the character after the backslash. A body that ends in a single backslash
        // has none, and in real source that backslash would escape the closing quote.
        if (++i >= body.size())
            return QString();
        const QChar e = body.at(i);
        static const QHash<QChar, QChar> simple{
            {'\\', '\\'}, {'"', '"'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};
        if (simple.contains(e)) {
            out += simple.value(e);
        } else if (e >= '0' && e <= '7') {
            bool ok = false;
            // Exactly three octal digits are demanded, since C++ stops an octal escape after
            // three. So \0012 reads as U+0001 followed by the digit 2, whereas \12 would read as a
            // line feed.
            out += QChar(body.mid(i, 3).toUShort(&ok, 8));
            if (!ok || body.mid(i, 3).size() != 3)
                return QString();
            i += 2;
        } else if (e == 'u' || e == 'U') {
            const int digits = e == 'u' ? 4 : 8;
            bool ok = false;
            const uint code = body.mid(i + 1, digits).toUInt(&ok, 16);
            if (!ok || QChar::isSurrogate(code))
                return QString();
            if (code < 0x10000) {
                out += QChar(ushort(code));
            } else {
                // QString holds UTF-16, so a code above U+FFFF becomes two units: \U0001F600 gives
                // 0xD83D and then 0xDE00.
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            }
            i += digits;
        } else {
            return QString();
        }
    }
    return out;
}

// A character that must never be raw in a generated line: a control, a line or paragraph
// separator, a lone surrogate.
bool holdsRawControl(const QString& line) {
    for (int i = 0; i < line.size(); ++i) {
        const ushort c = line.at(i).unicode();
        // Pairs are tested first and skipped whole, because each half of a valid pair would on its
        // own count as a surrogate below. An emoji therefore passes, while a high half followed by
        // "b" is reported.
        const bool paired =
            line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate();
        if (paired) {
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029 ||
            line.at(i).isSurrogate())
            return true;
    }
    return false;
}

// Texts an application may hold that broke generated scripts: markup, separators, quotes, a
// lone surrogate, NUL, ESC, a trailing backslash.
const QList<QString>& hostileTexts() {
    // Texts with a NUL are built with an explicit length, as "nul\0after" with 9 bytes; without it
    // the conversion would stop at the NUL. The lone surrogate is joined in as a QChar, since
    // UTF-8 input cannot carry one. Keep each entry non-empty, or a failed literalMeaning could
    // pass for a match.
    static const QList<QString> texts{
        QStringLiteral("<!--<script "),
        QStringLiteral("</script>"),
        QStringLiteral("<script>alert(1)</script>"),
        QString(QChar(0x2028)) + "line",
        QString(QChar(0x2029)) + "para",
        QStringLiteral("]]>"),
        QStringLiteral("\"'&"),
        QStringLiteral("a") + QChar(0xd800) + "b",
        QString::fromUtf8("nul\0after", 9),
        QStringLiteral("\x1b]0;title\x07 and \x1b]52;c;AAAA\x07"),
        QStringLiteral("two\nlines\r\nand a CR\r"),
        // An escape followed by a digit must not take the digit in.
        QString(QChar(1)) + "2 and " + QChar(0) + "7",
        QStringLiteral("ends in a backslash\\"),
        QString::fromUtf8("W\xc3\xb6rld \xf0\x9f\x98\x80"),
    };
    return texts;
}

class RecorderTest : public testing::Test {
protected:
    // Recording starts only once the window is exposed, so the clicks meet a laid-out window and
    // showing it is not part of the recording. A failed ASSERT here keeps the test body from
    // running, but TearDown still runs.
    void SetUp() override {
        window = std::make_unique<Vel_SampleMainWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(Vel_Toolkit::startRecording());
        ASSERT_TRUE(Vel_Toolkit::isRecording());
    }
    // Stops the recorder while the widgets it watched still exist, then destroys the window. Some
    // tests have stopped the recording already; stopping again just returns the same steps.
    void TearDown() override {
        Vel_Toolkit::stopRecording();
        window.reset();
    }

    // With a null point QTest clicks the middle of the widget. QPoint(0, 0) is null too, so the
    // exact top left corner cannot be asked for this way.
    void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint()) {
        QTest::mouseClick(widget, button, Qt::NoModifier, at);
    }

    // Searches the whole tree below the window by object name and gives null if nothing matches;
    // the callers use the result unchecked, so the name must exist in the sample window.
    QWidget* child(const char* name) { return window->findChild<QWidget*>(name); }

    // Clicks the item `name` of `menu` (a menu bar or a menu), as a person does.
    void clickItem(QWidget* menu, const char* name) {
        QAction* action = nullptr;
        for (QAction* candidate : menu->actions())
            if (candidate->objectName() == name)
                action = candidate;
        // A failed ASSERT leaves only this helper, not the calling test, which is why tests go on
        // to check that the menu opened or the action fired.
        ASSERT_NE(action, nullptr) << name;
        QRect rect;
        // QMenuBar and QMenu each have their own actionGeometry, with no common base that offers
        // it. Whatever is not a menu bar must be a QMenu, as the cast does not check. The
        // rectangle is in the menu's own coordinates, which is what click() takes.
        if (auto* bar = qobject_cast<QMenuBar*>(menu))
            rect = bar->actionGeometry(action);
        else
            rect = static_cast<QMenu*>(menu)->actionGeometry(action);
        click(menu, Qt::LeftButton, rect.center());
    }

    // Made anew for each test, so the events that hasEvent looks up are those of the current test
    // only.
    std::unique_ptr<Vel_SampleMainWindow> window;
};

TEST_F(RecorderTest, ClicksDoubleClicksAndRightClicksOnNamedWidgets) {
    click(child("ApplyButton"));
    // As widgets get a double click: press, release, double click (for the second press),
    // release.
    click(child("OkButton"));
    // Sends the double click event alone, so the release has to follow by hand. The single click
    // just before is its first half and must not remain as a step of its own: the two together are
    // one mouseLeftDoubleClick.
    QTest::mouseDClick(child("OkButton"), Qt::LeftButton);
    QTest::mouseRelease(child("OkButton"), Qt::LeftButton);
    // A double click whose first half was on another widget is a click.
    click(child("ApplyButton"));
    QTest::mouseDClick(child("NameEdit"), Qt::LeftButton);
    QTest::mouseRelease(child("NameEdit"), Qt::LeftButton);
    click(child("NameEdit"), Qt::RightButton);
    // If the right click opened a popup, Escape has to go to it, or the popup would stay open and
    // could take the next click. Without a popup the edit gets the key, and the recorded step is
    // the same.
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                      : child("NameEdit"),
                    Qt::Key_Escape);
    click(child("ExitButton"), Qt::MiddleButton);
    EXPECT_EQ(recorded(), QStringList({
                              "mouseLeftClick(\"ApplyButton\")",
                              "mouseLeftDoubleClick(\"OkButton\")",
                              "mouseLeftClick(\"ApplyButton\")",
                              "mouseLeftClick(\"NameEdit\")",
                              "mouseRightClick(\"NameEdit\")",
                              "keyPressAndRelease(Qt::Key_Escape, false)",
                              "mouseClick(\"ExitButton\", Vel_MouseDevice::MiddleButton, 1)",
                          }));
    // Recording must only watch: the button still has to receive its click.
    EXPECT_TRUE(window->hasEvent("clicked:ApplyButton"));
}

TEST_F(RecorderTest, TypedTextIsOneStepPerRunAndKeysAreAcceleratorsOrSpecialKeys) {
    click(child("NameEdit"));
    QTest::keyClicks(child("NameEdit"), "Hello W");
    // Characters off the test's key table come with a key code of their own.
    QTest::sendKeyEvent(QTest::Click, child("NameEdit"), Qt::Key_Odiaeresis, QString::fromUtf8("ö"),
                        Qt::NoModifier);
    QTest::keyClicks(child("NameEdit"), "rld ");
    QTest::sendKeyEvent(QTest::Click, child("NameEdit"), Qt::Key_unknown, QString::fromUtf8("€"),
                        Qt::NoModifier);
    // A run in progress is a step already, and goes on growing.
    EXPECT_EQ(recorded().value(1), QString::fromUtf8("keyType(\"Hello Wörld €\", false)"));
    // Extends the step that was just read at index 1, so the final list holds "Hello Wörld €!" as
    // one keyType and not a second one for the "!".
    QTest::keyClicks(child("NameEdit"), "!");
    // A letter with Ctrl ends the typed run and becomes a single keyAccel with the letter in lower
    // case; Shift is written before Ctrl.
    QTest::keyClick(child("NameEdit"), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(child("NameEdit"), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(child("NameEdit"), Qt::Key_Return);
    // A special key with a modifier is no accelerator: it becomes three steps, with the modifier's
    // press and release around the key. Ctrl+F5 and Shift+Tab thus add six of the twelve steps.
    QTest::keyClick(child("NameEdit"), Qt::Key_F5, Qt::ControlModifier);
    QTest::keyClick(child("NameEdit"), Qt::Key_Tab, Qt::ShiftModifier);
    // Starts a new run, since other keys came after the first one; the two texts must not be
    // joined.
    QTest::keyClicks(child("NameEdit"), "ab");
    EXPECT_EQ(Vel_Toolkit::stopRecording().size(), 12);
    EXPECT_EQ(calls(Vel_Toolkit::stopRecording()),
              QStringList({
                  "mouseLeftClick(\"NameEdit\")",
                  QString::fromUtf8("keyType(\"Hello Wörld €!\", false)"),
                  "keyAccel(\"Ctrl+s\")",
                  "keyAccel(\"Shift+Ctrl+s\")",
                  "keyPressAndRelease(Qt::Key_Return, false)",
                  "keyPress(Qt::Key_Control, false)",
                  "keyPressAndRelease(Qt::Key_F5, false)",
                  "keyRelease(Qt::Key_Control, false)",
                  "keyPress(Qt::Key_Shift, false)",
                  "keyPressAndRelease(Qt::Key_Tab, false)",
                  "keyRelease(Qt::Key_Shift, false)",
                  "keyType(\"ab\", false)",
              }));
    EXPECT_TRUE(window->hasEvent("triggered:Save"));
    EXPECT_TRUE(window->hasEvent("triggered:SaveAs"));
}

// The clicks on the way down a menu leave no steps of their own. The four clicks File, Export,
// Image and PNG give one menuBarSelect whose path joins the object names with full stops.
TEST_F(RecorderTest, MenuWalkIsOneSelectionAndAContextMenuReplacesItsRightClick) {
    clickItem(child("MenuBar"), "File");
    QMenu* file = window->findChild<QMenu*>("File");
    ASSERT_TRUE(file && file->isVisible());
    clickItem(file, "Export");
    QMenu* exportMenu = window->findChild<QMenu*>("Export");
    ASSERT_TRUE(exportMenu);
    // A submenu opens a moment after the press on its item.
    ASSERT_TRUE(QTest::qWaitFor([&] { return exportMenu->isVisible(); }));
    clickItem(exportMenu, "Image");
    QMenu* image = window->findChild<QMenu*>("Image");
    ASSERT_TRUE(image);
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->isVisible(); }));
    clickItem(image, "PNG");
    ASSERT_TRUE(window->hasEvent("triggered:PNG"));

    // A second walk from the bar checks that the path begins afresh: nothing of Export or Image
    // may be left in "File.SaveAs".
    clickItem(child("MenuBar"), "File");
    clickItem(window->findChild<QMenu*>("File"), "SaveAs");
    ASSERT_TRUE(window->hasEvent("triggered:SaveAs"));

    QWidget* area = child("ContextArea");
    click(area, Qt::RightButton);
    // QTest's click delivers mouse events only, so the context menu event is sent by hand after
    // the right click. Once an item is chosen, no mouseRightClick may remain beside the
    // contextMenuSelect step.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, area->rect().center(),
                                area->mapToGlobal(area->rect().center()));
    QApplication::sendEvent(area, &menuEvent);
    ASSERT_TRUE(window->contextMenu()->isVisible());
    clickItem(window->contextMenu(), "Copy");
    ASSERT_TRUE(window->hasEvent("triggered:Copy"));
    EXPECT_EQ(recorded(), QStringList({
                              "menuBarSelect(\"MenuBar\", \"File.Export.Image.PNG\")",
                              "menuBarSelect(\"MenuBar\", \"File.SaveAs\")",
                              "contextMenuSelect(\"ContextArea\", \"Copy\")",
                          }));
}

// A context menu and sub-menu without object names, as most programs make them: the step is the
// path of item texts in the menu that the right click opens, which contextMenuSelect reads.
TEST_F(RecorderTest, AContextMenuItemOfAnUnnamedSubMenuIsItsTextPath) {
    QWidget* area = child("ContextArea");
    // Lives on the stack with the area as parent. It is destroyed at the end of the test, before
    // TearDown deletes the window, and so takes itself off the parent's list of children in time.
    QMenu menu(area);
    menu.addAction("Copy Username");
    QMenu* openWith = menu.addMenu("Open With");
    QAction* editor = openWith->addAction("Editor");
    click(area, Qt::RightButton);
    // popup() returns at once, whereas exec() would block the test until the menu closed.
    menu.popup(area->mapToGlobal(area->rect().center()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    click(&menu, Qt::LeftButton, menu.actionGeometry(openWith->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openWith->isVisible(); }));
    bool triggered = false;
    QObject::connect(editor, &QAction::triggered, [&triggered] { triggered = true; });
    click(openWith, Qt::LeftButton, openWith->actionGeometry(editor).center());
    // Makes sure the item was really chosen, so that a missed click is not mistaken for a recorder
    // failure.
    ASSERT_TRUE(triggered);
    EXPECT_EQ(recorded(),
              QStringList({"contextMenuSelect(\"ContextArea\", \"Open With.Editor\")"}));
}

// The full stop separates the nodes of a path, so "Notes for 1.2" would read as two nodes and gets
// a comment in place of a call. "&Tidy..." can still be named, because its mnemonic mark and its
// closing dots are dropped.
TEST_F(RecorderTest, MenuItemThatNoNodeCanNameIsACommentSayingWhatToSet) {
    QMenu* file = window->findChild<QMenu*>("File");
    ASSERT_NE(file, nullptr);
    QAction* version = file->addAction("Notes for 1.2");
    // Unnamed and with a "." in its text: no node of a path can pick it.
    QAction* tidy = file->addAction("&Tidy...");
    clickItem(child("MenuBar"), "File");
    ASSERT_TRUE(file->isVisible());
    click(file, Qt::LeftButton, file->actionGeometry(version).center());
    // Choosing the first item closed the menu, so it has to be opened again for the second.
    clickItem(child("MenuBar"), "File");
    click(file, Qt::LeftButton, file->actionGeometry(tidy).center());
    const auto steps = Vel_Toolkit::recordedSteps();
    ASSERT_EQ(steps.size(), 2);
    // An empty function marks a step that has no call; stepCall then writes only its comment.
    EXPECT_TRUE(steps.at(0).function.isEmpty());
    EXPECT_TRUE(steps.at(0).comment.contains("\"Notes for 1.2\""))
        << steps.at(0).comment.toStdString();
    EXPECT_TRUE(steps.at(0).comment.contains("setObjectName")) << steps.at(0).comment.toStdString();
    // Its text without the ellipsis is a node.
    EXPECT_EQ(stepCall(steps.at(1)), "menuBarSelect(\"MenuBar\", \"File.Tidy\")");
}

TEST_F(RecorderTest, TreeNodesOpenedByTheirExpanderAreOpenTreeNodeSteps) {
    Rox_TreeWidget* tree = window->shotTree();
    // An item's rectangle begins to the right of its expander, so half an indentation to the left
    // hits the middle of the expander. With a left edge of 20 and an indentation of 20 that is x =
    // 10. The point is in viewport coordinates, hence the clicks on viewport().
    auto expanderOf = [tree](QTreeWidgetItem* item) {
        const QRect rect = tree->visualItemRect(item);
        return QPoint(rect.left() - tree->indentation() / 2, rect.center().y());
    };
    QTreeWidgetItem* shots = tree->topLevelItem(0);
    click(tree->viewport(), Qt::LeftButton, expanderOf(shots));
    ASSERT_TRUE(shots->isExpanded());
    // Works only after the parent is open: a child of a closed node has no visible rectangle to
    // click.
    click(tree->viewport(), Qt::LeftButton, expanderOf(shots->child(0)));
    // The same expander now closes the node. That is no openTreeNode step, which would say the
    // opposite, but a plain click on the expander with a comment telling what it does.
    click(tree->viewport(), Qt::LeftButton, expanderOf(shots));
    EXPECT_EQ(recorded(), QStringList({
                              "openTreeNode(\"ShotTree\", \"Shots\")",
                              "openTreeNode(\"ShotTree\", \"Shots.Seq 1\")",
                              "mouseLeftClick(\"ShotTree.nodeExpander(Shots)\")",
                          }));
    EXPECT_EQ(Vel_Toolkit::recordedSteps().last().comment, "closes the node");
}

TEST_F(RecorderTest, AnUnnamedTargetIsRecordedByItsSelectorName) {
    QWidget* label = nullptr;
    // The label is found by its text because it has no object name, and the recorder has to fall
    // back on class and text in the same way: QLabel{text=Clips}.
    for (QLabel* candidate : child("Lists")->findChildren<QLabel*>())
        if (candidate->text() == "Clips")
            label = candidate;
    ASSERT_NE(label, nullptr);
    click(label);
    QListWidget* clips = window->clipList();
    // Aims at the middle of the list, which falls on Clip B, while the next click goes to the
    // first row. Both must name the clip that was hit and not just the list.
    click(clips->viewport());
    click(clips->viewport(), Qt::LeftButton, clips->visualItemRect(clips->item(0)).center());
    const auto steps = Vel_Toolkit::recordedSteps();
    // A click on a clip is recorded on the clip, whether or not it is the list's middle one.
    ASSERT_EQ(calls(steps), QStringList({"mouseLeftClick(\"QLabel{text=Clips}\")",
                                         "mouseLeftClick(\"ClipList.Clip B\")",
                                         "mouseLeftClick(\"ClipList.Clip A\")"}));
    for (const auto& step : steps)
        EXPECT_TRUE(step.comment.isEmpty()) << step.comment.toStdString();
}

TEST_F(RecorderTest, WidgetThatCameLaterIsWaitedForAndAClosedWindowIsWaitedGone) {
    click(child("LaterButton"));
    // The dialog appears some time after the click, and qWaitFor keeps events running meanwhile.
    // Top-level windows are not children of the application object, so each one is searched as
    // well.
    ASSERT_TRUE(QTest::qWaitFor([] {
        auto* button = qApp->findChild<QPushButton*>("CloseButton");
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!button)
                button = top->findChild<QPushButton*>("CloseButton");
        return button && button->isVisible();
    }));
    // The button found while waiting is local to the lambda, so it is looked up again here.
    QPushButton* close = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!close)
            close = top->findChild<QPushButton*>("CloseButton");
    ASSERT_NE(close, nullptr);
    click(close);
    ASSERT_TRUE(window->hasEvent("clicked:LaterDialog.CloseButton"));
    click(child("ApplyButton"));
    // Neither wait comes from an input event of its own. The first stands before the click on a
    // button that did not exist at the previous step; the second names the closed dialog, not its
    // button, and stands before the next click in the main window.
    EXPECT_EQ(recorded(), QStringList({
                              "mouseLeftClick(\"LaterButton\")",
                              "waitForWidget(\"CloseButton\", 10000)",
                              "mouseLeftClick(\"CloseButton\")",
                              "waitForWidgetGone(\"LaterDialog\", 10000)",
                              "mouseLeftClick(\"ApplyButton\")",
                          }));
}

TEST_F(RecorderTest, NothingIsRecordedUnlessRecordingIsOn) {
    click(child("ApplyButton"));
    const auto steps = Vel_Toolkit::stopRecording();
    EXPECT_FALSE(Vel_Toolkit::isRecording());
    // Recording is off by now, so neither this click nor the typed "x" may show up in the steps
    // compared below.
    click(child("OkButton"));
    QTest::keyClicks(child("NameEdit"), "x");
    EXPECT_EQ(calls(steps), QStringList({"mouseLeftClick(\"ApplyButton\")"}));
    // The last recording's steps stay readable; a new one starts empty.
    EXPECT_EQ(calls(Vel_Toolkit::recordedSteps()), calls(steps));
    ASSERT_TRUE(Vel_Toolkit::startRecording());
    EXPECT_TRUE(Vel_Toolkit::recordedSteps().isEmpty());
    // Events that the application sends itself are not a person's.
    const QPointF global(child("OkButton")->mapToGlobal(QPoint(1, 1)));
    // An event built by hand and passed to sendEvent is not marked spontaneous, unlike those from
    // QTest, and that is how the two are told apart. Press and release are both sent, so that
    // neither half is recorded.
    QMouseEvent synthetic(QEvent::MouseButtonPress, QPointF(1, 1), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(child("OkButton"), &synthetic);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child("OkButton"), &release);
    EXPECT_TRUE(Vel_Toolkit::recordedSteps().isEmpty());
}

TEST_F(RecorderTest, StepsAsDataCarryFunctionArgumentsAndCall) {
    click(child("NameEdit"));
    QTest::keyClick(child("NameEdit"), Qt::Key_Return);
    const QVariantList data = Vel_Toolkit::recordedStepsData();
    ASSERT_EQ(data.size(), 2);
    const QVariantMap key = data.at(1).toMap();
    EXPECT_EQ(key.value("function").toString(), "keyPressAndRelease");
    // The key is kept as the bare name "Key_Return"; the Qt:: prefix is added only when the call
    // is written.
    EXPECT_EQ(key.value("arguments").toList(), QVariantList({"Key_Return", false}));
    EXPECT_EQ(key.value("call").toString(), "keyPressAndRelease(Qt::Key_Return, false)");
    // A step is its function, its arguments and its comment, in that order. The QPoint becomes a
    // map with x and y in the data, yet is written as QPoint(3, -4) in the call.
    const Vel_Toolkit::Vel_RecordedStep drag{"dragAndDrop", {"ClipList", QPoint(3, -4), false}, ""};
    const QVariantMap dragData = Vel_Toolkit::recordedStepsData({drag}).first().toMap();
    EXPECT_EQ(dragData.value("arguments").toList().at(1).toMap(),
              QVariantMap({{"x", 3}, {"y", -4}}));
    EXPECT_EQ(stepCall(drag), "dragAndDrop(\"ClipList\", QPoint(3, -4), false)");
    EXPECT_EQ(stepCall({"", {}, "a comment"}), "// a comment");
}

TEST(RecorderOutput, HostileTextsAreOneLineLiteralsThatMeanTheText) {
    for (const QString& text : hostileTexts()) {
        for (const char* function : {"mouseLeftClick", "keyType"}) {
            const QString call = stepCall({function, {text, false}, ""});
            const QString head = QString(function) + "(\"";
            const QString tail = "\", false)";
            // The cut below relies on this head and tail, so a mismatch ends the test. For "]]>"
            // with keyType both are 9 characters long, and of the 21 in the call the 3 from index
            // 9 are the literal's body.
            ASSERT_TRUE(call.startsWith(head) && call.endsWith(tail)) << call.toStdString();
            EXPECT_FALSE(holdsRawControl(call)) << call.toStdString();
            // No UTF-8 literal can hold a lone surrogate: it reads as U+FFFD.
            QString meant = text;
            for (int i = 0; i < meant.size(); ++i) {
                const bool pair = meant.at(i).isHighSurrogate() && i + 1 < meant.size() &&
                                  meant.at(i + 1).isLowSurrogate();
                if (pair)
                    ++i;
                else if (meant.at(i).isSurrogate())
                    meant[i] = QChar(0xfffd);
            }
            EXPECT_EQ(
                literalMeaning(call.mid(head.size(), call.size() - head.size() - tail.size())),
                meant)
                << call.toStdString();
        }
    }
}

TEST(RecorderOutput, HostileCommentsStayOnTheirLine) {
    for (const QString& text : hostileTexts()) {
        // The hostile text comes last, so one that ends in a backslash or a line break would also
        // end the comment line with it, unless it is escaped.
        const QString line = stepCall({"", {}, QStringLiteral("chose ") + text});
        EXPECT_TRUE(line.startsWith("// chose ")) << line.toStdString();
        EXPECT_FALSE(holdsRawControl(line)) << line.toStdString();
        // A backslash at the end of a "//" line splices the next line into the comment.
        EXPECT_FALSE(line.endsWith('\\')) << line.toStdString();
    }
    // Comments show controls as \x00, which is meant for reading only. Literals cannot use that
    // form, as C++ lets \x take in all the hex digits that follow, and literalMeaning rejects it.
    // The length of 4 keeps the NUL and what comes after it.
    EXPECT_EQ(stepCall({"", {}, QString::fromUtf8("a\0b\x1b", 4)}), "// a\\x00b\\x1b");
    // A key that is no enumerator name is written as a string, not as code.
    EXPECT_EQ(stepCall({"keyPressAndRelease", {"Key_A); system(\"x\"", false}, ""}),
              "keyPressAndRelease(\"Key_A); system(\\\"x\\\"\", false)");
}

TEST_F(RecorderTest, AMenuItemWithAFullStopAndANulIsACommentOnOneLine) {
    QMenu* file = window->findChild<QMenu*>("File");
    ASSERT_NE(file, nullptr);
    // The full stop keeps the item from being named as a node, so its text ends up in a comment,
    // and the NUL then has to be escaped there. The 11 bytes are 7 for "Save.as", the NUL and 3
    // for "now".
    QAction* item = file->addAction(QString::fromUtf8("Save.as\0now", 11));
    clickItem(child("MenuBar"), "File");
    ASSERT_TRUE(file->isVisible());
    click(file, Qt::LeftButton, file->actionGeometry(item).center());
    const auto steps = Vel_Toolkit::recordedSteps();
    ASSERT_EQ(steps.size(), 1);
    EXPECT_TRUE(steps.at(0).function.isEmpty());
    const QString line = stepCall(steps.at(0));
    EXPECT_FALSE(holdsRawControl(line)) << line.toStdString();
    EXPECT_TRUE(line.contains("Save.as\\x00now")) << line.toStdString();
}

} // namespace
