// The inspector on the sample application under X: every name it gives leads back to its widget
// through both look-ups, the name at a point, and a person's click picked without triggering.
#include "Vel_SampleAppTest.h"

#include "Vel_Inspector.h"
#include "Vel_MouseDevice.h"
#include "Vel_NameResolution.h"
#include "Vel_PointerOperations.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_Scheduling.h"
#include "Vel_Settle.h"
#include "Vel_WidgetAddressing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

QPoint centreOf(QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// A click as a person's hand makes it: real button events at `point`, from outside any task.
void personClicks(const QPoint& point) {
    Vel_MouseDevice& mouse = Vel_MouseDevice::mouse();
    mouse.move(point);
    mouse.press(Vel_MouseDevice::LeftButton);
    mouse.release(Vel_MouseDevice::LeftButton);
}

class InspectorE2e : public Vel_SampleAppTest {};

TEST_F(InspectorE2e, EveryNameOfTheSampleApplicationLeadsBackThroughBothLookUps) {
    int named = 0;
    std::function<void(const Vel_Toolkit::Vel_WidgetTreeNode&)> check =
        [&](const Vel_Toolkit::Vel_WidgetTreeNode& node) {
            for (const auto& child : node.children)
                check(child);
            if (node.hierarchyName.isNull()) {
                EXPECT_FALSE(node.unnamedReason.isEmpty());
                return;
            }
            ++named;
            QWidget* widget = Vel_Toolkit::fullyResolveNameToWidget(node.hierarchyName);
            ASSERT_TRUE(widget) << node.hierarchyName.toStdString();
            EXPECT_EQ(widget->objectName(), node.objectName);
            if (node.visible) {
                EXPECT_EQ(Vel_Toolkit::find(node.hierarchyName, nullptr).getWidget(), widget)
                    << node.hierarchyName.toStdString();
            }
        };
    inAutomationTask([&] {
        for (const auto& top : Vel_Toolkit::widgetTree())
            check(top);
    });
    EXPECT_GT(named, 20);
    EXPECT_EQ(Vel_Toolkit::hierarchyNameOf(window->nameEdit()), "NameEdit");
    // Every scroll area's viewport has Qt's own object name, which no name holds as a node: the
    // viewport goes by a selector that leads back to it.
    QWidget* viewport = window->clipList()->viewport();
    const QString viewportName = Vel_Toolkit::hierarchyNameOf(viewport);
    EXPECT_FALSE(viewportName.contains("qt_")) << viewportName.toStdString();
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget(viewportName), viewport);
}

TEST_F(InspectorE2e, TheNameAtAPointIsThatOfTheWidgetThereOrTheNearestNamedOneAbove) {
    QString reason;
    EXPECT_EQ(Vel_Toolkit::nameAt(centreOf(window->nameEdit()).x(),
                                  centreOf(window->nameEdit()).y(), reason),
              "NameEdit")
        << reason.toStdString();
    // A list item is drawn by the scroll area's viewport: the item and the view are named.
    QListWidget* clips = window->clipList();
    const QPoint onItem =
        clips->viewport()->mapToGlobal(clips->visualItemRect(clips->item(0)).center());
    EXPECT_EQ(Vel_Toolkit::nameAt(onItem.x(), onItem.y(), reason),
              Vel_Toolkit::hierarchyNameOf(clips) + ".Clip A");
    QListWidget* bin = window->binList();
    const QPoint onEmptyBin = bin->viewport()->mapToGlobal(bin->viewport()->rect().center());
    EXPECT_EQ(Vel_Toolkit::nameAt(onEmptyBin.x(), onEmptyBin.y(), reason),
              Vel_Toolkit::hierarchyNameOf(bin));
    auto* entries = window->findChild<QTableWidget*>("Entries");
    const QPoint onCell =
        entries->viewport()->mapToGlobal(entries->visualItemRect(entries->item(1, 1)).center());
    EXPECT_EQ(Vel_Toolkit::nameAt(onCell.x(), onCell.y(), reason),
              Vel_Toolkit::hierarchyNameOf(entries) + ".Mail.Username");
    auto* pages = window->findChild<QTabWidget*>("Pages");
    const QPoint onTab = pages->tabBar()->mapToGlobal(pages->tabBar()->tabRect(1).center());
    EXPECT_EQ(Vel_Toolkit::nameAt(onTab.x(), onTab.y(), reason),
              Vel_Toolkit::hierarchyNameOf(pages) + ".Advanced");
    // A label without an object name is named by its text.
    QLabel* clipsLabel = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == "Clips")
            clipsLabel = label;
    }
    ASSERT_TRUE(clipsLabel);
    ASSERT_EQ(Vel_Toolkit::hierarchyNameOf(clipsLabel), "QLabel{text=Clips}");
    EXPECT_EQ(Vel_Toolkit::nameAt(centreOf(clipsLabel).x(), centreOf(clipsLabel).y(), reason),
              "QLabel{text=Clips}");
    const QPoint outside = window->geometry().bottomRight() + QPoint(20, 20);
    EXPECT_TRUE(Vel_Toolkit::nameAt(outside.x(), outside.y(), reason).isNull());
    EXPECT_TRUE(reason.contains("no window of this application")) << reason.toStdString();
}

TEST_F(InspectorE2e, APickedClickIsSwallowedAndNamesTheWidgetPressed) {
    auto* apply = window->findChild<QPushButton*>("ApplyButton");
    ASSERT_TRUE(apply);
    window->clearEvents();
    QString picked;
    QString reason;
    inAutomationTask([&] {
        // The timer fires once the task waits inside pickWidget, so the click comes after.
        QTimer::singleShot(0, [&] { personClicks(centreOf(apply)); });
        picked = Vel_Toolkit::pickWidget(10000, reason);
    });
    EXPECT_EQ(picked, "ApplyButton") << reason.toStdString();
    // Until the application has handled the release (a settle after injected input waits for
    // that, bounded): it is swallowed too, so nothing was clicked.
    inAutomationTask([&] { Vel_Toolkit::Detail::settle(); });
    EXPECT_FALSE(window->hasEvent("clicked:ApplyButton"))
        << window->events().join(", ").toStdString();
    // The next click is the application's again.
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("ApplyButton")); });
    EXPECT_TRUE(window->hasEvent("clicked:ApplyButton"));
}

TEST_F(InspectorE2e, PickingEndsAtItsBoundWhenNobodyClicks) {
    QString picked;
    QString reason;
    inAutomationTask([&] { picked = Vel_Toolkit::pickWidget(300, reason); });
    EXPECT_TRUE(picked.isNull());
    EXPECT_TRUE(reason.contains("within 300 ms")) << reason.toStdString();
}

} // namespace
