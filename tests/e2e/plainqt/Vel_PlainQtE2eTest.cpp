// Plain Qt classes of the sample application with real XTest events: trees opened through
// their expanders and waited for while they fill, menu states of a plain menu bar, a drag made
// from the automation task, and windows activated by name.
#include "Vel_SampleAppTest.h"

#include "Vel_PlainQtWindow.h"

#include "Vel_ActivateWindow.h"
#include "Vel_DragAndDrop.h"
#include "Vel_FailureReason.h"
#include "Vel_KeyOperations.h"
#include "Vel_MenuItemState.h"
#include "Vel_Menus.h"
#include "Vel_PointerOperations.h"
#include "Vel_TreeOperations.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTreeView>
#include <QTreeWidget>

namespace {

class PlainQt : public Vel_SampleAppTest {
protected:
    void SetUp() override {
        Vel_SampleAppTest::SetUp();
        plain = std::make_unique<Vel_PlainQtWindow>();
        plain->move(700, 0);
        ASSERT_TRUE(vel_showAndActivate(plain.get()));
    }
    std::unique_ptr<Vel_PlainQtWindow> plain;
};

std::string reason() {
    return Vel_Toolkit::lastFailureReason().toStdString();
}

TEST_F(PlainQt, TreeNodesOpenThroughTheirExpandersAndLazyChildrenAreWaitedFor) {
    inAutomationTask([&] {
        EXPECT_TRUE(
            Vel_Toolkit::openEachNodeInTreeHierarchy("PlainWindow.PlainTree", "Fruits.Apple"))
            << reason();
        EXPECT_TRUE(
            Vel_Toolkit::openEachNodeInTreeHierarchy("PlainWindow.ModelTree", "Projects.Alpha"))
            << reason();
    });
    QTreeWidgetItem* fruits = plain->plainTree()->topLevelItem(0);
    ASSERT_EQ(fruits->childCount(), 2) << "the call returned before the children arrived";
    EXPECT_TRUE(fruits->isExpanded());
    EXPECT_TRUE(fruits->child(0)->isExpanded());
    Vel_LazyItemModel* model = plain->model();
    const QModelIndex projects = model->index(0, 0);
    const QModelIndex alpha = model->index(0, 0, projects);
    EXPECT_TRUE(plain->modelTree()->isExpanded(projects));
    ASSERT_TRUE(alpha.isValid());
    EXPECT_TRUE(plain->modelTree()->isExpanded(alpha));
    EXPECT_EQ(model->index(0, 0, alpha).data().toString(), "Alpha Docs");
}

TEST_F(PlainQt, MenuStatesOfAPlainMenuBarByObjectNameAndByText) {
    inAutomationTask([&] {
        const QString bar = "PlainWindow.PlainMenuBar";
        EXPECT_EQ(Vel_Toolkit::isMenuBarItemEnabled(bar, "menuView.actionZoom"), "False");
        EXPECT_EQ(Vel_Toolkit::isMenuBarItemEnabled(bar, "View.Zoom"), "False");
        EXPECT_EQ(Vel_Toolkit::isMenuBarItemEnabled(bar, "View.Panels.Layers"), "True");
        EXPECT_EQ(Vel_Toolkit::IsMenuBarItemChecked(bar, "View.Show Grid"), "True");
        EXPECT_EQ(Vel_Toolkit::IsMenuBarItemChecked(bar, "menuView.actionRulers"), "False");
        Vel_Toolkit::MenuItemAndStateList states;
        states.append("Show Grid", true);
        states.append("actionZoom", false);
        EXPECT_TRUE(Vel_Toolkit::checkEnabledStateOfMenuBarItems("PlainMenuBar.menuView", states));
        // A disabled item is not chosen: nothing is triggered.
        EXPECT_FALSE(Vel_Toolkit::menuBarSelect(bar, "View.Zoom"));
        EXPECT_TRUE(Vel_Toolkit::menuBarSelect(bar, "menuView.menuPanels.actionLayers"))
            << reason();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
    EXPECT_EQ(plain->triggered(), QStringList{"actionLayers"});
}

// From the task the drag is made by a worker while the application runs its drag loop.
TEST_F(PlainQt, ADragCalledFromTheTaskLandsItsDrop) {
    ASSERT_TRUE(vel_showAndActivate(window.get()));
    QListWidget* clips = window->clipList();
    QListWidgetItem* under =
        clips->itemAt(clips->viewport()->mapFromGlobal(clips->mapToGlobal(clips->rect().center())));
    ASSERT_NE(under, nullptr);
    const QString clip = under->text();
    inAutomationTask([] {
        Vel_Toolkit::dragAndDrop("MainWindow.ClipList", "MainWindow.BinList", QPoint(), false);
    });
    EXPECT_EQ(window->events(), QStringList{"dropped:" + clip});
    ASSERT_EQ(window->binList()->count(), 1);
}

// With no window manager, a script gives the window it types into the focus itself.
TEST_F(PlainQt, ActivateWindowGivesTheNamedWindowTheKeyboard) {
    ASSERT_EQ(QApplication::activeWindow(), plain.get());
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::activateWindow("MainWindow", 5000)) << reason();
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        EXPECT_TRUE(Vel_Toolkit::activateWindow("Plain Qt", 5000)) << reason(); // by its title
        EXPECT_EQ(QApplication::activeWindow(), plain.get());
        EXPECT_TRUE(Vel_Toolkit::activateWindow("MainWindow.NameEdit", 5000)) << reason();
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.NameEdit"));
        EXPECT_TRUE(Vel_Toolkit::keyType("typed", false));
        EXPECT_FALSE(Vel_Toolkit::activateWindow("NoSuchWindow", 200));
        EXPECT_NE(Vel_Toolkit::lastFailureReason().indexOf("no window has that name"), -1)
            << reason();
    });
    // keyType does not settle: the last keys may still be on their way.
    vel_waitUntil([&] { return window->nameEdit()->text() == "typed"; });
    EXPECT_EQ(window->nameEdit()->text(), "typed");
}

} // namespace
