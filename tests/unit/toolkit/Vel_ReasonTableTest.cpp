// One table of failure paths, family by family: each gives a reason that names its operation
// and the node, item or record that failed, and a success of the same family clears it.
#include "Vel_MenuTestFixture.h"

#include "Vel_Accelerators.h"
#include "Vel_DataModelWait.h"
#include "Vel_DragAndDrop.h"
#include "Vel_FailureReason.h"
#include "Vel_Fill.h"
#include "Vel_HierarchyNames.h"
#include "Vel_ImageComparison.h"
#include "Vel_KeyOperations.h"
#include "Vel_KeyboardDevice.h"
#include "Vel_MenuItemState.h"
#include "Vel_Menus.h"
#include "Vel_MouseDevice.h"
#include "Vel_NameResolution.h"
#include "Vel_PointerOperations.h"
#include "Vel_TreeOperations.h"
#include "Vel_Waits.h"
#include "Vel_WidgetAddressing.h"
#include "Vel_WindowActivation.h"

#include "Rox_TreeWidget.h"
#include "Rox_TreeWidgetItem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace {

using Vel_Toolkit::lastFailureReason;

// Both closures answer "did it go as this row wants", not what the toolkit call returned. A
// failing call may hand back false, a null pointer, a number such as -3 or a text other than
// "True"; each row turns that into true, so one loop can check every family.
struct ReasonCase {
    // Used only as the trace label when an expectation fails; it is not compared with the reason.
    const char* family;
    // Runs the failing call; false when its result was not the failure value.
    std::function<bool()> fail;
    // Texts the reason must hold: the operation, the node or item, what was found instead.
    std::vector<std::string> mentions;
    // A call of the same family that succeeds, after which the reason is empty.
    std::function<bool()> succeed;
};

// Adds to the menu fixture's window what the rows need beyond menus: a button that resolves by
// name but is hidden, and a tree with one two-level path.
class ReasonTable : public MenuFixture {
protected:
    // The base set-up has to run first, because the widgets go into the layout of the window it
    // provides. Activation comes after they are added, and the reason is cleared last, so nothing
    // from the set-up is left in it.
    void SetUp() override {
        MenuFixture::SetUp();
        QLayout* layout = window->centralWidget()->layout();
        ghost = new QPushButton("Ghost");
        ghost->setObjectName("Ghost");
        layout->addWidget(ghost);
        // An explicit hide() outlasts a later show of the parent window, so "Window.Ghost" is
        // still found by name but refused as hidden, unlike "Window.Nope", which matches nothing.
        ghost->hide();
        tree = new Rox_TreeWidget;
        tree->setObjectName("Tree");
        // With this shape "Shots.Seq 1" opens, "Shots.Nope" fails below an item that was found,
        // and "Nope.Seq 1" fails at the top level, so the two failures need different texts.
        auto* shots = new Rox_TreeWidgetItem(tree, {"Shots"});
        new Rox_TreeWidgetItem(shots, {"Seq 1"});
        layout->addWidget(tree);
        // Keys reach an application only through a window that holds the keyboard focus.
        ASSERT_TRUE(vel_showAndActivate(window.get()));
        Vel_Toolkit::Detail::clearFailureReason();
    }

    // Neither pointer owns its widget: adding a widget to the layout makes it a child of the
    // central widget, and it is deleted with the window.
    QPushButton* ghost = nullptr;
    Rox_TreeWidget* tree = nullptr;
};

// Returns `ok` after releasing the key a successful press left down.
bool pressAndReleaseA() {
    // The && leaves out the key-up when the press was refused, as there is then no key to let go.
    // A refused key-up makes the result false too.
    return Vel_Toolkit::keyPress(Qt::Key_A, false) && Vel_Toolkit::keyRelease(Qt::Key_A, false);
}

// The rows run in order on one window and one session. Each row's successful call leaves the
// reason empty, so the next row's expected texts cannot be met by a reason left over from the row
// before.
TEST_F(ReasonTable, EveryFailurePathNamesItsPartAndSuccessClearsIt) {
    // A named local, so it lives until the last row has run; an unnamed temporary would be
    // destroyed at the end of this statement, before the table starts.
    EscapeClosesPopups application(session);
    // The success call shared by the pointer, reveal and drag rows: a click on a visible button
    // that nothing refuses.
    const auto clickPlain = [] { return Vel_Toolkit::mouseLeftClick("Window.Plain"); };
    // The two lists differ only in the state they claim for "Run", which is enabled: the first
    // must fail the check and the second must pass it. Rows capture them by reference, so they
    // have to outlive the table.
    Vel_Toolkit::MenuItemAndStateList runIsDisabled;
    runIsDisabled.append("Run", false);
    Vel_Toolkit::MenuItemAndStateList runIsEnabled;
    runIsEnabled.append("Run", true);

    // The subMenuBarSelect rows compare exact codes: 0 for success, -1 for an empty path, -2 for
    // an item that is disabled or hidden, -3 for an item that is missing. A row with the right
    // reason but another code therefore still fails.
    const std::vector<ReasonCase> cases = {
        // Widget addressing.
        {"resolution",
         [] { return !Vel_Toolkit::fullyResolveNameToWidget("Window.Nope.Deeper"); },
         {"fullyResolveNameToWidget(\"Window.Nope.Deeper\")", "node \"Nope\" matched nothing",
          "QMainWindow \"Window\""},
         [] { return Vel_Toolkit::fullyResolveNameToWidget("Window.Plain") != nullptr; }},
        {"find",
         [] { return !Vel_Toolkit::find("Window.TestBar.Tools.Nope", nullptr).getWidget(); },
         {"find(\"Window.TestBar.Tools.Nope\")", "node \"Nope\" matched nothing",
          "the match of \"Window.TestBar.Tools\""},
         [] { return Vel_Toolkit::find("Window.Plain", nullptr).getWidget() != nullptr; }},
        {"find hidden",
         [] { return !Vel_Toolkit::find("Window.Ghost", nullptr).getWidget(); },
         {"find(\"Window.Ghost\")", "QPushButton \"Ghost\" is hidden"},
         [] { return Vel_Toolkit::find("Window.Plain", nullptr).getWidget() != nullptr; }},
        {"node parsing",
         [] {
             // Filled by the call and not looked at; this row is about the return value and the
             // reason for an empty name.
             QString node, rest;
             return !Vel_Toolkit::parseHierarchyNode("", node, rest);
         },
         {"parseHierarchyNode(\"\")", "empty"},
         [] {
             QString node, rest;
             return Vel_Toolkit::parseHierarchyNode("a.b", node, rest);
         }},
        // Keyboard: the refused record, and where in the text.
        {"key press",
         [this] {
             // Records are counted from 1, starting anew at this call, whatever earlier rows sent.
             // No modifier is involved, so record 1 is the key-down of A, virtual key 0x41.
             session.backend().refuseRecord(1);
             return !Vel_Toolkit::keyPress(Qt::Key_A, false);
         },
         {"keyPress(\"A\")", "refused the key-down record of virtual key 0x41"},
         pressAndReleaseA},
        {"key type",
         [this] {
             // "ab" sends a down, a up, b down, b up. Refusing the third record hits the key-down
             // of b, virtual key 0x42, which is why the reason must say character 2 of 2.
             session.backend().refuseRecord(3);
             return !Vel_Toolkit::keyType("ab", false);
         },
         {"keyType(\"ab\")", "key-down record of virtual key 0x42", "character 2 of 2"},
         [] { return Vel_Toolkit::keyType("ab", false); }},
        {"accelerator",
         [this] {
             // Ctrl goes down before the letter, so the first record is the modifier's, and the
             // reason names virtual key 0x11 rather than that of S.
             session.backend().refuseRecord(1);
             return !Vel_Toolkit::keyAccel("Ctrl+s");
         },
         {"keyAccel(\"Ctrl+s\")", "key-down record of virtual key 0x11"},
         [] { return Vel_Toolkit::keyAccel("Ctrl+s"); }},
        {"keyboard device",
         [this] {
             // Calls the device directly, so the reason carries the device's own method name
             // instead of a toolkit function's. A release alone is a single key-up record, and no
             // press has to come before it.
             session.backend().refuseRecord(1);
             return !Vel_KeyboardDevice::keyboard().release(Qt::Key_B, false, false);
         },
         {"Vel_KeyboardDevice::release(\"B\")", "key-up record of virtual key 0x42"},
         [] { return Vel_KeyboardDevice::keyboard().release(Qt::Key_B, false, false); }},
        // Pointer: the node, the hidden target, the empty point of interest, the refused move.
        {"click",
         [] { return !Vel_Toolkit::mouseLeftClick("Window.Nope"); },
         {"mouseLeftClick(\"Window.Nope\")", "node \"Nope\" matched nothing below", "\"Window\""},
         clickPlain},
        {"click hidden",
         [] { return !Vel_Toolkit::mouseRightClick("Window.Ghost"); },
         {"mouseRightClick(\"Window.Ghost\")", "QPushButton \"Ghost\" is hidden"},
         clickPlain},
        {"empty point of interest",
         [] {
             // A default-constructed point of interest has no widget and no name, so the reason is
             // expected to give the operation without a quoted target.
             return !Vel_Toolkit::mouseDoubleClick(Rox_PointOfInterest(),
                                                   Vel_MouseDevice::LeftButton);
         },
         {"mouseDoubleClick", "holds no widget"},
         clickPlain},
        {"refused move",
         [this] {
             // The first record of a click is its move, so the target resolves and the reason must
             // speak of the record, not of a node.
             session.backend().refuseRecord(1);
             return !Vel_Toolkit::mouseLeftClick("Window.Plain");
         },
         {"mouseLeftClick(\"Window.Plain\")", "refused the absolute move record"},
         clickPlain},
        {"mouse device",
         [] {
             // The cast makes a value that is no button, which the reason can quote only as its
             // number. The success call is a release, not a press, so that no button stays down
             // for the rows that follow.
             return !Vel_MouseDevice::mouse().press(static_cast<Vel_MouseDevice::MouseButton>(7));
         },
         {"Vel_MouseDevice::press(\"7\")", "not a mouse button"},
         [] { return Vel_Toolkit::mouseRelease(Vel_MouseDevice::LeftButton); }},
        {"reveal",
         [] { return !Vel_Toolkit::revealWidget("Window.Plain"); },
         {"revealWidget(\"Window.Plain\")", "QPushButton \"Plain\" is not a reveal button"},
         clickPlain},
        {"drag",
         [] {
             // The call's outcome is not tested here, so this row rests on the reason alone. The
             // source is valid and the destination is not: the reason starts with the source, as
             // the operation's argument, and then names the destination as the part that failed.
             Vel_Toolkit::dragAndDrop("Window.Plain", "Window.Nowhere", QPoint(), false);
             return true;
         },
         {"dragAndDrop(\"Window.Plain\")", "the destination \"Window.Nowhere\"",
          "node \"Nowhere\" matched nothing"},
         clickPlain},
        // Menus: the item not found, disabled or hidden, and in which menu.
        {"menu walk disabled",
         [this] {
             // The reason joins the bar's name and the item path with a dot: "Window.TestBar" and
             // "Tools.Old" give "Window.TestBar.Tools.Old". The next row's empty path leaves the
             // bare dot at the end of "Window.TestBar.".
             openTools();
             return !Vel_Toolkit::menuBarSelect("Window.TestBar", "Tools.Old");
         },
         {"menuBarSelect(\"Window.TestBar.Tools.Old\")", "item \"Old\" in QMenu \"Tools\"",
          "is disabled"},
         [] { return Vel_Toolkit::subMenuBarSelect("Tools.Run") == 0; }},
        {"menu walk empty",
         [] { return !Vel_Toolkit::menuBarSelect("Window.TestBar", ""); },
         {"menuBarSelect(\"Window.TestBar.\")", "the menu path is empty"},
         [] { return Vel_Toolkit::subMenuBarSelect("Tools.Run") == 0; }},
        {"sub-menu missing",
         [] { return Vel_Toolkit::subMenuBarSelect("Tools.Nope") == -3; },
         {"subMenuBarSelect(\"Tools.Nope\")", "no item \"Nope\" in QMenu \"Tools\""},
         [] { return Vel_Toolkit::subMenuBarSelect("Tools.Run") == 0; }},
        {"sub-menu disabled",
         [] { return Vel_Toolkit::subMenuBarSelect("Tools.Old Stuff") == -2; },
         {"subMenuBarSelect(\"Tools.Old Stuff\")", "item \"Old Stuff\" in QMenu \"Tools\" is "
                                                   "disabled"},
         [] { return Vel_Toolkit::subMenuBarSelect("Tools.Run") == 0; }},
        {"sub-menu hidden",
         [] { return Vel_Toolkit::subMenuBarSelect("Tools.Hidden Item") == -2; },
         {"item \"Hidden Item\" in QMenu \"Tools\" is hidden"},
         [] { return Vel_Toolkit::subMenuBarSelect("Tools.Run") == 0; }},
        {"sub-menu path",
         [] { return Vel_Toolkit::subMenuBarSelect("") == -1; },
         {"subMenuBarSelect(\"\")", "the menu path is empty"},
         [] { return Vel_Toolkit::subMenuBarSelect("Tools.Run") == 0; }},
        {"item state",
         [this] {
             // Both closures open the menu themselves, so neither depends on what the call before
             // it left open. The answer is a text, not a bool, and anything but "True" counts as
             // the failure.
             openTools();
             return Vel_Toolkit::isMenuBarItemEnabled("Window.TestBar", "Tools.Nope") != "True";
         },
         {"isMenuBarItemEnabled(\"Window.TestBar.Tools.Nope\")",
          "no item \"Nope\" in the menu of item \"Tools\""},
         [this] {
             // Deliberately another function than the one that failed: a success anywhere in the
             // family has to clear the reason.
             openTools();
             return Vel_Toolkit::IsMenuBarItemChecked("Window.TestBar", "Tools.Toggle") == "True";
         }},
        {"item state bar",
         [this] {
             // "Window.Plain" exists and is visible, so the failure must be about the widget's
             // type, not about a name that matched nothing.
             openTools();
             return Vel_Toolkit::IsMenuBarItemChecked("Window.Plain", "Tools.Toggle") != "True";
         },
         {"IsMenuBarItemChecked(\"Window.Plain.Tools.Toggle\")",
          "QPushButton \"Plain\" is not a menu bar"},
         [this] {
             openTools();
             return Vel_Toolkit::IsMenuBarItemChecked("Window.TestBar", "Tools.Toggle") == "True";
         }},
        {"item states",
         [&] {
             // "Run" is found but its state contradicts the list, so the reason has to give both
             // the state found and the state expected.
             openTools();
             return !Vel_Toolkit::checkEnabledStateOfMenuBarItems("TestBar.Tools", runIsDisabled);
         },
         {"checkEnabledStateOfMenuBarItems(\"TestBar.Tools\")",
          "item \"Run\" is enabled, not disabled"},
         [&] {
             openTools();
             return Vel_Toolkit::checkEnabledStateOfMenuBarItems("TestBar.Tools", runIsEnabled);
         }},
        {"state list",
         [&] {
             // The list holds one pair, so 0 is the only valid index; 3 must be refused, with the
             // size in the reason.
             QString name;
             bool state = false;
             return !runIsEnabled.getItemNameAndStateAt(3, &name, &state);
         },
         {"getItemNameAndStateAt(\"3\")", "holds 1 pairs"},
         [&] {
             QString name;
             bool state = false;
             return runIsEnabled.getItemNameAndStateAt(0, &name, &state);
         }},
        // Trees: the tree that is none, the node missing below which item.
        {"tree node",
         [] { return !Vel_Toolkit::openTreeNode("Window.Tree", "Shots.Nope"); },
         {"openTreeNode(\"Window.Tree.Shots.Nope\")", "no item \"Nope\" below item \"Shots\"",
          "Rox_TreeWidget \"Tree\""},
         [] { return Vel_Toolkit::openTreeNode("Window.Tree", "Shots.Seq 1"); }},
        {"tree",
         [] { return !Vel_Toolkit::openTreeNode("Window.Plain", "Shots"); },
         {"openTreeNode(\"Window.Plain.Shots\")",
          "QPushButton \"Plain\" is not a tree widget or tree view"},
         [] { return Vel_Toolkit::openTreeNode("Window.Tree", "Shots.Seq 1"); }},
        {"tree path",
         [] { return !Vel_Toolkit::openEachNodeInTreeHierarchy("Window.Tree", "Nope.Seq 1"); },
         {"openEachNodeInTreeHierarchy(\"Window.Tree.Nope.Seq 1\")", "no item \"Nope\" at the top"},
         [] { return Vel_Toolkit::openTreeNode("Window.Tree", "Shots.Seq 1"); }},
        {"data-model wait",
         [] {
             // A null item must give a reason and return rather than wait. The call's outcome is
             // not tested, so the texts decide the row.
             Vel_Toolkit::waitForDMConnection(nullptr);
             return true;
         },
         {"waitForDMConnection", "no tree item was given"},
         [] { return Vel_Toolkit::openTreeNode("Window.Tree", "Shots.Seq 1"); }},
        // Waits: the bound that ran out and what was there instead.
        {"wait",
         [] { return !Vel_Toolkit::waitForWidget("Window.Nope", 20); },
         {"waitForWidget(\"Window.Nope\")", "within 20 ms", "node \"Nope\""},
         [] { return Vel_Toolkit::waitForWidget("Window.Plain", 20); }},
        {"wait gone",
         [] { return !Vel_Toolkit::waitForWidgetGone("Window.Plain", 20); },
         {"waitForWidgetGone(\"Window.Plain\")", "QPushButton \"Plain\" was still visible"},
         [] { return Vel_Toolkit::waitForWidgetGone("Window.Ghost", 20); }},
        {"property",
         [] { return !Vel_Toolkit::waitForProperty("Window.Plain", "text", "X", 20); },
         {"waitForProperty(\"Window.Plain\")", "property \"text\" was \"Plain\"", "not \"X\""},
         [] { return Vel_Toolkit::widgetProperty("Window.Plain", "text").isValid(); }},
    };

    // Failures are recorded with EXPECT, not ASSERT, so one broken row does not keep the later
    // ones from running.
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.family);
        // Records count from 1, so 0 refuses none. A row that needs a refusal sets it inside its
        // own failing call.
        session.backend().refuseRecord(0);
        EXPECT_TRUE(c.fail()) << "the call did not fail";
        // Copied before the success call below empties the reason. As a std::string it also prints
        // as readable text in a failed expectation.
        const std::string reason = lastFailureReason().toStdString();
        for (const std::string& mention : c.mentions)
            EXPECT_NE(reason.find(mention), std::string::npos)
                << "reason: " << reason << "\nlacks: " << mention;
        // Lifts the refusal the failing call may have set; otherwise it could strike the success
        // call as well.
        session.backend().refuseRecord(0);
        EXPECT_TRUE(c.succeed()) << "the call did not succeed";
        EXPECT_EQ(lastFailureReason().toStdString(), "") << "a success clears the reason";
    }
}

// Texts of the application and of the caller that hold "%1", "%L1" or "%%" are reported as they
// are: a reason is never a format that such a text could take part in.
TEST_F(ReasonTable, PercentSignsInNamesTextsAndPropertiesAreReportedUnchanged) {
    // Places a percent sequence wherever a reason quotes foreign text: object name, property name,
    // property value, field text, file path and button text. If any of them served as a format for
    // QString::arg, "%1" or "%L1" would be replaced and the comparison would fail.
    QLayout* layout = window->centralWidget()->layout();
    auto* field = new QLineEdit("%2 left %%");
    field->setObjectName("Pct%1");
    // QLineEdit declares no property of this name, so Qt stores it as a dynamic one on this
    // object.
    field->setProperty("%2", QStringLiteral("%1 of %L1 %%"));
    layout->addWidget(field);
    // Has no object name, so only a quoted node can match it by its text. The row asks for
    // "filez", one letter off, to make the reason suggest the nearest text.
    auto* files = new QPushButton("%1 of %2 files");
    layout->addWidget(files);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString approved = QDir(folder.path()).filePath("%1 %L1 %% approved.png");
    // At 3x2 the image cannot match a grab of the button, so the comparison ends on the sizes and
    // the reason quotes both of them and the path.
    ASSERT_TRUE(QImage(3, 2, QImage::Format_ARGB32).save(approved, "PNG"));
    // Widgets added to a shown window stay hidden until shown.
    field->show();
    files->show();
    ASSERT_TRUE(vel_showAndActivate(window.get()));
    field->setFocus();
    // Read after the new widgets are shown, because laying them out can change the button's size,
    // and the expected text contains it.
    const QSize plain = window->findChild<QWidget*>("Plain")->size();

    // Unlike ReasonCase this holds the expected wording itself, not fragments, since a replaced
    // percent sequence could go unnoticed between fragments.
    struct PercentCase {
        const char* family;
        std::function<bool()> fail;
        QString reason;
        bool whole; // else the reason's start: what follows it depends on the window's widgets
    };
    // The expected texts are joined with + and not built with arg(), which would replace the "%1"
    // inside the approved path and spoil the expectation itself.
    const std::vector<PercentCase> cases = {
        // The recording backend plays no keys: the field keeps its text.
        {"fill", [] { return !Vel_Toolkit::Detail::fillWithin("Window.Pct%1", "%1 of %L1", 20); },
         "fill(\"Window.Pct%1\"): the field shows \"%2 left %%\" after 20 ms, not \"%1 of %L1\"",
         true},
        {"property named %2",
         [] { return !Vel_Toolkit::waitForProperty("Window.Pct%1", "%2", "x", 0); },
         "waitForProperty(\"Window.Pct%1\"): property \"%2\" was \"%1 of %L1 %%\" after 0 ms, "
         "not \"x\"",
         true},
        {"image path",
         [&] { return !Vel_Toolkit::compareWidgetImage("Window.Plain", approved, 0); },
         "compareWidgetImage(\"Window.Plain\"): the grab is " + QString::number(plain.width()) +
             "x" + QString::number(plain.height()) + ", the approved image \"" + approved +
             "\" 3x2",
         true},
        {"button text",
         [] { return !Vel_Toolkit::find("Window.'%1 of %2 filez'", nullptr).getWidget(); },
         "find(\"Window.'%1 of %2 filez'\"): node \"'%1 of %2 filez'\" matched nothing below "
         "QMainWindow \"Window\", the match of \"Window\"; nearest there: \"'%1 of %2 files'\"",
         false},
    };
    for (const PercentCase& c : cases) {
        SCOPED_TRACE(c.family);
        session.backend().refuseRecord(0);
        EXPECT_TRUE(c.fail()) << "the call did not fail";
        const QString reason = lastFailureReason();
        if (c.whole)
            EXPECT_EQ(reason.toStdString(), c.reason.toStdString());
        else
            EXPECT_TRUE(reason.startsWith(c.reason)) << reason.toStdString();
    }
}

// A long text of "%N" against a long expected value once made a reason of the one times the
// other; now a reason keeps its start and end within the bound and says its whole length.
TEST_F(ReasonTable, ALongTextAgainstALongValueGivesABoundedReason) {
    // The label's text is 2 x 4000 = 8000 characters. Were each "%4" replaced by the
    // 16000-character value, the reason would grow to 64 million characters.
    const int kLabelRepeats = 4000;
    const int kValueLength = 16000;
    auto* label = new QLabel(QString("%4").repeated(kLabelRepeats));
    label->setObjectName("Long");
    window->centralWidget()->layout()->addWidget(label);
    const QString value(kValueLength, QLatin1Char('x'));
    QElapsedTimer timer;
    timer.start();
    // With a bound of 0 ms the reason says "after 0 ms" on each run, which keeps its full length
    // predictable for the count below.
    EXPECT_FALSE(Vel_Toolkit::waitForProperty("Window.Long", "text", value, 0));
    const QString reason = lastFailureReason();
    // Far above what a bounded reason needs, so a slow machine does not fail the test. It is
    // checked after the call returns and cannot interrupt one that hangs.
    const qint64 hangBoundMs = 20000;
    EXPECT_LT(timer.elapsed(), hangBoundMs);
    EXPECT_LE(reason.size(), Vel_Toolkit::Detail::kMaxFailureReasonLength);
    EXPECT_TRUE(reason.startsWith("waitForProperty(\"Window.Long\"): property \"text\" was "
                                  "\"%4%4%4"))
        << reason.left(200).toStdString();
    // The closing quote after the last x shows that the cut is taken from the middle and the end
    // of the value survives.
    EXPECT_TRUE(reason.endsWith("xxxx\"")) << reason.right(200).toStdString();
    // The length before shortening: 73 characters of fixed wording with empty quotes, plus 8000
    // for the label's text and 16000 for the value, which makes 24073.
    const int whole =
        QString("waitForProperty(\"Window.Long\"): property \"text\" was \"\" after 0 ms, not \"\"")
            .size() +
        2 * kLabelRepeats + kValueLength;
    // The English locale groups the digits, so the note reads "24,073 characters in all" whatever
    // the machine's own locale is.
    EXPECT_TRUE(
        reason.contains("(" + QLocale(QLocale::English).toString(whole) + " characters in all)"))
        << reason.toStdString();
}

} // namespace
