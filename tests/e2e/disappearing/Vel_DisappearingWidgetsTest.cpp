// Widgets that the application deletes while the toolkit works on them: a click whose handler
// deletes its own window, a tree node deleted while its data loads, menus closed or deleted
// during a walk. The toolkit must return, and (under AddressSanitizer) read no freed memory.
#include "Vel_SampleAppTest.h"
#include "Vel_ToolkitTestSupport.h"
#include "Vel_WindowActivation.h"

#include "Vel_FailureReason.h"
#include "Vel_Menus.h"
#include "Vel_PointerOperations.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_ThreadMouseAction.h"
#include "Vel_TreeOperations.h"

#include "Rox_LazyTreeWidgetItem.h"
#include "Rox_TreeWidget.h"
#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

const char* const kTree = "MainWindow.ShotTree";
const char* const kMenuBar = "MainWindow.MenuBar";

class DisappearingWidgets : public testing::Test {
protected:
    void TearDown() override {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void inAutomationTask(const std::function<void()>& body, int timeoutMs = 60000) {
        vel_inAutomationTask(host, body, timeoutMs);
    }

    // A window whose button deletes the window in its clicked handler.
    QPointer<QWidget> selfDeletingWindow(int* clicks) {
        auto* window = new QWidget;
        window->setObjectName("Doomed");
        auto* layout = new QVBoxLayout(window);
        auto* button = new QPushButton("&Delete me");
        button->setObjectName("DeleteButton");
        layout->addWidget(button);
        window->setGeometry(200, 200, 300, 120);
        QObject::connect(button, &QPushButton::clicked, [window, clicks] {
            ++*clicks;
            delete window;
        });
        return window;
    }

    std::unique_ptr<Vel_SampleMainWindow> showSampleWindow() {
        auto window = std::make_unique<Vel_SampleMainWindow>();
        window->move(0, 0);
        EXPECT_TRUE(vel_showAndActivate(window.get()));
        return window;
    }

    Vel_SampleHost host;
};

TEST_F(DisappearingWidgets, AClickWhoseHandlerDeletesItsOwnWindow) {
    int clicks = 0;
    QPointer<QWidget> window = selfDeletingWindow(&clicks);
    ASSERT_TRUE(vel_showAndActivate(window));
    bool result = false;
    inAutomationTask([&] { result = Vel_Toolkit::mouseLeftClick("Doomed.'Delete me'"); });
    EXPECT_TRUE(result);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(window.isNull());
}

TEST_F(DisappearingWidgets, ADoubleClickWhoseFirstClickDeletesTheWindow) {
    int clicks = 0;
    QPointer<QWidget> window = selfDeletingWindow(&clicks);
    ASSERT_TRUE(vel_showAndActivate(window));
    bool result = false;
    inAutomationTask([&] { result = Vel_Toolkit::mouseLeftDoubleClick("Doomed.DeleteButton"); });
    EXPECT_FALSE(result) << "the second press has no target left and is not sent";
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(window.isNull());
}

TEST_F(DisappearingWidgets, AThreadedClickWhoseHandlerDeletesItsOwnWindow) {
    int clicks = 0;
    QPointer<QWidget> window = selfDeletingWindow(&clicks);
    ASSERT_TRUE(vel_showAndActivate(window));
    inAutomationTask([&] {
        Vel_Toolkit::ThreadMouseAction action(Vel_Toolkit::ThreadMouseAction::LeftClickOnName,
                                              QString("Doomed.DeleteButton"));
        action.setNextTaskToSetReady(Vel_SampleHost::kAutomationTaskName);
        TaskSchedulerTask* self = TaskScheduler::instance()->currentTask();
        self->setReady(false);
        action.start();
        TaskScheduler::instance()->yieldToScheduler(); // until the worker readies us
        action.wait();
    });
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(window.isNull());
}

// The node's children load 300 ms after it is expanded; the application deletes the node first.
TEST_F(DisappearingWidgets, ATreeNodeDeletedWhileItsDataLoads) {
    auto window = showSampleWindow();
    Rox_TreeWidget* tree = window->shotTree();
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [](QTreeWidgetItem* item) {
        if (item->text(0) == "Seq 1")
            QTimer::singleShot(100, [item] { delete item; });
    });
    bool opened = false;
    std::string reasonAfter;
    inAutomationTask([&] {
        ASSERT_TRUE(Vel_Toolkit::openTreeNode(kTree, "Shots"));
        opened = Vel_Toolkit::openTreeNode(kTree, "Shots.Seq 1");
        reasonAfter = Vel_Toolkit::lastFailureReason().toStdString();
    });
    // The expander was clicked, but the node is not there to be open.
    EXPECT_FALSE(opened) << reasonAfter;
    EXPECT_NE(reasonAfter.find("went away"), std::string::npos) << reasonAfter;
    EXPECT_EQ(tree->findItemByPath({"Shots", "Seq 1"}), nullptr);
    EXPECT_TRUE(window->hasEvent("expanded:Seq 1"));
}

// The application deletes the node as soon as it is expanded, during the settle of the click
// that expanded it, before the toolkit starts to wait for the node's data.
TEST_F(DisappearingWidgets, ATreeNodeDeletedRightAfterItsExpanderIsClicked) {
    auto window = showSampleWindow();
    Rox_TreeWidget* tree = window->shotTree();
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [](QTreeWidgetItem* item) {
        if (item->text(0) == "Seq 2")
            QTimer::singleShot(0, [item] { delete item; });
    });
    bool opened = false;
    std::string reasonAfter;
    inAutomationTask([&] {
        ASSERT_TRUE(Vel_Toolkit::openTreeNode(kTree, "Shots"));
        opened = Vel_Toolkit::openEachNodeInTreeHierarchy(kTree, "Shots.Seq 2.Shot 010");
    });
    EXPECT_FALSE(opened) << "the deepest level is gone";
    EXPECT_EQ(tree->findItemByPath({"Shots", "Seq 2"}), nullptr);
}

TEST_F(DisappearingWidgets, AMenuClosedByTheApplicationDuringAWalk) {
    auto window = showSampleWindow();
    QMenu* file = window->findChild<QMenu*>("File");
    ASSERT_NE(file, nullptr);
    // The application closes the File menu again as soon as it has opened.
    QObject::connect(file, &QMenu::aboutToShow, file,
                     [file] { QTimer::singleShot(0, file, [file] { file->close(); }); });
    bool result = true;
    inAutomationTask(
        [&] { result = Vel_Toolkit::menuBarSelect(kMenuBar, "File.Export.Image.PNG"); }, 120000);
    EXPECT_FALSE(result) << "the items below File were never on screen";
    EXPECT_FALSE(window->hasEvent("triggered:PNG"));
}

TEST_F(DisappearingWidgets, ASubMenuDeletedByTheApplicationDuringAWalk) {
    auto window = showSampleWindow();
    QPointer<QMenu> image = window->findChild<QMenu*>("Image");
    ASSERT_FALSE(image.isNull());
    bool result = true;
    inAutomationTask(
        [&] {
            // Export opens; while the walk waits for its popup the application deletes the
            // sub-menu Image that the walk is about to open.
            Vel_ScopedYieldHook deleteImage([&] {
                if (QApplication::activePopupWidget() &&
                    QApplication::activePopupWidget()->objectName() == "Export" && image)
                    image->deleteLater();
            });
            result = Vel_Toolkit::menuBarSelect(kMenuBar, "File.Export.Image.PNG");
        },
        120000);
    EXPECT_TRUE(image.isNull());
    EXPECT_FALSE(result);
    EXPECT_FALSE(window->hasEvent("triggered:PNG"));
}

TEST_F(DisappearingWidgets, ASubMenuDeletedWhileItsItemIsTriggeredDirectly) {
    auto window = showSampleWindow();
    QPointer<QMenu> image = window->findChild<QMenu*>("Image");
    ASSERT_FALSE(image.isNull());
    int code = 0;
    inAutomationTask([&] {
        // A menu is open, so the popups are closed with an Escape before PNG is triggered; the
        // application deletes the sub-menu while that Escape settles.
        ASSERT_TRUE(Vel_Toolkit::menuBarSelect(kMenuBar, "File"));
        int yields = 0;
        Vel_ScopedYieldHook deleteImage([&] {
            if (++yields == 50 && image)
                delete image.data();
        });
        code = Vel_Toolkit::subMenuBarSelect("Image.PNG");
    });
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(code, -3) << "PNG's menu is gone";
    EXPECT_FALSE(window->hasEvent("triggered:PNG"));
}

} // namespace
