// Refusing each record in turn of the menu selections and state queries (on the sample
// application's menus, with the menu stand-in playing the clicks), of the threaded mouse actions
// and of drag and drop.
#include "Vel_FaultTable.h"
#include "Vel_MenuStandIn.h"

#include "Vel_GuiThread.h"
#include "Vel_MenuItemState.h"
#include "Vel_Menus.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_ThreadMouseAction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>

namespace {

using Vel_Toolkit::ThreadMouseAction;

const char* const kMenuBar = "MainWindow.MenuBar";

Vel_SampleMainWindow* sampleWindow = nullptr;

Vel_SampleMainWindow& window() {
    if (!sampleWindow) {
        sampleWindow = new Vel_SampleMainWindow;
        // Within the offscreen platform's 800 x 600 screen, where the stand-in finds widgets.
        sampleWindow->setGeometry(0, 0, 790, 590);
        sampleWindow->show();
        QCoreApplication::processEvents();
    }
    return *sampleWindow;
}

QPoint centreOf(const char* objectName) {
    auto* widget = window().findChild<QWidget*>(objectName);
    return widget ? widget->mapToGlobal(widget->rect().center()) : QPoint();
}

// Runs the action on its worker; the GUI thread's event loop serves the worker's look-ups.
bool runToEnd(ThreadMouseAction& action) {
    QEventLoop loop;
    QObject::connect(&action, &QThread::finished, &loop, &QEventLoop::quit);
    action.start();
    loop.exec();
    action.wait();
    return true;
}

// The cursor follows accepted moves on the GUI thread, as a screen would, so pointer waits end.
void cursorFollowsOnTheGuiThread(const Vel_Platform::INPUT& record, bool accepted) {
    if (!accepted || record.type != Vel_Platform::VEL_INPUT_MOUSE || !(record.mi.dwFlags & 0x8000))
        return;
    const QPoint pixel(static_cast<int>(record.mi.dx * 1920LL / 65536),
                       static_cast<int>(record.mi.dy * 1080LL / 65536));
    QMetaObject::invokeMethod(
        qApp, [pixel] { QCursor::setPos(pixel); }, Qt::QueuedConnection);
}

bool runAction(ThreadMouseAction::TypeMouseAction type, const QString& name,
               const QString& destination = QString()) {
    ThreadMouseAction action(type, name, destination);
    return runToEnd(action);
}

bool runActionAt(ThreadMouseAction::TypeMouseAction type, const QPoint& point,
                 const QPoint& destination = QPoint()) {
    ThreadMouseAction action(type, point, destination);
    return runToEnd(action);
}

bool checkEditMenu() {
    Vel_Toolkit::MenuItemAndStateList items;
    items.append("Uppercase", true);
    items.append("Undo", false);
    return Vel_Toolkit::checkEnabledStateOfMenuBarItems("MenuBar.Edit", items);
}

class MenuFaults : public testing::TestWithParam<Vel_FaultCase> {
protected:
    void SetUp() override {
        window();
        session.backend().setObserver(vel_playOnMenuStandIn);
    }
    void TearDown() override { vel_closeAllPopups(); }

    Vel_RecordingSession session;
};

// The File menu open, as if the user had opened it.
void openFileMenu() {
    if (auto* file = window().findChild<QMenu*>("File"))
        file->popup(centreOf("ContextArea"));
}

constexpr Vel_AfterRefusal kClosesPopups = Vel_AfterRefusal::StopsThenClosesPopups;

// The walks click each item and wait (bounded) for the popup named after it: after a refused
// click the next item is not on screen, so nothing more is clicked, and the popups the walk
// opened are closed again (a context menu's selection too: the menu its right click opened). The
// state queries open one menu and read the state through the host's menu bar, so a refused click
// does not change their answer; an Escape closes each popup still open, and only while one is.
const std::vector<Vel_FaultCase> kMenuCases = {
    {"menuBarSelectOfAnItem", [] { return Vel_Toolkit::menuBarSelect(kMenuBar, "File.Save"); }, 6,
     kClosesPopups},
    {"menuBarSelectThroughASubMenu",
     [] { return Vel_Toolkit::menuBarSelect(kMenuBar, "File.Export.PlainText"); }, 9,
     kClosesPopups},
    {"contextMenuSelect",
     [] { return Vel_Toolkit::contextMenuSelect("MainWindow.ContextArea", "ContextMenu.Copy"); }, 6,
     kClosesPopups},
    {"subMenuBarSelect",
     [] {
         openFileMenu();
         return Vel_Toolkit::subMenuBarSelect("File.Export.PlainText") == 0;
     },
     2, kClosesPopups, true},
    {"isMenuBarItemEnabled",
     [] { return Vel_Toolkit::isMenuBarItemEnabled(kMenuBar, "File.Save") == "True"; }, 5,
     kClosesPopups, true},
    {"IsMenuBarItemChecked",
     [] { return Vel_Toolkit::IsMenuBarItemChecked(kMenuBar, "Edit.WordWrap") == "True"; }, 5,
     kClosesPopups, true},
    {"checkEnabledStateOfMenuBarItems", checkEditMenu, 5, kClosesPopups, true},
};

TEST_P(MenuFaults, EveryRefusedRecordGivesItsReportAndTheWalkNeverGoesOnBlindly) {
    vel_checkEveryRefusal(session, GetParam(), [] {
        vel_closeAllPopups();
        QCursor::setPos(0, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Table, MenuFaults, testing::ValuesIn(kMenuCases), Vel_FaultCaseName());

class ThreadedFaults : public testing::TestWithParam<Vel_FaultCase> {
protected:
    void SetUp() override {
        window();
        session.backend().setObserver(cursorFollowsOnTheGuiThread);
    }
    Vel_RecordingSession session;
};

// The actions run on a worker thread and give no result; a drag does not look at the results of
// its device calls, so all of its records still go out.
const std::vector<Vel_FaultCase> kThreadedCases = {
    {"leftClickOnName",
     [] { return runAction(ThreadMouseAction::LeftClickOnName, "MainWindow.'OK'"); }, 3,
     Vel_AfterRefusal::Stops, true},
    {"leftDoubleClickOnName",
     [] { return runAction(ThreadMouseAction::LeftDoubleClickOnName, "MainWindow.OkButton"); }, 5,
     Vel_AfterRefusal::Stops, true},
    {"rightClickAtPoint",
     [] { return runActionAt(ThreadMouseAction::RightClickAtPoint, QPoint(30, 40)); }, 3,
     Vel_AfterRefusal::Stops, true},
    {"leftDoubleClickAtPoint",
     [] { return runActionAt(ThreadMouseAction::LeftDoubleClickAtPoint, QPoint(30, 40)); }, 5,
     Vel_AfterRefusal::Stops, true},
    {"dragAndDropOfNames",
     [] {
         return runAction(ThreadMouseAction::DragAndDropNames, "MainWindow.ClipList",
                          "MainWindow.BinList");
     },
     6,
     Vel_AfterRefusal::GoesOnWithTheNextStep,
     true,
     {1, 1, 1, 1, 1, 1}},
};

TEST_P(ThreadedFaults, EveryRefusedRecordGivesItsReport) {
    vel_checkEveryRefusal(session, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, ThreadedFaults, testing::ValuesIn(kThreadedCases),
                         Vel_FaultCaseName());

// The context area must lie on the offscreen screen for the stand-in to find it.
TEST(MenuFaultsFixture, TheContextAreaIsOnTheScreen) {
    EXPECT_NE(QApplication::widgetAt(centreOf("ContextArea")), nullptr);
}

} // namespace
