// The top-level widgets kept as widgets come and go: after every step of a random walk of
// creations, reparentings, window-flag changes, shows, hides and deletions they are the same set
// as QApplication::topLevelWidgets(), in the same order. Its own program, so that the widgets
// made before the first read really are made before the keeping starts.
#include <Rox_WindowOrder.h>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 10000;
constexpr int kWidgetsMadeBefore = 40;
// Enough widgets for deep trees and several windows, few enough that Qt's walk stays quick.
constexpr size_t kMostWidgets = 250;
constexpr unsigned kSeed = 20261231;

const Qt::WindowFlags kFlagChoices[] = {
    Qt::Widget, Qt::Window,    Qt::Dialog,
    Qt::Tool,   Qt::SubWindow, Qt::Window | Qt::FramelessWindowHint,
};

class Walk {
public:
    explicit Walk(unsigned seed) : random_(seed) {}

    ~Walk() {
        for (const QPointer<QWidget>& w : widgets_)
            if (w && !w->parentWidget())
                delete w.data();
    }

    void makeSome(int count) {
        for (int i = 0; i < count; ++i)
            create(i % 2 ? live() : nullptr, Qt::Widget);
    }

    // One random step; its description for the failure message.
    std::string step() {
        prune();
        const int choice = pick(13);
        QWidget* w = live();
        if (widgets_.size() >= kMostWidgets && choice < 3)
            return remove(w, true);
        switch (choice) {
        case 0:
            create(nullptr, Qt::Widget);
            return "create without parent";
        case 1:
            create(live(), Qt::Widget);
            return "create with parent";
        case 2:
            create(live(), flags());
            return "create with parent and flags";
        case 3:
        case 4: {
            if (!w || hasWindowedDescendant(w))
                return "nothing to reparent";
            QWidget* parent = pick(3) == 0 ? nullptr : live();
            if (parent && isAncestorOrSelf(w, parent))
                parent = nullptr;
            if (pick(2))
                w->setParent(parent);
            else
                w->setParent(parent, flags());
            return parent ? "reparent into a widget" : "reparent out to a window";
        }
        case 5:
        case 6:
            if (!w || hasWindowedDescendant(w))
                return "nothing to flag";
            w->setWindowFlags(flags());
            return "setWindowFlags";
        case 7:
            if (w)
                w->show();
            return "show";
        case 8:
            if (w)
                w->hide();
            return "hide";
        case 9:
            return remove(w, false);
        case 10:
            return remove(w, true);
        case 11:
            QApplication::processEvents();
            return "process events";
        default:
            if (w)
                w->raise();
            return "raise";
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    Qt::WindowFlags flags() { return kFlagChoices[pick(std::size(kFlagChoices))]; }

    QWidget* live() {
        prune();
        if (widgets_.empty())
            return nullptr;
        return widgets_[static_cast<size_t>(pick(static_cast<int>(widgets_.size())))];
    }

    void prune() {
        std::vector<QPointer<QWidget>> alive;
        for (const QPointer<QWidget>& w : widgets_)
            if (w)
                alive.push_back(w);
        widgets_.swap(alive);
    }

    // Qt 5 frees the platform windows below a shown window that changes its parent or flags
    // while the widgets still point at them (a crash in Qt's own code at their next show), so
    // those are left alone.
    static bool hasWindowedDescendant(const QWidget* widget) {
        const QList<QWidget*> below = widget->findChildren<QWidget*>();
        return std::any_of(below.begin(), below.end(),
                           [](const QWidget* w) { return w->windowHandle() != nullptr; });
    }

    static bool isAncestorOrSelf(const QWidget* ancestor, const QWidget* widget) {
        for (const QWidget* w = widget; w; w = w->parentWidget())
            if (w == ancestor)
                return true;
        return false;
    }

    void create(QWidget* parent, Qt::WindowFlags f) {
        QWidget* widget = nullptr;
        switch (pick(5)) {
        case 0:
            widget = new QDialog(parent, f);
            break;
        case 1:
            widget = new QPushButton(QStringLiteral("&Go"), parent);
            break;
        case 2:
            widget = new QLabel(QStringLiteral("label"), parent, f);
            break;
        case 3:
            widget = new QFrame(parent, f);
            break;
        default:
            widget = new QWidget(parent, f);
            break;
        }
        widget->resize(20, 20);
        widgets_.push_back(widget);
    }

    std::string remove(QWidget* w, bool now) {
        if (!w)
            return "nothing to delete";
        if (now) {
            delete w;
            return "delete";
        }
        w->deleteLater();
        return "deleteLater";
    }

    std::mt19937 random_;
    std::vector<QPointer<QWidget>> widgets_;
};

// What differs between the two lists, by widget, for the failure message.
std::string difference(const QWidgetList& kept, const QWidgetList& qt) {
    std::string text;
    auto describe = [](const QWidget* w) {
        return std::string(w->metaObject()->className()) + " flags 0x" +
               QString::number(static_cast<uint>(w->windowFlags()), 16).toStdString() +
               (w->parentWidget() ? " with parent" : " without parent") +
               (w->isVisible() ? " visible" : " hidden");
    };
    for (const QWidget* w : kept)
        if (!qt.contains(const_cast<QWidget*>(w)))
            text += " kept only: " + describe(w) + ";";
    for (const QWidget* w : qt)
        if (!kept.contains(const_cast<QWidget*>(w)))
            text += " missing: " + describe(w) + ";";
    for (const QWidget* w : kept)
        if (kept.count(const_cast<QWidget*>(w)) > 1)
            return text + " kept twice: " + describe(w) + ";";
    return text.empty() ? " same set, other order" : text;
}

TEST(TopLevelTracking, AlwaysTheSameWindowsAsQtInTheSameOrder) {
    Walk walk(kSeed);
    walk.makeSome(kWidgetsMadeBefore); // before the first read: known only to Qt's own list
    for (int i = 0; i < kSteps; ++i) {
        const std::string what = walk.step();
        const QWidgetList kept = Rox_WindowOrder::topLevelWidgets();
        const QWidgetList qt = Rox_WindowOrder::sorted(QApplication::topLevelWidgets());
        ASSERT_TRUE(kept == qt) << "after step " << i << " (" << what << "), seed " << kSeed << ":"
                                << difference(kept, qt);
    }
    QApplication::processEvents();
    EXPECT_EQ(Rox_WindowOrder::topLevelWidgets(),
              Rox_WindowOrder::sorted(QApplication::topLevelWidgets()));
}

} // namespace
