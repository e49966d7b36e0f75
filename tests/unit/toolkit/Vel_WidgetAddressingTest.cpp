// Points of interest only for visible widgets, the widget object's copies, and maximising the
// host application's main window.
#include <Vel_WidgetAddressing.h>

#include <Rox_Application.h>

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <QMainWindow>

#include <memory>

namespace {

using Vel_Toolkit::find;

class Find : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("findWindow");
        auto* layout = new QVBoxLayout(window.get());
        shown = new QPushButton("&Shown", window.get());
        shown->setObjectName("shownButton");
        layout->addWidget(shown);
        hidden = new QPushButton("Hidden", window.get());
        hidden->setObjectName("hiddenButton");
        layout->addWidget(hidden);
        hidden->hide();
        window->resize(300, 200);
        window->show();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* shown = nullptr;
    QPushButton* hidden = nullptr;
};

void expectCentreOf(const Rox_PointOfInterest& poi, QWidget* widget) {
    ASSERT_EQ(poi.getWidget(), widget);
    EXPECT_EQ(poi.getScreenCoordinates(), widget->mapToGlobal(widget->rect().center()));
}

TEST_F(Find, AVisibleWidgetGivesItsPointOfInterest) {
    expectCentreOf(find("findWindow.shownButton", nullptr), shown);
    expectCentreOf(find("findWindow.'Shown'", nullptr), shown);
    expectCentreOf(find("shownButton", window.get()), shown);
}

TEST_F(Find, AHiddenWidgetGivesTheEmptyValue) {
    EXPECT_EQ(find("findWindow.hiddenButton", nullptr).getWidget(), nullptr);
    EXPECT_EQ(find("hiddenButton", window.get()).getWidget(), nullptr);
    window->hide();
    EXPECT_EQ(find("findWindow.shownButton", nullptr).getWidget(), nullptr);
    EXPECT_EQ(find("findWindow", nullptr).getWidget(), nullptr);
}

TEST_F(Find, AStartLimitsTheSearchToItsOwnTree) {
    QWidget otherWindow;
    otherWindow.setObjectName("otherWindow");
    otherWindow.show();
    QApplication::processEvents();
    expectCentreOf(find("findWindow.shownButton", nullptr), shown);
    EXPECT_EQ(find("findWindow.shownButton", &otherWindow).getWidget(), nullptr);
    EXPECT_EQ(find("shownButton", &otherWindow).getWidget(), nullptr);
    expectCentreOf(find("findWindow", nullptr), window.get());
}

TEST_F(Find, NamesOfNothingGiveTheEmptyValue) {
    EXPECT_EQ(find("findWindow.nothing", nullptr).getWidget(), nullptr);
    EXPECT_EQ(find("", nullptr).getWidget(), nullptr);
    EXPECT_EQ(find("nothing", window.get()).getWidget(), nullptr);
}

TEST(WidgetObject, CopiesCarryEveryPart) {
    QWidget target;
    const Vel_WidgetObject original(Rox_PointOfInterest(&target, QPoint(40, 50)),
                                    0x1122334455667788ULL, QPoint(7, 9), true);
    const Vel_WidgetObject copy(original);
    Vel_WidgetObject assigned;
    EXPECT_EQ(assigned.getWidget(), nullptr);
    EXPECT_FALSE(assigned.isTargetAChildView());
    assigned = original;
    for (const Vel_WidgetObject* object :
         {&copy, static_cast<const Vel_WidgetObject*>(&assigned)}) {
        EXPECT_EQ(object->getWidget(), &target);
        EXPECT_EQ(object->getScreenCoordinates(), QPoint(40, 50));
        EXPECT_EQ(object->getOpaqueWord(), 0x1122334455667788ULL);
        EXPECT_EQ(object->getViewLocalCoords(), QPoint(7, 9));
        EXPECT_TRUE(object->isTargetAChildView());
    }
    const Rox_PointOfInterest& asPoint = copy;
    EXPECT_EQ(asPoint.getWidget(), &target);
}

TEST(WidgetObject, ADeletedWidgetReadsNullInEveryCopy) {
    auto target = std::make_unique<QWidget>();
    const Vel_WidgetObject original(Rox_PointOfInterest(target.get(), QPoint(1, 2)), 5, QPoint(),
                                    false);
    const Vel_WidgetObject copy = original;
    target.reset();
    EXPECT_EQ(original.getWidget(), nullptr);
    EXPECT_EQ(copy.getWidget(), nullptr);
    EXPECT_EQ(copy.getScreenCoordinates(), QPoint(1, 2));
}

Rox_Application* hostApplication() {
    return qobject_cast<Rox_Application*>(QCoreApplication::instance());
}

TEST(MaximizeAppMainWindow, ShowsTheMainWindowMaximised) {
    ASSERT_NE(hostApplication(), nullptr);
    QWidget mainWindow;
    QWidget other;
    hostApplication()->setMainWindow(&mainWindow);
    Vel_Toolkit::maximizeAppMainWindow();
    hostApplication()->setMainWindow(nullptr);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(mainWindow.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(other.isVisible());
}

TEST(MaximizeAppMainWindow, FallsBackToTheOnlyVisibleQMainWindow) {
    hostApplication()->setMainWindow(nullptr);
    QMainWindow shown;
    QMainWindow hidden;
    shown.show();
    Vel_Toolkit::maximizeAppMainWindow();
    EXPECT_TRUE(shown.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(hidden.isVisible());

    // Two on the screen: no telling which one is meant.
    shown.showNormal();
    QMainWindow second;
    second.show();
    Vel_Toolkit::maximizeAppMainWindow();
    EXPECT_FALSE(shown.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(second.windowState() & Qt::WindowMaximized);
}

TEST(MaximizeAppMainWindow, DoesNothingWithoutAMainWindow) {
    QWidget window;
    hostApplication()->setMainWindow(nullptr);
    Vel_Toolkit::maximizeAppMainWindow();
    {
        auto gone = std::make_unique<QWidget>();
        hostApplication()->setMainWindow(gone.get());
    }
    Vel_Toolkit::maximizeAppMainWindow();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
}

} // namespace
