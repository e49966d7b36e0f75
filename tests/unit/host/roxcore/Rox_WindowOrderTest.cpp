// The order of top-level widgets for name look-ups: visible first, the latest brought forward
// first, the same on every run.
#include <Rox_WindowOrder.h>

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The windows of `order` that are among `mine`, in that order.
std::vector<QWidget*> restrictTo(const QWidgetList& order, const std::vector<QWidget*>& mine) {
    std::vector<QWidget*> result;
    for (QWidget* w : order)
        if (std::find(mine.begin(), mine.end(), w) != mine.end())
            result.push_back(w);
    return result;
}

TEST(WindowOrder, VisibleFirstAndTheLatestShownOrRaisedFirst) {
    QWidget a, b, c, neverShown, hiddenAgain;
    for (QWidget* w : {&a, &b, &c, &hiddenAgain}) {
        w->resize(50, 50);
        w->show();
        QApplication::processEvents();
    }
    hiddenAgain.hide();
    const std::vector<QWidget*> mine{&a, &b, &c, &neverShown, &hiddenAgain};
    EXPECT_EQ(restrictTo(Rox_WindowOrder::topLevelWidgets(), mine),
              (std::vector<QWidget*>{&c, &b, &a, &hiddenAgain, &neverShown}))
        << "the hidden one was shown after the never-shown one was made";

    a.raise();
    QApplication::processEvents();
    EXPECT_EQ(restrictTo(Rox_WindowOrder::topLevelWidgets(), mine).front(), &a);
    b.hide();
    b.show();
    QApplication::processEvents();
    EXPECT_EQ(restrictTo(Rox_WindowOrder::topLevelWidgets(), mine),
              (std::vector<QWidget*>{&b, &a, &c, &hiddenAgain, &neverShown}));
}

TEST(WindowOrder, ADeletedWindowLeavesNoTraceForItsSuccessor) {
    auto first = std::make_unique<QWidget>();
    first->show();
    QApplication::processEvents();
    first->hide();
    QWidget older; // never shown, made after `first` was shown
    first.reset();
    auto second = std::make_unique<QWidget>(); // may well reuse the address
    const QWidgetList order = Rox_WindowOrder::topLevelWidgets();
    EXPECT_LT(order.indexOf(second.get()), order.indexOf(&older)) << "the newer one first";
}

} // namespace
