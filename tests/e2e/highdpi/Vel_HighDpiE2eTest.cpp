// The toolkit on a screen scaled by 2 (CTest runs this with QT_SCALE_FACTOR=2 on the 1920 x 1080
// display, a 960 x 540 screen in logical pixels): clicks, menu walks, tree expanders and drags
// land where the widgets are, with real XTest events.
#include "Vel_SampleAppTest.h"

#include "Vel_Menus.h"
#include "Vel_PointerOperations.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_ThreadMouseAction.h"
#include "Vel_TreeOperations.h"

#include "Rox_TreeWidget.h"
#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

class HighDpiE2e : public Vel_SampleAppTest {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0)
            << "run with QT_SCALE_FACTOR=2";
        Vel_SampleAppTest::SetUp();
        // The whole window on the logical screen, so that every widget can be reached.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        window->resize(screen.size() - QSize(20, 20));
        ASSERT_TRUE(vel_waitUntil([&] { return screen.contains(window->frameGeometry()); }))
            << "the sample window does not fit on the scaled screen";
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    QPoint centreOf(QWidget* widget) const { return widget->mapToGlobal(widget->rect().center()); }

    // The events, once they are the expected ones or after a bounded wait: on a loaded machine
    // the handler of a click may run after the settle that followed it.
    QStringList eventsOnceThey(const QStringList& expected) const {
        vel_waitUntil([&] { return window->events() == expected; });
        return window->events();
    }
};

TEST_F(HighDpiE2e, ClicksByNameAndAtAPointLandOnTheirWidgets) {
    auto* ok = window->findChild<QPushButton*>("OkButton");
    ASSERT_NE(ok, nullptr);
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.'Apply'"));
        EXPECT_TRUE(Vel_Toolkit::AMouseClick(centreOf(ok), Vel_MouseDevice::LeftButton, 1));
    });
    const QStringList clicked{"clicked:ApplyButton", "clicked:OkButton"};
    EXPECT_EQ(eventsOnceThey(clicked), clicked);
    EXPECT_EQ(QCursor::pos(), centreOf(ok))
        << "the cursor is where the widget is, in logical pixels";
}

TEST_F(HighDpiE2e, AMenuWalkThroughSubMenusTriggersItsItem) {
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::menuBarSelect("MainWindow.MenuBar", "File.Export.Image.PNG"));
    });
    EXPECT_EQ(eventsOnceThey({"triggered:PNG"}), QStringList{"triggered:PNG"});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(HighDpiE2e, TheExpanderArrowOpensItsNode) {
    Rox_TreeWidget* tree = window->shotTree();
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::openEachNodeInTreeHierarchy("MainWindow.ShotTree", "Shots.Seq 1"));
    });
    QTreeWidgetItem* seq = tree->findItemByPath(QStringList{"Shots", "Seq 1"});
    ASSERT_NE(seq, nullptr);
    EXPECT_TRUE(seq->isExpanded());
    EXPECT_GT(seq->childCount(), 0);
}

TEST_F(HighDpiE2e, AThreadedDragLandsOnTheDropList) {
    QListWidget* clips = window->clipList();
    QListWidget* bin = window->binList();
    const QPoint from =
        clips->viewport()->mapToGlobal(clips->visualItemRect(clips->item(2)).center());
    Vel_Toolkit::ThreadMouseAction action(Vel_Toolkit::ThreadMouseAction::DragAndDropPoints, from,
                                          centreOf(bin));
    action.setNextTaskToSetReady(Vel_SampleHost::kAutomationTaskName);
    inAutomationTask([&] {
        TaskScheduler::instance()->currentTask()->setReady(false);
        action.start();
        TaskScheduler::instance()->yieldToScheduler();
        EXPECT_TRUE(action.wait(2000));
    });
    EXPECT_EQ(eventsOnceThey({"dropped:Clip C"}), QStringList{"dropped:Clip C"});
}

} // namespace
