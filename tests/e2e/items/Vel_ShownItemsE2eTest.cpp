// "There" means on the screen: in the sample application, a tree item below a collapsed node and
// a combo entry of a closed box are not waited for, counted or measured as shown, while a click on
// them still opens the way to them first, with real XTest input.
#include "Vel_SampleAppTest.h"

#include "Vel_FailureReason.h"
#include "Vel_PointerOperations.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_TargetGeometry.h"
#include "Vel_TreeOperations.h"
#include "Vel_Waits.h"
#include "Vel_WidgetCount.h"

#include "Rox_TreeWidget.h"
#include "Rox_TreeWidgetItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

namespace {

const char* const kTree = "MainWindow.ShotTree";
const char* const kSeq2 = "MainWindow.ShotTree.Shots.Seq 2";
// Long enough for a wait to look more than once; a hidden item never comes in it.
constexpr int kShortWaitMs = 200;
// Bounds what the application needs to show an opened level.
constexpr int kShownWaitMs = 5000;

std::string reason() {
    return Vel_Toolkit::lastFailureReason().toStdString();
}

class ShownItemsE2e : public Vel_SampleAppTest {
protected:
    void TearDown() override {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    QTreeWidgetItem* shots() const { return window->shotTree()->findItemByPath({"Shots"}); }
};

TEST_F(ShownItemsE2e, AnItemBelowACollapsedNodeIsNotShownUntilItsNodeOpens) {
    ASSERT_NE(shots(), nullptr);
    ASSERT_FALSE(shots()->isExpanded());
    inAutomationTask([&] {
        const QString collapsed = QStringLiteral("below the collapsed node \"Shots\"");
        EXPECT_FALSE(Vel_Toolkit::waitForWidget(kSeq2, kShortWaitMs));
        EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains(collapsed)) << reason();
        EXPECT_EQ(Vel_Toolkit::widgetCount(kSeq2), 0);
        EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains(collapsed)) << reason();
        EXPECT_TRUE(Vel_Toolkit::waitForWidgetCount(kSeq2, 0, 0)) << reason();
        EXPECT_TRUE(Vel_Toolkit::waitForWidgetGone(kSeq2, 0)) << reason();
        EXPECT_FALSE(Vel_Toolkit::targetGeometry(kSeq2).isValid());
        EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains(collapsed)) << reason();
        // Its node is there, and the item's properties are read all the same.
        EXPECT_TRUE(Vel_Toolkit::waitForWidget("MainWindow.ShotTree.Shots", 0)) << reason();
        EXPECT_EQ(Vel_Toolkit::widgetProperty(kSeq2, "text"), QVariant("Seq 2")) << reason();

        EXPECT_TRUE(Vel_Toolkit::openTreeNode(kTree, "Shots")) << reason();
        EXPECT_TRUE(Vel_Toolkit::waitForWidget(kSeq2, kShownWaitMs)) << reason();
        EXPECT_EQ(Vel_Toolkit::widgetCount(kSeq2), 1) << reason();
        const QRect rect = Vel_Toolkit::targetGeometry(kSeq2);
        const QRect viewport(window->shotTree()->viewport()->mapToGlobal(QPoint(0, 0)),
                             window->shotTree()->viewport()->size());
        EXPECT_TRUE(viewport.contains(rect)) << reason();

        // A lazy level below: not shown while its node is closed, shown once it opened and
        // loaded.
        const char* shot = "MainWindow.ShotTree.Shots.Seq 1.Shot 010";
        EXPECT_FALSE(Vel_Toolkit::waitForWidget(shot, 0));
        EXPECT_TRUE(Vel_Toolkit::openTreeNode(kTree, "Shots.Seq 1")) << reason();
        EXPECT_TRUE(Vel_Toolkit::waitForWidget(shot, kShownWaitMs)) << reason();

        window->shotTree()->collapseItem(shots());
        EXPECT_TRUE(Vel_Toolkit::waitForWidgetGone(kSeq2, kShownWaitMs)) << reason();
    });
}

TEST_F(ShownItemsE2e, AClickOnAnItemBelowACollapsedNodeStillOpensItsWayAndClicksIt) {
    ASSERT_FALSE(shots()->isExpanded());
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick(kSeq2)) << reason();
        EXPECT_TRUE(Vel_Toolkit::waitForProperty(kSeq2, "selected", true, kShownWaitMs))
            << reason();
        EXPECT_TRUE(Vel_Toolkit::waitForWidget(kSeq2, 0)) << reason();
    });
    EXPECT_TRUE(shots()->isExpanded());
    EXPECT_TRUE(window->hasEvent("expanded:Shots"));
    EXPECT_EQ(window->shotTree()->currentItem(),
              window->shotTree()->findItemByPath({"Shots", "Seq 2"}));
}

TEST_F(ShownItemsE2e, AComboEntryIsShownWhileItsListIsOpenAndChosenEitherWay) {
    auto* mode = window->findChild<QComboBox*>("Mode");
    ASSERT_NE(mode, nullptr);
    inAutomationTask([&] {
        EXPECT_FALSE(Vel_Toolkit::waitForWidget("MainWindow.Mode.Slow", 0));
        EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains("its list is closed")) << reason();
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.Mode.Slow")) << reason();
        EXPECT_TRUE(Vel_Toolkit::waitForProperty("MainWindow.Mode", "currentText", QVariant("Slow"),
                                                 kShownWaitMs))
            << reason();
        EXPECT_TRUE(Vel_Toolkit::waitForWidgetGone("MainWindow.Mode.Slow", kShownWaitMs))
            << reason();
    });
    EXPECT_FALSE(mode->view()->isVisible());
}

} // namespace
