// activateWindow: which window a name gives when several windows carry it.
#include <Vel_ActivateWindow.h>
#include <Vel_FailureReason.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>

namespace {

// Shows windows that share an object name or carry a title, calls activateWindow and checks which
// of them became the active one. The caller owns the window it gets, so it is gone before the next
// test or round looks up a name. The order of showing and raising is the input of these tests and
// must be kept.
std::unique_ptr<QWidget> shownWindow(const QString& name) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(name);
    window->resize(200, 100);
    window->show();
    return window;
}

// Of two visible namesakes, the one shown or raised last, whichever order Qt keeps them in.
TEST(ActivateWindow, OfVisibleNamesakesTheOneShownOrRaisedLastIsActivated) {
    for (const bool raiseFirst : {false, true}) {
        auto first = shownWindow("Twin");
        auto second = shownWindow("Twin");
        QWidget* expected = second.get();
        if (raiseFirst) {
            // Raising the older window makes it the latest of the two, so the expected window
            // changes from the second to the first.
            first->raise();
            expected = first.get();
        }
        EXPECT_TRUE(Vel_Toolkit::activateWindow("Twin", 2000))
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_EQ(QApplication::activeWindow(), expected) << "raised first " << raiseFirst;
    }
}

TEST(ActivateWindow, AHiddenNamesakeNeverTakesThePlaceOfTheOneOnScreen) {
    auto shown = shownWindow("Dialog");
    auto hidden = shownWindow("Dialog");
    // Shown after its namesake and then hidden, so it would win by order alone if visibility did
    // not count.
    hidden->hide();
    EXPECT_TRUE(Vel_Toolkit::activateWindow("Dialog", 2000));
    EXPECT_EQ(QApplication::activeWindow(), shown.get());
    shown->hide();
    EXPECT_FALSE(Vel_Toolkit::activateWindow("Dialog", 0));
    EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains("hidden"))
        << Vel_Toolkit::lastFailureReason().toStdString();
}

TEST(ActivateWindow, ATitleIsTakenAsShown) {
    auto window = shownWindow("");
    // The name asked for below holds neither the [*] placeholder nor the asterisk that Qt may show
    // in its place for a modified window.
    window->setWindowTitle("Notes[*] - Editor");
    window->setWindowModified(true);
    EXPECT_TRUE(Vel_Toolkit::activateWindow("Notes - Editor", 2000))
        << Vel_Toolkit::lastFailureReason().toStdString();
    EXPECT_EQ(QApplication::activeWindow(), window.get());
}

} // namespace
