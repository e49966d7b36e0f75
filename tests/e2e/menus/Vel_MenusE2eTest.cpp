// The menu functions on the sample application's real menus, with real XTest events: what was
// triggered, what was clicked, and that no popup (and no pressed key) is left behind.
#include "Vel_InputTap.h"
#include "Vel_SampleAppTest.h"
#include "Vel_ServerKeyState.h"

#include "Vel_FailureReason.h"
#include "Vel_KeyOperations.h"
#include "Vel_MenuItemState.h"
#include "Vel_Menus.h"
#include "Vel_PointerOperations.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"

#include "Rox_MenuBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include <X11/keysym.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Vel_Platform::INPUT;

const QString kBar = "MainWindow.MenuBar";
const QString kEnabledError =
    "Vel_ToolKit::isMenuBarItemEnabled - Error finding menu bar widget or menu item!";
const QString kCheckedError =
    "Vel_ToolKit::isMenuBarItemChecked - Error finding menu bar widget or menu item!";
const unsigned kLeftDown = 0x0002;
const unsigned short kEscape = 0x1B;

QString activePopupName() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup->objectName() : QString();
}

QPoint pixelOf(const INPUT& record) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return {static_cast<int>(static_cast<long long>(record.mi.dx) * screen.width() / 65536),
            static_cast<int>(static_cast<long long>(record.mi.dy) * screen.height() / 65536)};
}

bool isMouse(const INPUT& record) {
    return record.type == Vel_Platform::VEL_INPUT_MOUSE;
}

// Where each left press was made: the point of the move before it.
std::vector<QPoint> leftClickPoints(const std::vector<INPUT>& records) {
    std::vector<QPoint> points;
    QPoint at;
    for (const INPUT& record : records) {
        if (!isMouse(record))
            continue;
        if (record.mi.dwFlags & 0x8000)
            at = pixelOf(record);
        if (record.mi.dwFlags & kLeftDown)
            points.push_back(at);
    }
    return points;
}

std::vector<INPUT> keyRecords(const std::vector<INPUT>& records) {
    std::vector<INPUT> keys;
    for (const INPUT& record : records) {
        if (!isMouse(record))
            keys.push_back(record);
    }
    return keys;
}

// How many times Escape was pressed and released, one tap after the other; -1 when the keys are
// anything else. The popups close one Escape at a time, each only while one is still open.
int escapeTaps(const std::vector<INPUT>& keys) {
    if (keys.size() % 2 != 0)
        return -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        const bool up = (keys[i].ki.dwFlags & Vel_Platform::VEL_KEYEVENTF_KEYUP) != 0;
        if (isMouse(keys[i]) || keys[i].ki.wVk != kEscape || up != (i % 2 == 1))
            return -1;
    }
    return static_cast<int>(keys.size() / 2);
}

// Counts the Escape presses that reach a widget.
class EscapeCounter : public QObject {
public:
    explicit EscapeCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++count;
        return false;
    }
    int count = 0;
};

QRect screenRectOf(QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

class MenusE2e : public Vel_SampleAppTest {
protected:
    void TearDown() override {
        // Close whatever popup a failed step (or a mismatch, on purpose) left open.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_FALSE(vel_isKeyDownOnServer(XK_Escape)) << "Escape was left down";
    }

    QMenu* menu(const QString& name) const { return window->findChild<QMenu*>(name); }
};

TEST_F(MenusE2e, MenuBarSelectOfAThreeLevelPathTriggersItAndClosesThePopups) {
    Vel_InputTap tap;
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::menuBarSelect(kBar, "File.Export.Image.PNG"));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
    EXPECT_EQ(window->events(), QStringList{"triggered:PNG"});
    const std::vector<QPoint> clicks = leftClickPoints(tap.records());
    ASSERT_EQ(clicks.size(), 4u) << "File on the bar, Export, Image, PNG";
    EXPECT_TRUE(screenRectOf(window->hostMenuBar()).contains(clicks[0]));
    EXPECT_TRUE(keyRecords(tap.records()).empty());
}

TEST_F(MenusE2e, WithTheFirstMenuOpenOnlyTheRestIsClicked) {
    Vel_InputTap tap;
    inAutomationTask([&] {
        ASSERT_TRUE(Vel_Toolkit::menuBarSelect(kBar, "File"));
        ASSERT_EQ(activePopupName(), "File");
        const QRect fileMenu = screenRectOf(menu("File"));
        tap.clear();
        EXPECT_TRUE(Vel_Toolkit::menuBarSelect(kBar, "File.Export.Image.PNG"));
        const std::vector<QPoint> clicks = leftClickPoints(tap.records());
        ASSERT_EQ(clicks.size(), 3u) << "Export, Image and PNG only";
        EXPECT_TRUE(fileMenu.contains(clicks[0])) << "Export is clicked in the open File menu";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
    EXPECT_EQ(window->events(), QStringList{"triggered:PNG"});
}

TEST_F(MenusE2e, AnEmptyPathSendsNothing) {
    Vel_InputTap tap;
    inAutomationTask([&] { EXPECT_FALSE(Vel_Toolkit::menuBarSelect(kBar, "")); });
    EXPECT_TRUE(tap.records().empty());
    EXPECT_TRUE(window->events().isEmpty());
}

TEST_F(MenusE2e, SubMenuBarSelectTriggersTheActionWithoutClicking) {
    Vel_InputTap tap;
    inAutomationTask([&] {
        EXPECT_EQ(Vel_Toolkit::subMenuBarSelect("File.Export.Image.PNG"), 0);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
    EXPECT_EQ(window->events(), QStringList{"triggered:PNG"});
    EXPECT_TRUE(leftClickPoints(tap.records()).empty());
    EXPECT_TRUE(keyRecords(tap.records()).empty()) << "no popup was open, so no Escape";
}

struct CodeCase {
    const char* path;
    int code;
};

class SubMenuCodesE2e : public MenusE2e, public testing::WithParamInterface<CodeCase> {};

// An open menu shows whether the popups were closed (failures) or left alone (nothing to do).
TEST_P(SubMenuCodesE2e, FailuresCloseThePopupsAndTriggerNothing) {
    const CodeCase& c = GetParam();
    inAutomationTask([&] {
        ASSERT_TRUE(Vel_Toolkit::menuBarSelect(kBar, "View"));
        ASSERT_EQ(activePopupName(), "View");
        Vel_InputTap tap;
        EXPECT_EQ(Vel_Toolkit::subMenuBarSelect(c.path), c.code);
        if (c.code == 0) {
            EXPECT_TRUE(tap.records().empty()) << "nothing is done";
            EXPECT_EQ(activePopupName(), "View");
        } else {
            // One closes the menu, one ends the menu bar's keyboard navigation.
            EXPECT_EQ(escapeTaps(keyRecords(tap.records())), 2);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    });
    EXPECT_TRUE(window->events().isEmpty()) << window->events().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Codes, SubMenuCodesE2e,
                         testing::Values(CodeCase{"Edit.Undo", -2}, CodeCase{"Edit.Secret", -2},
                                         CodeCase{"Edit.NoSuchItem", -3},
                                         CodeCase{"NoSuchMenu.NoSuchItem", -1},
                                         CodeCase{"File.Export", 0}));

struct StateCase {
    bool checked; // IsMenuBarItemChecked, else isMenuBarItemEnabled
    const char* path;
    const char* result; // null: the error text
    size_t menusOpened;
};

class ItemStateE2e : public MenusE2e, public testing::WithParamInterface<StateCase> {};

TEST_P(ItemStateE2e, ReadsTheStateAndClosesThePopups) {
    const StateCase& c = GetParam();
    Vel_InputTap tap;
    QString result;
    inAutomationTask([&] {
        result = c.checked ? Vel_Toolkit::IsMenuBarItemChecked(kBar, c.path)
                           : Vel_Toolkit::isMenuBarItemEnabled(kBar, c.path);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
    const QString error = c.checked ? kCheckedError : kEnabledError;
    EXPECT_EQ(result, c.result ? QString::fromLatin1(c.result) : error);
    EXPECT_EQ(leftClickPoints(tap.records()).size(), c.menusOpened);
    EXPECT_TRUE(window->events().isEmpty()) << "reading a state triggers nothing";
}

INSTANTIATE_TEST_SUITE_P(States, ItemStateE2e,
                         testing::Values(StateCase{false, "File.Save", "True", 1},
                                         StateCase{false, "Edit.Undo", "False", 1},
                                         StateCase{false, "File.Export.Image.PNG", "True", 3},
                                         StateCase{true, "Edit.WordWrap", "True", 1},
                                         StateCase{true, "View.ShowGrid", "False", 1},
                                         StateCase{false, "File.NoSuchItem", nullptr, 1},
                                         StateCase{true, "Edit.NoSuchItem", nullptr, 1}));

struct ListCase {
    const char* path;
    std::vector<std::pair<QString, bool>> items;
    bool result;
    const char* openAfter; // the popup left open, or "" for none
};

class EnabledStateListE2e : public MenusE2e, public testing::WithParamInterface<ListCase> {};

TEST_P(EnabledStateListE2e, ClosesThePopupsOnlyWhenAllMatch) {
    const ListCase& c = GetParam();
    Vel_Toolkit::MenuItemAndStateList items;
    for (const auto& pair : c.items)
        items.append(pair.first, pair.second);
    inAutomationTask([&] {
        EXPECT_EQ(Vel_Toolkit::checkEnabledStateOfMenuBarItems(c.path, items), c.result);
        EXPECT_EQ(activePopupName(), QString::fromLatin1(c.openAfter));
    });
    EXPECT_TRUE(window->events().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EnabledStateListE2e,
    testing::Values(
        ListCase{"MenuBar.Edit", {}, true, ""},
        ListCase{
            "MenuBar.Edit", {{"Undo", false}, {"Uppercase", true}, {"WordWrap", true}}, true, ""},
        ListCase{"MenuBar.File.Export", {{"Image", true}, {"PlainText", true}}, true, ""},
        ListCase{"MenuBar.Edit", {{"Undo", true}, {"Uppercase", true}}, false, "Edit"}));

TEST_F(MenusE2e, ContextMenuSelectTriggersTheContextAction) {
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::contextMenuSelect("MainWindow.ContextArea", "ContextMenu.Copy"));
    });
    // The result tells that the click was sent; under load it may still be on its way.
    const QStringList expected{"contextMenu:ContextArea", "triggered:Copy"};
    vel_waitUntil([&] { return window->events() == expected; });
    EXPECT_EQ(window->events(), expected);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MenusE2e, AContextMenuItemThatIsNotThereLeavesNoMenuOpen) {
    bool chosen = true;
    QString reason;
    inAutomationTask([&] {
        chosen = Vel_Toolkit::contextMenuSelect("MainWindow.ContextArea", "ContextMenu.Nope");
        reason = Vel_Toolkit::lastFailureReason();
    });
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(reason.startsWith("contextMenuSelect(\"ContextMenu.Nope\")"))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains("Nope")) << reason.toStdString();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(window->events(), QStringList{"contextMenu:ContextArea"});
}

struct ContextFailureCase {
    const char* target;
    const char* item;
    bool rightClicks;   // the target was found, so its menu opened and was closed again
    const char* reason; // a part of the reason
};

class ContextMenuFailuresE2e : public MenusE2e,
                               public testing::WithParamInterface<ContextFailureCase> {};

// A context menu's item is chosen in the menu the right click opened, or not at all: an item of
// the same name in the menu bar is never clicked instead.
TEST_P(ContextMenuFailuresE2e, FailWithTheirReasonAndChooseNothingElsewhere) {
    const ContextFailureCase& c = GetParam();
    Vel_InputTap tap;
    bool chosen = true;
    QString reason;
    inAutomationTask([&] {
        chosen = Vel_Toolkit::contextMenuSelect(c.target, c.item);
        reason = Vel_Toolkit::lastFailureReason();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << activePopupName().toStdString();
    });
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(reason.contains(QString::fromLatin1(c.reason))) << reason.toStdString();
    const std::vector<INPUT> records = tap.records();
    EXPECT_TRUE(leftClickPoints(records).empty()) << "nothing was clicked in another menu";
    if (c.rightClicks) {
        EXPECT_EQ(escapeTaps(keyRecords(records)), 1) << "the menu it opened is closed";
        EXPECT_EQ(window->events(), QStringList{"contextMenu:ContextArea"});
    } else {
        EXPECT_TRUE(records.empty()) << "a target that names nothing gets no input";
        EXPECT_TRUE(window->events().isEmpty());
    }
    EXPECT_FALSE(menu("ContextMenu")->isVisible());
    EXPECT_FALSE(menu("View")->isVisible());
    EXPECT_FALSE(menu("File")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContextMenuFailuresE2e,
    testing::Values(
        // A misspelt target: the menu bar's View menu must not be opened instead.
        ContextFailureCase{"MainWindow.ContextAreaa", "View", false,
                           "nothing to right-click: node \"ContextAreaa\""},
        // Items of the menu bar, not of the context menu.
        ContextFailureCase{"MainWindow.ContextArea", "View", true,
                           "holds no item \"View\" (it holds: Copy, Paste, Delete)"},
        ContextFailureCase{"MainWindow.ContextArea", "ContextMenu.Save", true,
                           "holds no item \"Save\""},
        // A path whose menu is not the one that opened.
        ContextFailureCase{"MainWindow.ContextArea", "File.Copy", true,
                           "which \"File\" does not name"}));

// Right after a context menu was closed with Escape, the next right click on the same place is
// not taken for the second half of a double click (which closes the menu it opens at once), and
// the menu, hidden and kept for the next request, is read once it shows again.
TEST_F(MenusE2e, TheSameContextMenuWorksTwiceAfterAnEscapeClosedIt) {
    inAutomationTask([&] {
        // From elsewhere, read there by the application, so that an earlier test's press on the
        // area does not make this one a double click.
        QWidget* apply = window->findChild<QWidget*>("ApplyButton");
        ASSERT_TRUE(Vel_Toolkit::mouseMove("MainWindow.ApplyButton"));
        ASSERT_TRUE(vel_waitUntil([apply] { return apply->underMouse(); }));
        ASSERT_TRUE(Vel_Toolkit::mouseRightClick("MainWindow.ContextArea"));
        ASSERT_TRUE(vel_waitUntil([] { return activePopupName() == "ContextMenu"; }));
        ASSERT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_Escape, false));
        for (const char* item : {"ContextMenu.Copy", "Paste"}) {
            SCOPED_TRACE(item);
            EXPECT_TRUE(Vel_Toolkit::contextMenuSelect("MainWindow.ContextArea", item))
                << Vel_Toolkit::lastFailureReason().toStdString();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    });
    const QStringList expected{"contextMenu:ContextArea", "contextMenu:ContextArea",
                               "triggered:Copy", "contextMenu:ContextArea", "triggered:Paste"};
    vel_waitUntil([&] { return window->events() == expected; });
    EXPECT_EQ(window->events(), expected);
}

TEST_F(MenusE2e, ClosingPopupsClosesThreeLevelsInOnePassAndGivesTheFocusBack) {
    window->nameEdit()->setFocus();
    ASSERT_TRUE(vel_waitUntil([this] { return window->nameEdit()->hasFocus(); }));
    Vel_InputTap tap;
    inAutomationTask([&] {
        ASSERT_TRUE(Vel_Toolkit::menuBarSelect(kBar, "File.Export.Image"));
        ASSERT_EQ(activePopupName(), "Image");
        tap.clear();
        Vel_Toolkit::Detail::closePopups();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(vel_isKeyDownOnServer(XK_Escape));
        // Three Escapes leave the menu bar in keyboard navigation; a fourth ends it.
        EXPECT_EQ(escapeTaps(tap.records()), 4);
        EXPECT_EQ(QApplication::focusWidget(), window->nameEdit());
        // Typed text reaches the line edit instead of opening menus by their mnemonics.
        EXPECT_TRUE(Vel_Toolkit::keyType("fev", false));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
    // Under load the last key may still be on its way when the settle ends.
    vel_waitUntil([this] { return window->nameEdit()->text() == "fev"; });
    EXPECT_EQ(window->nameEdit()->text(), "fev");
    EXPECT_TRUE(window->events().isEmpty());
}

// With no popup open, closing them sends nothing: an Escape would reach the window below.
TEST_F(MenusE2e, ClosingPopupsWithNoneOpenSendsNothing) {
    Vel_InputTap tap;
    inAutomationTask([&] { Vel_Toolkit::Detail::closePopups(); });
    EXPECT_TRUE(tap.records().empty());
}

// A walk refused at a disabled item closes its menu and ends the menu bar's navigation, and no
// Escape goes on to the form that had the focus (where it would close or discard things).
TEST_F(MenusE2e, ARefusedWalkSendsNoEscapeToTheFormBehindTheMenus) {
    window->nameEdit()->setFocus();
    ASSERT_TRUE(vel_waitUntil([this] { return window->nameEdit()->hasFocus(); }));
    EscapeCounter reachedForm(window->nameEdit());
    Vel_InputTap tap;
    inAutomationTask([&] {
        EXPECT_FALSE(Vel_Toolkit::menuBarSelect(kBar, "Edit.Undo"));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
    EXPECT_EQ(escapeTaps(keyRecords(tap.records())), 2);
    EXPECT_EQ(reachedForm.count, 0);
    EXPECT_EQ(QApplication::focusWidget(), window->nameEdit());
    EXPECT_TRUE(window->events().isEmpty()) << window->events().join(", ").toStdString();
}

// A walk whose click fails closes the menus it opened: the next click on the window is not
// refused for a menu left on top.
TEST_F(MenusE2e, AWalkWhoseClickFailsClosesTheMenusItOpened) {
    inAutomationTask([&] {
        EXPECT_FALSE(Vel_Toolkit::menuBarSelect(kBar, "File.NoSuchItem"));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.ApplyButton"))
            << Vel_Toolkit::lastFailureReason().toStdString();
    });
    EXPECT_EQ(window->events(), QStringList{"clicked:ApplyButton"});
}

} // namespace
