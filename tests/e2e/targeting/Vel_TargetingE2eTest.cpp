// Input goes only where it is meant to land, with real windows and real XTest events: the open
// one of several namesake dialogs, never a window of another process that covers the target or
// holds the keyboard focus, never the widget under a target that goes away as the pointer
// arrives.
#include "Vel_SampleAppTest.h"
#include "Vel_WindowActivation.h"

#include "Vel_FailureReason.h"
#include "Vel_KeyOperations.h"
#include "Vel_KeyboardDevice.h"
#include "Vel_PointerOperations.h"
#include "Vel_QtCompat.h"
#include "Vel_SampleHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

constexpr int kHelperStartMs = 10000;
// How long a window of the helper is given to report input that reached it.
constexpr int kQuietMs = 300;

// A window of another process (vel_foreign_window), and the lines it reports.
class ForeignWindow {
public:
    ForeignWindow(const QRect& geometry, bool takeFocus) {
        QStringList arguments{QString::number(geometry.x()), QString::number(geometry.y()),
                              QString::number(geometry.width()),
                              QString::number(geometry.height())};
        if (takeFocus)
            arguments << "focus";
        process_.start(VEL_FOREIGN_WINDOW, arguments);
        started_ = process_.waitForStarted(kHelperStartMs) && waitForLine("ready");
    }
    ~ForeignWindow() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kHelperStartMs))
            process_.kill();
        process_.waitForFinished(kHelperStartMs);
    }
    bool started() const { return started_; }

    // Reads what it reported within `ms`; the lines so far.
    QStringList linesAfter(int ms) {
        vel_waitUntil([] { return false; }, ms);
        readLines();
        return lines_;
    }
    bool waitForLine(const QString& line, int ms = kHelperStartMs) {
        return vel_waitUntil(
            [&] {
                process_.waitForReadyRead(1);
                readLines();
                return lines_.contains(line);
            },
            ms);
    }
    void takeFocusAgain() {
        lines_.clear();
        process_.write("focus\n");
        waitForLine("focused");
    }

private:
    void readLines() {
        while (process_.canReadLine())
            lines_ << QString::fromUtf8(process_.readLine()).trimmed();
    }
    QProcess process_;
    QStringList lines_;
    bool started_ = false;
};

class Targeting : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("TargetWindow");
        window->setGeometry(100, 100, 400, 300);
        target = new QPushButton("Target", window.get());
        target->setObjectName("TargetButton");
        target->setGeometry(20, 20, 160, 60);
        QObject::connect(target, &QPushButton::clicked, [this] { ++targetClicks; });
        edit = new QLineEdit(window.get());
        edit->setObjectName("Edit");
        edit->setGeometry(20, 120, 200, 30);
        ASSERT_TRUE(vel_showAndActivate(window.get()));
        parkPointer();
    }
    void TearDown() override {
        window.reset();
        QApplication::processEvents();
    }

    // Away from every window of the test.
    static void parkPointer() {
        QCursor::setPos(1500, 900);
        vel_waitUntil([] { return QCursor::pos() == QPoint(1500, 900); });
    }
    void inAutomationTask(const std::function<void()>& body) { vel_inAutomationTask(host, body); }
    QPoint centreOf(QWidget* widget) const { return widget->mapToGlobal(widget->rect().center()); }
    static QRect globalRectOf(QWidget* widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }

    Vel_SampleHost host;
    std::unique_ptr<QWidget> window;
    QPushButton* target = nullptr;
    QLineEdit* edit = nullptr;
    int targetClicks = 0;
};

// A dialog closed by hiding it stays a top-level widget of the same name; the open one must
// answer the name, round after round.
TEST_F(Targeting, FiveRoundsOfNamesakeDialogsClickTheOpenOneExactlyOnce) {
    constexpr int kRounds = 5;
    std::vector<std::unique_ptr<QDialog>> dialogs;
    std::vector<int> clicks(kRounds, 0);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        dialogs.push_back(std::make_unique<QDialog>());
        QDialog* dialog = dialogs.back().get();
        dialog->setObjectName("NamesakeDialog");
        auto* layout = new QVBoxLayout(dialog);
        auto* go = new QPushButton("Go");
        go->setObjectName("GoButton");
        layout->addWidget(go);
        QObject::connect(go, &QPushButton::clicked, [&clicks, round] { ++clicks[round]; });
        dialog->setGeometry(600 + 40 * round, 150 + 30 * round, 200, 100);
        ASSERT_TRUE(vel_showAndActivate(dialog));
        bool result = false;
        inAutomationTask([&] { result = Vel_Toolkit::mouseLeftClick("NamesakeDialog.GoButton"); });
        EXPECT_TRUE(result) << Vel_Toolkit::lastFailureReason().toStdString();
        // The click may be handled after the call's settle on a busy machine.
        EXPECT_TRUE(vel_waitUntil([&] { return clicks[round] > 0; }));
        std::vector<int> expected(kRounds, 0);
        for (int done = 0; done <= round; ++done)
            expected[done] = 1;
        EXPECT_EQ(clicks, expected);
        dialog->hide();
        QApplication::processEvents();
    }
}

TEST_F(Targeting, ATargetCoveredByAnotherProcessIsNotClickedNorIsTheCover) {
    ForeignWindow cover(globalRectOf(target).adjusted(-10, -10, 10, 10), false);
    ASSERT_TRUE(cover.started());
    bool result = true;
    QString reason;
    inAutomationTask([&] {
        result = Vel_Toolkit::mouseLeftClick("TargetWindow.TargetButton");
        reason = Vel_Toolkit::lastFailureReason();
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(reason.contains("of another application")) << reason.toStdString();
    EXPECT_FALSE(cover.linesAfter(kQuietMs).contains("button")) << "the cover was clicked";
    EXPECT_EQ(targetClicks, 0);

    // The cover is real: a click at the point itself, which is not checked, reaches it.
    inAutomationTask(
        [&] { Vel_Toolkit::AMouseClick(centreOf(target), Vel_MouseDevice::LeftButton, 1); });
    EXPECT_TRUE(cover.waitForLine("button"));
    EXPECT_EQ(targetClicks, 0);
}

// Goes away as soon as the pointer comes, leaving the button under it exposed.
class VanishingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void enterEvent(Vel_QtCompat::EnterEvent* event) override {
        QPushButton::enterEvent(event);
        hide();
    }
};

TEST_F(Targeting, ATargetThatHidesAsThePointerArrivesGivesFalseAndTheWidgetUnderIsNotClicked) {
    auto* vanishing = new VanishingButton("Vanishing", window.get());
    vanishing->setObjectName("Vanishing");
    vanishing->setGeometry(target->geometry().adjusted(20, 10, -20, -10));
    vanishing->show();
    vanishing->raise();
    int vanishingClicks = 0;
    QObject::connect(vanishing, &QPushButton::clicked, [&] { ++vanishingClicks; });
    QApplication::processEvents();
    ASSERT_EQ(QApplication::widgetAt(centreOf(vanishing)), vanishing);
    // The pointer comes from elsewhere: one already resting on the spot (the test before clicked
    // there) makes no arrival, and Qt 6 then tells the button of it only with the press, as it
    // would for a person's pointer resting there.
    inAutomationTask([&] { Vel_Toolkit::AMouseMove(window->mapToGlobal(QPoint(2, 2))); });
    bool result = true;
    inAutomationTask([&] { result = Vel_Toolkit::mouseLeftClick("TargetWindow.Vanishing"); });
    EXPECT_FALSE(result);
    EXPECT_FALSE(vanishing->isVisible()) << "it saw the pointer arrive";
    EXPECT_EQ(vanishingClicks, 0);
    vel_waitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(targetClicks, 0) << "the widget under it was clicked";
}

// A list that changes its rows once, as soon as the pointer enters it.
class ShiftingList : public QListWidget {
public:
    enum Change { InsertAbove, RemoveTarget };
    ShiftingList(Change change, QWidget* parent) : QListWidget(parent), change_(change) {
        viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport() && event->type() == QEvent::Enter && !changed_) {
            changed_ = true;
            if (change_ == InsertAbove)
                insertItem(0, "Intruder");
            else
                delete takeItem(2);
        }
        return QListWidget::eventFilter(watched, event);
    }

private:
    Change change_;
    bool changed_ = false;
};

// A row named by its text that moves or goes as the pointer comes is not pressed: the press
// would select its neighbour.
TEST_F(Targeting, AnItemThatMovesOrGoesAsThePointerArrivesIsNotPressedNorIsItsNeighbour) {
    const struct {
        ShiftingList::Change change;
        const char* reason;
    } cases[] = {
        {ShiftingList::InsertAbove, "is the item \"Clip B\" of "},
        {ShiftingList::RemoveTarget, "the item \"Clip C\" went away as the pointer arrived"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.reason);
        parkPointer(); // off the list before it shows: its change waits for the pointer
        auto* list = new ShiftingList(each.change, window.get());
        list->setObjectName("Clips");
        list->addItems({"Clip A", "Clip B", "Clip C", "Clip D"});
        list->setGeometry(200, 20, 180, 200);
        list->show();
        int pressed = 0;
        QObject::connect(list, &QListWidget::itemPressed, [&] { ++pressed; });
        QApplication::processEvents();
        bool result = true;
        QString reason;
        inAutomationTask([&] {
            result = Vel_Toolkit::mouseLeftClick("TargetWindow.Clips.Clip C");
            reason = Vel_Toolkit::lastFailureReason();
        });
        EXPECT_FALSE(result);
        EXPECT_TRUE(reason.contains("no press: ")) << reason.toStdString();
        EXPECT_TRUE(reason.contains(each.reason)) << reason.toStdString();
        vel_waitUntil([] { return false; }, kQuietMs);
        EXPECT_EQ(pressed, 0);
        EXPECT_EQ(list->currentRow(), -1);
        delete list;
    }
}

TEST_F(Targeting, KeysAreNotTypedWhileAnotherProcessHoldsTheFocusAndAreOnceItIsBack) {
    edit->setFocus();
    ASSERT_TRUE(vel_waitUntil([this] { return edit->hasFocus(); }));
    ForeignWindow other(QRect(900, 600, 200, 100), true);
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(vel_waitUntil([this] { return !window->isActiveWindow(); }))
        << "the other process did not take the focus";
    bool result = true;
    QString reason;
    inAutomationTask([&] {
        result = Vel_Toolkit::keyType("abc", false);
        reason = Vel_Toolkit::lastFailureReason();
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(reason.startsWith("keyType") &&
                reason.contains("no key sent: the keyboard focus is in window 0x"))
        << reason.toStdString();
    EXPECT_FALSE(other.linesAfter(kQuietMs).contains("key")) << "the other process got keys";
    EXPECT_TRUE(edit->text().isEmpty());

    // The focus is really there: a key sent past the check reaches the other process.
    Vel_KeyboardDevice::keyboard().press(Qt::Key_X, false, false);
    Vel_KeyboardDevice::keyboard().release(Qt::Key_X, false, false);
    EXPECT_TRUE(other.waitForLine("key"));

    ASSERT_TRUE(vel_showAndActivate(window.get()));
    edit->setFocus();
    inAutomationTask([&] { result = Vel_Toolkit::keyType("abc", false); });
    EXPECT_TRUE(result) << Vel_Toolkit::lastFailureReason().toStdString();
    vel_waitUntil([this] { return edit->text() == "abc"; });
    EXPECT_EQ(edit->text(), "abc");
}

} // namespace
