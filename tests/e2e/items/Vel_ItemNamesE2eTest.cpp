// Items named by their texts in the sample application, driven with real XTest events and
// checked by what the application saw: table cells, tabs, combo entries, list items dragged,
// and the item properties and waits.
#include "Vel_SampleAppTest.h"
#include "Vel_ToolkitTestSupport.h"

#include "Vel_DragAndDrop.h"
#include "Vel_FailureReason.h"
#include "Vel_PointerOperations.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_Waits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace {

class ItemNamesE2e : public Vel_SampleAppTest {
protected:
    void TearDown() override {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // The events, once the last expected one came (the release may reach the application after
    // the operation's settle on a busy machine).
    QStringList eventsOnceThey(const QStringList& expected) const {
        vel_waitUntil([&] { return window->events().size() >= expected.size(); });
        return window->events();
    }
};

TEST_F(ItemNamesE2e, TableCellsByRowTextAndHeaderOrByPosition) {
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.Entries.Mail.Username"))
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.Entries.#2,0"))
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_EQ(Vel_Toolkit::widgetProperty("MainWindow.Entries.MyBank.Username", "text"),
                  QVariant("alice"));
        EXPECT_EQ(Vel_Toolkit::widgetProperty("MainWindow.Entries.Shop", "selected"),
                  QVariant(true));
        EXPECT_EQ(Vel_Toolkit::widgetProperty("MainWindow.Entries.#1,1", "row"), QVariant(1));
        EXPECT_FALSE(Vel_Toolkit::widgetProperty("MainWindow.Entries.Shop", "nothing").isValid());
        EXPECT_NE(Vel_Toolkit::lastFailureReason().indexOf("has no property"), -1)
            << Vel_Toolkit::lastFailureReason().toStdString();
    });
    EXPECT_EQ(eventsOnceThey({"cell:bob", "cell:Shop"}), (QStringList{"cell:bob", "cell:Shop"}));
}

TEST_F(ItemNamesE2e, ATabIsChosenByItsTextAndWaitedFor) {
    auto* pages = window->findChild<QTabWidget*>("Pages");
    ASSERT_NE(pages, nullptr);
    inAutomationTask([&] {
        EXPECT_EQ(Vel_Toolkit::widgetProperty("MainWindow.Pages.General", "current"),
                  QVariant(true));
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.Pages.Advanced"))
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_TRUE(Vel_Toolkit::waitForProperty("MainWindow.Pages.Advanced", "current", true))
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_TRUE(Vel_Toolkit::waitForWidget("MainWindow.Pages.Advanced", 0));
        EXPECT_TRUE(Vel_Toolkit::waitForWidgetGone("MainWindow.Pages.Expert", 0));
        EXPECT_FALSE(Vel_Toolkit::waitForWidget("MainWindow.Pages.Expert", 0));
    });
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(eventsOnceThey({"tab:Advanced"}), QStringList{"tab:Advanced"});
}

// More tabs than the bar shows: the bar's own scroll buttons bring the named tab into view, as a
// person would scroll to it, and the tab is then clicked where it shows.
TEST_F(ItemNamesE2e, ATabScrolledOutOfItsBarIsScrolledInByTheBarsButtons) {
    QTabWidget tabs;
    tabs.setObjectName("ManyTabs");
    tabs.setUsesScrollButtons(true);
    tabs.setElideMode(Qt::ElideNone);
    for (int i = 0; i < 15; ++i)
        tabs.addTab(new QWidget, QString("Tab %1").arg(i));
    tabs.setGeometry(900, 100, 260, 160);
    ASSERT_TRUE(vel_showAndActivate(&tabs));
    QTabBar* bar = tabs.tabBar();
    int scrollClicks = 0;
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        QObject::connect(button, &QToolButton::clicked, [&] { ++scrollClicks; });
    ASSERT_FALSE(bar->rect().contains(bar->tabRect(14))) << "the last tab starts out of view";
    for (const int tab : {14, 0, 9}) {
        SCOPED_TRACE(tab);
        const int before = scrollClicks;
        inAutomationTask([&] {
            EXPECT_TRUE(Vel_Toolkit::mouseLeftClick(QString("ManyTabs.Tab %1").arg(tab)))
                << Vel_Toolkit::lastFailureReason().toStdString();
        });
        EXPECT_TRUE(vel_waitUntil([&] { return tabs.currentIndex() == tab; }));
        if (tab == 14) {
            EXPECT_GT(scrollClicks, before);
        }
    }
}

TEST_F(ItemNamesE2e, AComboEntryIsChosenInItsPopup) {
    auto* mode = window->findChild<QComboBox*>("Mode");
    ASSERT_NE(mode, nullptr);
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.Mode.Slow"))
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_TRUE(Vel_Toolkit::waitForProperty("MainWindow.Mode.Slow", "current", true))
            << Vel_Toolkit::lastFailureReason().toStdString();
    });
    EXPECT_EQ(mode->currentText(), "Slow");
    EXPECT_FALSE(mode->view()->isVisible());
    EXPECT_EQ(eventsOnceThey({"combo:Slow"}), QStringList{"combo:Slow"});
    // A double click has no meaning there: refused, with nothing sent.
    QString reason;
    inAutomationTask([&] {
        EXPECT_FALSE(Vel_Toolkit::mouseLeftDoubleClick("MainWindow.Mode.Fast"));
        reason = Vel_Toolkit::lastFailureReason();
    });
    EXPECT_TRUE(reason.contains("chosen with one click")) << reason.toStdString();
    EXPECT_EQ(mode->currentText(), "Slow");
    EXPECT_FALSE(mode->view()->isVisible());
}

TEST_F(ItemNamesE2e, AListItemIsDraggedByItsText) {
    // Not the list's middle item: a drag of the list by its centre would carry "Clip B".
    inAutomationTask([&] {
        Vel_Toolkit::dragAndDrop("MainWindow.ClipList.Clip A", "MainWindow.BinList", QPoint(),
                                 false);
        EXPECT_TRUE(Vel_Toolkit::lastFailureReason().isEmpty())
            << Vel_Toolkit::lastFailureReason().toStdString();
    });
    EXPECT_EQ(eventsOnceThey({"dropped:Clip A"}), QStringList{"dropped:Clip A"});
}

} // namespace
