// Reveal button and application class.
#include <Rox_Application.h>
#include <Rox_RevealButton.h>

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds a button and a panel side by side in a window that owns both. The window is shown first
// because isVisible is true only when a widget's ancestors are visible too; the tests join button
// and panel themselves through setPanel.
class RevealButton : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        button = new Rox_RevealButton(window.get());
        panel = new QWidget(window.get());
        layout->addWidget(button);
        layout->addWidget(panel);
        window->show();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    Rox_RevealButton* button = nullptr;
    QWidget* panel = nullptr;
};

TEST_F(RevealButton, ClicksToggleThePanel) {
    EXPECT_TRUE(button->isCheckable());
    ASSERT_TRUE(panel->isVisible());
    // The button starts unchecked, so attaching it hides a panel that was visible until now.
    button->setPanel(panel);
    EXPECT_FALSE(button->getRevealState());
    EXPECT_FALSE(panel->isVisible()) << "the panel follows the button from the start";

    button->click();
    EXPECT_TRUE(button->getRevealState());
    EXPECT_TRUE(panel->isVisible());

    button->click();
    EXPECT_FALSE(button->getRevealState());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(RevealButton, StateFollowsThePanelShownOrHiddenElsewhere) {
    button->setPanel(panel);
    panel->show();
    EXPECT_TRUE(button->getRevealState());
    panel->hide();
    EXPECT_FALSE(button->getRevealState());

    // Also while the window is not on screen.
    window->hide();
    // Inside a hidden window the panel does not become visible, only no longer hidden in its own
    // right. The button has to follow that state, not isVisible.
    panel->show();
    EXPECT_TRUE(button->getRevealState());
}

TEST_F(RevealButton, SurvivesItsPanelAndLetsGoOfAReplacedOne) {
    button->setPanel(panel);
    auto* other = new QWidget(window.get());
    button->setPanel(other);
    panel->show();
    EXPECT_FALSE(button->getRevealState()) << "the old panel no longer drives the button";
    button->click();
    // Asks whether the panel would show if the window did, which leaves the window's own state out
    // of the check.
    EXPECT_TRUE(other->isVisibleTo(window.get()));
    // The panel is deleted while still attached, so the button must drop its pointer by itself.
    delete other;
    EXPECT_EQ(button->panel(), nullptr);
    // A click with no panel must still work, and leaves the button unrevealed.
    button->click();
    EXPECT_FALSE(button->getRevealState());
}

TEST(Application, IsTheRunningApplicationAndForgetsADeletedMainWindow) {
    // Callers cast the running application at run time (the test main makes a Rox_Application).
    EXPECT_EQ(Rox_Application::staticMetaObject.superClass(), &QApplication::staticMetaObject);
    auto* app = qobject_cast<Rox_Application*>(QCoreApplication::instance());
    // Stops the test here if the cast failed, since the following lines use the pointer.
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->mainWindow(), nullptr);
    auto* window = new QWidget;
    app->setMainWindow(window);
    EXPECT_EQ(app->mainWindow(), window);
    // The window has no parent, so the test deletes it; the application must then answer null and
    // not keep the old address.
    delete window;
    EXPECT_EQ(app->mainWindow(), nullptr);
}

} // namespace
