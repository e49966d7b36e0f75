// Menu selection on the recording backend: what is clicked, what is triggered directly, the
// result codes, and the Escape presses that close popups.
#include "Vel_MenuTestFixture.h"

#include "Vel_FailureReason.h"
#include "Vel_Menus.h"

#include "Rox_MenuBar.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

namespace {

using Vel_Platform::INPUT;

const unsigned kMove = 0xC001;
const unsigned short kEscape = 0x1B;

// Absolute coordinates as the device computes them for the 1920 x 1080 recording screen.
INPUT moveRecord(const QPoint& p) {
    const double sx = 65536.0 / 1920, sy = 65536.0 / 1080;
    return vel_mouseRecord(static_cast<int>(p.x() * sx + sx * 0.5),
                           static_cast<int>(p.y() * sy + sy * 0.5), kMove);
}

// The pixel of the last move before each left press.
std::vector<QPoint> leftClickPoints(const std::vector<INPUT>& records) {
    std::vector<QPoint> points;
    QPoint at;
    for (const INPUT& record : records) {
        if (record.type != Vel_Platform::VEL_INPUT_MOUSE)
            continue;
        if (record.mi.dwFlags & 0x8000)
            at = QPoint(static_cast<int>(record.mi.dx * 1920LL / 65536),
                        static_cast<int>(record.mi.dy * 1080LL / 65536));
        if (record.mi.dwFlags & 0x0002)
            points.push_back(at);
    }
    return points;
}

std::vector<INPUT> leftClickAt(const QPoint& p) {
    return {moveRecord(p), vel_mouseRecord(0, 0, 0x0002), vel_mouseRecord(0, 0, 0x0004)};
}

// One click: a pointer-wait pass and the long settle.
constexpr unsigned long long kClickYields = 1 + 101;
constexpr unsigned long long kPopupWaitYields = 100000;

using MenuSelection = MenuFixture;

TEST_F(MenuSelection, AnEmptyPathSelectsNothingAndSendsNothing) {
    EXPECT_FALSE(Vel_Toolkit::menuBarSelect("Window.TestBar", ""));
    EXPECT_FALSE(Vel_Toolkit::menuBarSelect("Window.TestBar", QString()));
    EXPECT_TRUE(session.records().empty());
    EXPECT_EQ(yields.count(), 0u);
}

TEST_F(MenuSelection, AnOpenMenuIsSkippedAndTheNextItemIsClickedInIt) {
    openTools();
    const QPoint runCentre = centreOfAction(tools, run);
    EXPECT_TRUE(Vel_Toolkit::menuBarSelect("Window.TestBar", "Tools.Run"));
    EXPECT_EQ(session.records(), leftClickAt(runCentre));
    // No popup is named after the last item, so its wait runs to the bound.
    EXPECT_EQ(yields.count(), kClickYields + kPopupWaitYields);
}

TEST_F(MenuSelection, TheFirstItemIsClickedOnTheMenuBarAndTheResultIsTheLastClicks) {
    const QPoint title = centreOfAction(bar, tools->menuAction());
    // Nothing opens on the recording backend: the second item is not on screen to be clicked.
    EXPECT_FALSE(Vel_Toolkit::menuBarSelect("Window.TestBar", "Tools.Run"));
    EXPECT_EQ(session.records(), leftClickAt(title));
    EXPECT_EQ(yields.count(), kClickYields + 2 * kPopupWaitYields);
}

TEST_F(MenuSelection, TheWaitEndsWhenThePopupNamedAfterTheItemIsActive) {
    // The application opens the popup as soon as the title is clicked.
    Vel_ScopedYieldHook opensOnClick([this] {
        if (session.records().size() >= 3 && !tools->isVisible())
            tools->popup(QPoint(150, 150));
    });
    EXPECT_TRUE(Vel_Toolkit::menuBarSelect("Window.TestBar", "Tools"));
    EXPECT_EQ(session.records(), leftClickAt(centreOfAction(bar, tools->menuAction())));
    EXPECT_EQ(yields.count(), kClickYields + 1);
}

struct SubMenuCase {
    const char* path;
    int code;
    const char* triggers; // object name of the action triggered, or ""
    unsigned long long yields;
};

class SubMenuSelection : public MenuFixture, public testing::WithParamInterface<SubMenuCase> {};

TEST_P(SubMenuSelection, GivesItsCodeAndTriggersOnlyOnSuccess) {
    const SubMenuCase& c = GetParam();
    EXPECT_EQ(Vel_Toolkit::subMenuBarSelect(c.path), c.code);
    const QStringList expected =
        *c.triggers ? QStringList{QString::fromLatin1(c.triggers)} : QStringList{};
    EXPECT_EQ(triggered, expected);
    // No popup is open: closing them, on success or failure, sends nothing.
    EXPECT_TRUE(session.records().empty());
    EXPECT_EQ(yields.count(), c.yields);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SubMenuSelection,
    testing::Values(
        // Success: triggered directly, after closing the popups (none).
        SubMenuCase{"Tools.Run", 0, "Run", 0}, SubMenuCase{"Tools.rUN nOW", 0, "Run", 0},
        SubMenuCase{"Window.TestBar.Tools.Run", 0, "Run", 0},
        SubMenuCase{"Tools.More Things.Deep", 0, "Deep", 100},
        SubMenuCase{"More.deep item", 0, "Deep", 0},
        // The last item names an enabled widget: nothing at all is done.
        SubMenuCase{"Tools.More", 0, "", 0}, SubMenuCase{"Plain", 0, "", 0},
        // Nothing names an enabled widget.
        SubMenuCase{"Nothing.AtAll", -1, "", 0}, SubMenuCase{"Off.Run", -1, "", 0},
        SubMenuCase{"", -1, "", 0},
        // Hidden or disabled actions.
        SubMenuCase{"Tools.Old Stuff", -2, "", 0}, SubMenuCase{"Tools.Hidden", -2, "", 0},
        // Not in the menu, or not a menu.
        SubMenuCase{"Tools.Missing", -3, "", 0}, SubMenuCase{"Tools.run", -3, "", 0},
        SubMenuCase{"Tools.", -3, "", 0}, SubMenuCase{"Plain.Run", -3, "", 0},
        SubMenuCase{"Tools.Run Now.Deep", -3, "", 100}),
    [](const testing::TestParamInfo<SubMenuCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST_F(MenuSelection, SubMenuSelectClosesThePopupsBeforeTriggering) {
    openTools();
    EscapeClosesPopups application(session);
    EXPECT_EQ(Vel_Toolkit::subMenuBarSelect("Tools.Run"), 0);
    ASSERT_EQ(triggered, QStringList{"Run"});
    // One Escape closed the one popup.
    EXPECT_EQ(recordsAtTrigger, std::vector<size_t>{vel_tap(0x1B).size()});
    EXPECT_EQ(popupAtTrigger, std::vector<bool>{false});
}

TEST_F(MenuSelection, SubMenuSelectClosesThePopupsBeforeFailing) {
    openTools();
    EscapeClosesPopups application(session);
    EXPECT_EQ(Vel_Toolkit::subMenuBarSelect("Tools.Old"), -2);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(triggered.isEmpty());
}

using ClosingPopups = MenuFixture;

// An Escape with no popup open would go to the window below.
TEST_F(ClosingPopups, WithNoneOpenNothingIsSent) {
    Vel_Toolkit::Detail::closePopups();
    EXPECT_TRUE(session.records().empty());
    EXPECT_EQ(yields.count(), 0u);
}

TEST_F(ClosingPopups, EscapeIsTappedOnceAtATimeWhileAPopupStaysOpen) {
    openTools();
    // The popup gives way only to the fourth Escape.
    size_t escapes = 0;
    Vel_ScopedYieldHook lateClose([&] {
        escapes = 0;
        for (const INPUT& record : session.records())
            escapes += record.type == Vel_Platform::VEL_INPUT_KEYBOARD && record.ki.dwFlags == 0;
        if (escapes >= 4 && tools->isVisible())
            tools->close();
    });
    Vel_Toolkit::Detail::closePopups();
    EXPECT_EQ(session.records(), closingRecords(4));
    EXPECT_EQ(yields.count(), 4 * kClosingYields);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ClosingPopups, APopupThatNeverClosesGetsAtMostAHundredEscapes) {
    openTools();
    Vel_Toolkit::Detail::closePopups();
    EXPECT_EQ(session.records(), closingRecords(100));
    EXPECT_EQ(yields.count(), 100 * kClosingYields);
}

class MenuBarNavigation : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        bar->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), bar);
    }
    // One pass after the closing pass: a settled Escape, the yield.
    static constexpr unsigned long long kPassYields = 101 + 1;
};

TEST_F(MenuBarNavigation, EscapeIsPressedUntilTheMenuBarGivesTheFocusBack) {
    // No popup is open: the Escapes are the navigation's, and the second ends it, as if the
    // first had gone astray.
    auto* plain = window->findChild<QPushButton*>("Plain");
    Vel_ScopedYieldHook application([&] {
        size_t presses = 0;
        for (const INPUT& record : session.records())
            presses += record.ki.dwFlags == 0;
        if (presses == 2 && bar->hasFocus())
            plain->setFocus();
    });
    Vel_Toolkit::Detail::closePopups();
    EXPECT_EQ(session.records(), closingRecords(2));
    EXPECT_EQ(yields.count(), 2 * kPassYields);
}

TEST_F(MenuBarNavigation, AMenuBarThatKeepsTheFocusGetsAtMostAHundredEscapes) {
    Vel_Toolkit::Detail::closePopups();
    EXPECT_EQ(session.records(), closingRecords(100));
    EXPECT_EQ(yields.count(), 100 * kPassYields);
}

TEST_F(MenuSelection, ContextMenuSelectRightClicksTheTargetThenLeftClicksTheItem) {
    auto* plain = window->findChild<QPushButton*>("Plain");
    const QPoint plainCentre = plain->mapToGlobal(plain->rect().center());
    // The application opens its context menu on the right click.
    Vel_ScopedYieldHook opensOnRightClick([&] {
        const std::vector<INPUT> records = session.records();
        if (records.size() == 3 && !tools->isVisible())
            tools->popup(plainCentre);
    });
    EXPECT_TRUE(Vel_Toolkit::contextMenuSelect("Window.Plain", "Tools.Run"));
    const std::vector<INPUT> rightClick{moveRecord(plainCentre), vel_mouseRecord(0, 0, 0x0008),
                                        vel_mouseRecord(0, 0, 0x0010)};
    EXPECT_EQ(session.records(), vel_join({rightClick, leftClickAt(centreOfAction(tools, run))}));
    // The popup opened during the right click's settle: the wait ends at its first look.
    EXPECT_EQ(yields.count(), 2 * kClickYields);
}

TEST_F(MenuSelection, ContextMenuSelectWaitsForTheContextMenuToOpen) {
    auto* plain = window->findChild<QPushButton*>("Plain");
    // The application is slow: the menu opens only at the tenth yield after the settle.
    int yieldsAfterClick = 0;
    Vel_ScopedYieldHook slowMenu([&] {
        if (session.records().size() == 3 && ++yieldsAfterClick == 101 + 10)
            tools->popup(plain->mapToGlobal(plain->rect().center()));
    });
    EXPECT_TRUE(Vel_Toolkit::contextMenuSelect("Window.Plain", "Tools.Run"));
    EXPECT_EQ(leftClickPoints(session.records()).back(), centreOfAction(tools, run));
    EXPECT_EQ(yields.count(), kClickYields + 10 + kClickYields);
}

TEST_F(MenuSelection, ContextMenuSelectFailsWhenNoMenuOpens) {
    EXPECT_FALSE(Vel_Toolkit::contextMenuSelect("Window.Plain", "Tools.Run"));
    EXPECT_EQ(yields.count(), kClickYields + kPopupWaitYields) << "the wait is bounded";
    // A target that is not found is not waited for.
    yields.reset();
    EXPECT_FALSE(Vel_Toolkit::contextMenuSelect("Window.Nothing", "Window.Nothing"));
    EXPECT_EQ(yields.count(), 0u);
}

// What a failing context-menu selection sends.
enum class ContextSent { Nothing, RightClick, RightClickAndEscape };

struct ContextFailureCase {
    const char* target;
    const char* item;
    ContextSent sent; // the application opens Tools on the right click unless only it is sent
    const char* reason;
};

class ContextMenuFailures : public MenuFixture,
                            public testing::WithParamInterface<ContextFailureCase> {};

// The item is looked for in the menu the right click opened and nowhere else: each failure says
// why, sends nothing after the right click but the Escape that closes that menu, and triggers
// nothing. A target or item that names nothing gets no input at all.
TEST_P(ContextMenuFailures, GiveTheirReasonAndCloseTheMenuTheyOpened) {
    const ContextFailureCase& c = GetParam();
    auto* plain = window->findChild<QPushButton*>("Plain");
    const QPoint plainCentre = plain->mapToGlobal(plain->rect().center());
    // The application: Tools opens on the right click, and the Escape after it closes it.
    bool opened = false;
    bool closed = false;
    Vel_ScopedYieldHook application([&] {
        const std::vector<INPUT> records = session.records();
        if (c.sent != ContextSent::RightClick && !opened && records.size() == 3) {
            tools->popup(plainCentre);
            opened = true;
        }
        if (opened && !closed && records.size() > 3 &&
            records[3].type == Vel_Platform::VEL_INPUT_KEYBOARD) {
            tools->close();
            closed = true;
        }
    });
    EXPECT_FALSE(Vel_Toolkit::contextMenuSelect(c.target, c.item));
    EXPECT_EQ(Vel_Toolkit::lastFailureReason().toStdString(), c.reason);
    const std::vector<INPUT> rightClick{moveRecord(plainCentre), vel_mouseRecord(0, 0, 0x0008),
                                        vel_mouseRecord(0, 0, 0x0010)};
    switch (c.sent) {
    case ContextSent::Nothing:
        EXPECT_TRUE(session.records().empty());
        EXPECT_EQ(yields.count(), 0u);
        break;
    case ContextSent::RightClick:
        EXPECT_EQ(session.records(), rightClick);
        break;
    case ContextSent::RightClickAndEscape:
        EXPECT_EQ(session.records(), vel_join({rightClick, closingRecords(1)}));
        break;
    }
    EXPECT_TRUE(triggered.isEmpty());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, ContextMenuFailures,
    testing::Values(
        ContextFailureCase{"Window.Nothing", "Tools.Run", ContextSent::Nothing,
                           "contextMenuSelect(\"Tools.Run\"): nothing to right-click: node "
                           "\"Nothing\" matched nothing below QMainWindow \"Window\", the match "
                           "of \"Window\"; nearest there: \"Plain\", \"Tools\", \"Off\", "
                           "\"More\", \"TestBar\" (and 1 more)"},
        ContextFailureCase{"Window.Plain", "", ContextSent::Nothing,
                           "contextMenuSelect(\"\"): the item names nothing (it is empty or "
                           "holds an empty node)"},
        ContextFailureCase{"Window.Plain", "Tools.", ContextSent::Nothing,
                           "contextMenuSelect(\"Tools.\"): the item names nothing (it is empty "
                           "or holds an empty node)"},
        ContextFailureCase{"Window.Plain", "Tools.Run", ContextSent::RightClick,
                           "contextMenuSelect(\"Tools.Run\"): the right click on "
                           "\"Window.Plain\" opened no menu"},
        ContextFailureCase{"Window.Plain", "Tools.Missing", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"Tools.Missing\"): the right click on "
                           "\"Window.Plain\": the menu it opened holds no item \"Missing\" (it "
                           "holds: Run Now, Old Stuff, Toggle, Unticked, More Things)"},
        // Texts are matched as the menu walk matches them, case and all.
        ContextFailureCase{"Window.Plain", "run now", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"run now\"): the right click on \"Window.Plain\": "
                           "the menu it opened holds no item \"run now\" (it holds: Run Now, Old "
                           "Stuff, Toggle, Unticked, More Things)"},
        // An item of a sub-menu is not one of the menu that opened.
        ContextFailureCase{"Window.Plain", "Deep", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"Deep\"): the right click on \"Window.Plain\": the "
                           "menu it opened holds no item \"Deep\" (it holds: Run Now, Old Stuff, "
                           "Toggle, Unticked, More Things)"},
        ContextFailureCase{"Window.Plain", "Tools.More.Deep", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"Tools.More.Deep\"): the right click on "
                           "\"Window.Plain\": it opened QMenu \"Tools\", which \"Tools.More\" "
                           "does not name"},
        // Another menu's item: the plain menu bar's Tools title is not clicked instead.
        ContextFailureCase{"Window.Plain", "PlainBar.Tools", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"PlainBar.Tools\"): the right click on "
                           "\"Window.Plain\": it opened QMenu \"Tools\", which \"PlainBar\" does "
                           "not name"},
        ContextFailureCase{"Window.Plain", "Old Stuff", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"Old Stuff\"): the right click on "
                           "\"Window.Plain\": item \"Old Stuff\" of the menu it opened is "
                           "disabled"},
        ContextFailureCase{"Window.Plain", "Tools.Hidden", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"Tools.Hidden\"): the right click on "
                           "\"Window.Plain\": item \"Hidden\" of the menu it opened is hidden"},
        // A path of the menu's items: each later node is read in the sub-menu before it, and
        // nothing on the way is clicked when a node names nothing there.
        ContextFailureCase{"Window.Plain", "More Things.Nope", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"More Things.Nope\"): the right click on "
                           "\"Window.Plain\": the sub-menu \"More Things\" holds no item "
                           "\"Nope\" (it holds: Deep Item)"},
        ContextFailureCase{"Window.Plain", "Run Now.Deep", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"Run Now.Deep\"): the right click on "
                           "\"Window.Plain\": item \"Run Now\" of the menu it opened opens no "
                           "sub-menu, so it holds no item \"Deep\""},
        ContextFailureCase{"Window.Plain", "Old Stuff.Deep", ContextSent::RightClickAndEscape,
                           "contextMenuSelect(\"Old Stuff.Deep\"): the right click on "
                           "\"Window.Plain\": item \"Old Stuff\" of the menu it opened is "
                           "disabled"}),
    [](const testing::TestParamInfo<ContextFailureCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// A menu that the application closes as soon as it showed it (as a press read as the second of
// a double click makes it do) is named in the reason; nothing is clicked or sent after it.
TEST_F(MenuSelection, ContextMenuSelectTellsOfAMenuClosedAgainAtOnce) {
    auto* plain = window->findChild<QPushButton*>("Plain");
    bool shown = false;
    Vel_ScopedYieldHook opensAndCloses([&] {
        if (session.records().size() == 3 && !shown) {
            tools->popup(plain->mapToGlobal(plain->rect().center()));
            tools->close();
            shown = true;
        }
    });
    EXPECT_FALSE(Vel_Toolkit::contextMenuSelect("Window.Plain", "Tools.Run"));
    EXPECT_EQ(Vel_Toolkit::lastFailureReason().toStdString(),
              "contextMenuSelect(\"Tools.Run\"): the right click on \"Window.Plain\" opened QMenu "
              "\"Tools\", which the application closed again at once");
    EXPECT_EQ(session.records().size(), 3u) << "the right click only";
    EXPECT_TRUE(triggered.isEmpty());
}

// Each way of writing an item of the menu that opened clicks that item and no other.
TEST_F(MenuSelection, ContextMenuSelectReadsTheItemInTheMenuThatOpened) {
    auto* plain = window->findChild<QPushButton*>("Plain");
    const QPoint plainCentre = plain->mapToGlobal(plain->rect().center());
    struct Case {
        const char* item;
        QAction* clicked;
    };
    for (const Case& c : {Case{"Tools.Run", run}, Case{"Run", run}, Case{"Run Now", run},
                          Case{"Window.Tools.Run", run}, Case{"Toggle", toggle},
                          Case{"Tools.More Things", more->menuAction()}}) {
        SCOPED_TRACE(c.item);
        session.clear();
        QCursor::setPos(0, 0);
        Vel_ScopedYieldHook opensOnRightClick([&] {
            if (session.records().size() == 3 && !tools->isVisible())
                tools->popup(plainCentre);
        });
        EXPECT_TRUE(Vel_Toolkit::contextMenuSelect("Window.Plain", c.item))
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_EQ(Vel_Toolkit::lastFailureReason().toStdString(), "");
        EXPECT_EQ(leftClickPoints(session.records()),
                  std::vector<QPoint>{centreOfAction(tools, c.clicked)});
        tools->close();
    }
}

// A path of the menu's items by text or object name: the sub-menu is opened as a person opens
// it, by a click on its item, and the item is clicked in it once it shows.
TEST_F(MenuSelection, ContextMenuSelectOpensTheSubMenuOfAPathAndClicksTheItemInIt) {
    auto* plain = window->findChild<QPushButton*>("Plain");
    const QPoint plainCentre = plain->mapToGlobal(plain->rect().center());
    for (const char* item : {"More Things.Deep Item", "More.Deep", "More Things.Deep"}) {
        SCOPED_TRACE(item);
        session.clear();
        QCursor::setPos(0, 0);
        QPoint moreItem;
        // The application: Tools opens on the right click, More on the click on its item.
        Vel_ScopedYieldHook application([&] {
            const size_t records = session.records().size();
            if (records == 3 && !tools->isVisible()) {
                tools->popup(plainCentre);
                moreItem = centreOfAction(tools, more->menuAction());
            }
            if (records == 6 && !more->isVisible())
                more->popup(moreItem + QPoint(60, 0));
        });
        EXPECT_TRUE(Vel_Toolkit::contextMenuSelect("Window.Plain", item))
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_EQ(leftClickPoints(session.records()),
                  (std::vector<QPoint>{moreItem, centreOfAction(more, deep)}));
        more->close();
        tools->close();
    }
}

// A sub-menu that does not open, or opens with the item disabled, fails with the reason, and
// every popup the call opened is closed again; nothing is triggered.
// Qt opens a sub-menu by itself once the cursor has rested on its item for a moment (on a slow
// machine within the wait for it): here only the application's part below opens it, so the
// menu is kept from seeing the cursor move.
class NoHover : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::HoverEnter:
        case QEvent::Enter:
            return true;
        default:
            return false;
        }
    }
};

TEST_F(MenuSelection, ContextMenuSelectClosesEveryPopupItOpenedWhenTheSubMenuFails) {
    NoHover noHover;
    tools->installEventFilter(&noHover);
    auto* plain = window->findChild<QPushButton*>("Plain");
    const QPoint plainCentre = plain->mapToGlobal(plain->rect().center());
    const struct {
        bool opens;
        const char* reason;
    } cases[] = {
        {false, "contextMenuSelect(\"More Things.Deep Item\"): the right click on "
                "\"Window.Plain\": the click on item \"More Things\" opened no sub-menu"},
        {true, "contextMenuSelect(\"More Things.Deep Item\"): the right click on "
               "\"Window.Plain\": item \"Deep Item\" of the sub-menu \"More Things\" is "
               "disabled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        session.clear();
        QCursor::setPos(0, 0);
        deep->setEnabled(true);
        size_t escapesSeen = 0;
        Vel_ScopedYieldHook application([&] {
            const std::vector<INPUT> records = session.records();
            if (records.size() == 3 && !tools->isVisible())
                tools->popup(plainCentre);
            // Each Escape closes the active popup, as the application would.
            size_t escapes = 0;
            for (const INPUT& record : records)
                escapes += record.type == Vel_Platform::VEL_INPUT_KEYBOARD &&
                                   record.ki.wVk == kEscape &&
                                   !(record.ki.dwFlags & Vel_Platform::VEL_KEYEVENTF_KEYUP)
                               ? 1
                               : 0;
            for (; escapesSeen < escapes; ++escapesSeen)
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            // As applications do in aboutToShow: the item is disabled as its menu opens.
            if (c.opens && records.size() == 6 && !more->isVisible()) {
                deep->setEnabled(false);
                more->popup(plainCentre + QPoint(120, 0));
            }
        });
        EXPECT_FALSE(Vel_Toolkit::contextMenuSelect("Window.Plain", "More Things.Deep Item"));
        EXPECT_EQ(Vel_Toolkit::lastFailureReason().toStdString(), c.reason);
        EXPECT_EQ(leftClickPoints(session.records()).size(), 1u) << "the sub-menu's item only";
        EXPECT_EQ(escapesSeen, c.opens ? 2u : 1u) << "one Escape for each popup it opened";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(tools->isVisible());
        EXPECT_FALSE(more->isVisible());
        EXPECT_TRUE(triggered.isEmpty());
    }
    deep->setEnabled(true);
}

// An application that makes a new menu for each request, with the name of the one before, which
// it keeps hidden: the item is chosen in the new one, by the name both carry.
TEST_F(MenuSelection, ContextMenuSelectChoosesInTheNewMenuNotItsHiddenNamesake) {
    auto* plain = window->findChild<QPushButton*>("Plain");
    const QPoint plainCentre = plain->mapToGlobal(plain->rect().center());
    auto* fresh = new QMenu(window.get());
    fresh->setObjectName("Tools");
    fresh->addAction("Other");
    QAction* freshRun = fresh->addAction("Run Now");
    Vel_ScopedYieldHook opensOnRightClick([&] {
        if (session.records().size() == 3 && !fresh->isVisible())
            fresh->popup(plainCentre + QPoint(0, 40));
    });
    EXPECT_TRUE(Vel_Toolkit::contextMenuSelect("Window.Plain", "Tools.Run Now"))
        << Vel_Toolkit::lastFailureReason().toStdString();
    EXPECT_EQ(leftClickPoints(session.records()),
              std::vector<QPoint>{centreOfAction(fresh, freshRun)});
    EXPECT_EQ(yields.count(), 2 * kClickYields) << "the wait ends at the new menu's first look";
}

// With the pointer resting on the target, the right press could pair with an earlier press
// there as a double click, which closes the menu the first half opened: the pointer goes
// beyond the double-click distance first, then the right click is made as always.
TEST_F(MenuSelection, ContextMenuSelectLeavesThePointerRestingOnTheTargetFirst) {
    auto* plain = window->findChild<QPushButton*>("Plain");
    const QPoint plainCentre = plain->mapToGlobal(plain->rect().center());
    QCursor::setPos(plainCentre);
    Vel_ScopedYieldHook opensOnRightClick([&] {
        if (session.records().size() == 4 && !tools->isVisible())
            tools->popup(plainCentre);
    });
    EXPECT_TRUE(Vel_Toolkit::contextMenuSelect("Window.Plain", "Tools.Run"))
        << Vel_Toolkit::lastFailureReason().toStdString();
    const int away = QGuiApplication::styleHints()->mouseDoubleClickDistance() + 1;
    const std::vector<INPUT> expected{moveRecord(plainCentre - QPoint(away, 0)),
                                      moveRecord(plainCentre), vel_mouseRecord(0, 0, 0x0008),
                                      vel_mouseRecord(0, 0, 0x0010)};
    EXPECT_EQ(session.records(), vel_join({expected, leftClickAt(centreOfAction(tools, run))}));
}

// A user cannot choose a disabled or hidden item, and neither does the walk: nothing is clicked
// or triggered, and the application is left as it was: the menu that was open before the walk
// stays open, no Escape is sent.
TEST_F(MenuSelection, ADisabledOrHiddenItemIsNotChosen) {
    for (const char* path : {"Tools.Old Stuff", "Tools.Old", "Tools.Hidden Item"}) {
        SCOPED_TRACE(path);
        openTools();
        EscapeClosesPopups application(session);
        session.clear();
        EXPECT_FALSE(Vel_Toolkit::menuBarSelect("Window.TestBar", path));
        EXPECT_TRUE(session.records().empty());
        EXPECT_TRUE(triggered.isEmpty());
        EXPECT_EQ(QApplication::activePopupWidget(), tools);
    }
}

// Menus as a form designer builds them: the menu has the object name, its title item has none.
class DesignedMenus : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        edit = new QMenu("&Edit", bar);
        edit->setObjectName("menuEdit");
        bar->addMenu(edit);
        selectAll = edit->addAction("Select &All");
        selectAll->setObjectName("actionSelectAll");
        openDatabase = edit->addAction("Open &Database...");
        openDatabase->setObjectName("actionOpenDatabase");
        for (QAction* action : {selectAll, openDatabase})
            QObject::connect(action, &QAction::triggered,
                             [this, action] { designedTriggered << action->objectName(); });
    }
    QMenu* edit = nullptr;
    QAction* selectAll = nullptr;
    QAction* openDatabase = nullptr;
    QStringList designedTriggered;
};

TEST_F(DesignedMenus, TheMenuIsClickedByItsObjectNameOrTitleAndItsPopupEndsTheWait) {
    // The main window stands for its menu bar, as in programs that name neither.
    for (const char* barName : {"Window.TestBar", "Window", "QMainWindow[0]"})
        for (const char* path : {"menuEdit", "Edit"}) {
            SCOPED_TRACE(std::string(barName) + " " + path);
            session.clear();
            yields.reset();
            Vel_ScopedYieldHook opensOnClick([this] {
                if (session.records().size() >= 3 && !edit->isVisible())
                    edit->popup(QPoint(200, 150));
            });
            EXPECT_TRUE(Vel_Toolkit::menuBarSelect(barName, path));
            EXPECT_EQ(session.records(), leftClickAt(centreOfAction(bar, edit->menuAction())));
            EXPECT_EQ(yields.count(), kClickYields + 1) << "the popup of the clicked title ends it";
            edit->close();
        }
}

TEST_F(DesignedMenus, SubMenuSelectFindsItemsWithAndWithoutMnemonicAndEllipsis) {
    struct Case {
        const char* path;
        const char* triggers;
    };
    for (const Case& c : {Case{"menuEdit.Select All", "actionSelectAll"},
                          Case{"menuEdit.select &all", "actionSelectAll"},
                          Case{"menuEdit.actionSelectAll", "actionSelectAll"},
                          Case{"menuEdit.Open Database", "actionOpenDatabase"}}) {
        SCOPED_TRACE(c.path);
        designedTriggered.clear();
        edit->popup(QPoint(200, 150));
        EscapeClosesPopups application(session);
        EXPECT_EQ(Vel_Toolkit::subMenuBarSelect(c.path), 0);
        EXPECT_EQ(designedTriggered, QStringList{c.triggers});
    }
}

TEST(MenuPathItems, SplitOnFullStopsKeepingEmptyItems) {
    using Vel_Toolkit::Detail::menuPathItems;
    EXPECT_EQ(menuPathItems(""), QStringList{});
    EXPECT_EQ(menuPathItems(QString()), QStringList{});
    EXPECT_EQ(menuPathItems("File"), QStringList{"File"});
    EXPECT_EQ(menuPathItems("File.Export.Image"), (QStringList{"File", "Export", "Image"}));
    EXPECT_EQ(menuPathItems("a..b."), (QStringList{"a", "", "b", ""}));
}

} // namespace
