// The bounded waits: they end as soon as their answer holds, at their bound otherwise with a
// reason, and the waiting task is not ready (not ticked) between its checks.
#include "Vel_TaskRunner.h"

#include "Vel_FailureReason.h"
#include "Vel_Waits.h"

#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using Vel_Toolkit::lastFailureReason;

class Waits : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("WaitWindow");
        auto* layout = new QVBoxLayout(window.get());
        later = new QPushButton("&Later");
        later->setObjectName("Later");
        edit = new QLineEdit;
        edit->setObjectName("Edit");
        layout->addWidget(later);
        layout->addWidget(edit);
        later->hide();
        window->show();
        Vel_Toolkit::Detail::clearFailureReason();
    }

    // Yields of the scheduler while `body` runs in a task.
    quint64 yieldsInTask(const std::function<void()>& body) {
        const quint64 before = TaskScheduler::instance()->yieldCallCount();
        EXPECT_TRUE(vel_runInTask("WaitTask", body));
        return TaskScheduler::instance()->yieldCallCount() - before;
    }

    std::unique_ptr<QWidget> window;
    QPushButton* later = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(Waits, AWidgetShownLaterIsWaitedForInATaskThatSleepsMeanwhile) {
    QTimer::singleShot(200, later, &QWidget::show);
    bool found = false;
    qint64 took = 0;
    const quint64 yields = yieldsInTask([&] {
        QElapsedTimer clock;
        clock.start();
        found = Vel_Toolkit::waitForWidget("WaitWindow.'Later'", 5000);
        took = clock.elapsed();
    });
    EXPECT_TRUE(found);
    EXPECT_GE(took, 150);
    EXPECT_LT(took, 2000);
    EXPECT_TRUE(lastFailureReason().isEmpty());
    // One yield per check every few milliseconds; a spinning wait yields thousands of times.
    EXPECT_LE(yields, static_cast<quint64>(took / Vel_Toolkit::kWaitPollIntervalMs + 20));
}

TEST_F(Waits, AWidgetThatNeverComesEndsAtTheBoundWithAReasonNamingIt) {
    QString reason;
    qint64 took = 0;
    EXPECT_TRUE(vel_runInTask("WaitTask", [&] {
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(Vel_Toolkit::waitForWidget("WaitWindow.Never.Button", 300));
        took = clock.elapsed();
        reason = lastFailureReason();
    }));
    EXPECT_GE(took, 300);
    EXPECT_LT(took, 450) << "ends at its bound, not much later";
    EXPECT_TRUE(reason.startsWith("waitForWidget(\"WaitWindow.Never.Button\"): no visible target "
                                  "came within 300 ms: node \"Never\" matched nothing below"))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains("\"WaitWindow\"")) << reason.toStdString();
}

TEST_F(Waits, AHiddenTargetIsNamedAsHidden) {
    EXPECT_FALSE(Vel_Toolkit::waitForWidget("WaitWindow.Later", 0));
    EXPECT_TRUE(lastFailureReason().contains("QPushButton \"Later\" is hidden"))
        << lastFailureReason().toStdString();
}

TEST_F(Waits, GoneOutsideTasksToo) {
    later->show();
    QTimer::singleShot(100, later, &QWidget::hide);
    EXPECT_TRUE(Vel_Toolkit::waitForWidgetGone("WaitWindow.Later", 5000));
    EXPECT_TRUE(lastFailureReason().isEmpty());
    later->show();
    EXPECT_FALSE(Vel_Toolkit::waitForWidgetGone("WaitWindow.Later", 50));
    EXPECT_EQ(lastFailureReason(), "waitForWidgetGone(\"WaitWindow.Later\"): QPushButton "
                                   "\"Later\" was still visible after 50 ms");
    EXPECT_TRUE(Vel_Toolkit::waitForWidgetGone("WaitWindow.NoSuchThing", 0));
}

TEST_F(Waits, PropertiesAreWaitedForAndRead) {
    QTimer::singleShot(100, edit, [this] { edit->setText("typed"); });
    EXPECT_TRUE(vel_runInTask("WaitTask", [&] {
        EXPECT_TRUE(Vel_Toolkit::waitForProperty("WaitWindow.Edit", "text", "typed", 5000));
        EXPECT_EQ(Vel_Toolkit::widgetProperty("WaitWindow.Edit", "text").toString(), "typed");
        EXPECT_TRUE(lastFailureReason().isEmpty());
    }));
    EXPECT_FALSE(Vel_Toolkit::waitForProperty("WaitWindow.Edit", "text", "other", 30));
    EXPECT_EQ(lastFailureReason(), "waitForProperty(\"WaitWindow.Edit\"): property \"text\" was "
                                   "\"typed\" after 30 ms, not \"other\"");
    edit->setProperty("dynamicMark", 7);
    EXPECT_EQ(Vel_Toolkit::widgetProperty("WaitWindow.Edit", "dynamicMark").toInt(), 7);
    EXPECT_TRUE(Vel_Toolkit::waitForProperty("WaitWindow.Edit", "dynamicMark", 7, 0));
}

// An empty or never-set text is a value, the empty one, for a widget's property and for an
// item's: a cell with an empty item, a cell of the model with no item behind it, a property never
// set. Only a missing target or property reads as no value.
TEST_F(Waits, EmptyAndNullTextsReadAsTheEmptyText) {
    auto* cells = new QTableWidget(2, 2);
    cells->setObjectName("Cells");
    cells->setItem(0, 0, new QTableWidgetItem("full"));
    cells->setItem(0, 1, new QTableWidgetItem(""));
    window->layout()->addWidget(cells);
    edit->setText("");
    const struct {
        const char* name;
        const char* property;
        const char* text;
    } cases[] = {
        {"WaitWindow.Cells.#0,0", "text", "full"}, {"WaitWindow.Cells.#0,1", "text", ""},
        {"WaitWindow.Cells.#1,0", "text", ""},     {"WaitWindow.Cells.#0,0", "toolTip", ""},
        {"WaitWindow.Edit", "text", ""},           {"WaitWindow.Edit", "placeholderText", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.property);
        const QVariant value = Vel_Toolkit::widgetProperty(c.name, c.property);
        EXPECT_TRUE(lastFailureReason().isEmpty()) << lastFailureReason().toStdString();
        ASSERT_EQ(value.userType(), QMetaType::QString);
        EXPECT_FALSE(value.isNull()) << "a null string reads as no value";
        EXPECT_FALSE(value.toString().isNull());
        EXPECT_EQ(value.toString(), QString::fromUtf8(c.text));
        EXPECT_TRUE(Vel_Toolkit::waitForProperty(c.name, c.property, QString::fromUtf8(c.text), 0));
    }
    EXPECT_FALSE(Vel_Toolkit::widgetProperty("WaitWindow.Cells.#5,0", "text").isValid());
    EXPECT_FALSE(lastFailureReason().isEmpty());
}

struct PropertyFailure {
    const char* name;
    const char* property;
    const char* reason;
};

TEST_F(Waits, PropertyFailuresNameWhatIsMissing) {
    const PropertyFailure cases[] = {
        {"WaitWindow.Nope", "text",
         "widgetProperty(\"WaitWindow.Nope\"): node \"Nope\" matched nothing below QWidget "
         "\"WaitWindow\", the match of \"WaitWindow\"; nearest there: \"Later\", \"Edit\""},
        {"WaitWindow.Edit", "noSuchProperty",
         "widgetProperty(\"WaitWindow.Edit\"): QLineEdit \"Edit\" has no property "
         "\"noSuchProperty\""},
        {"WaitWindow.Edit", "", "widgetProperty(\"WaitWindow.Edit\"): no property name was given"},
        {"WaitWindow.Edit", nullptr,
         "widgetProperty(\"WaitWindow.Edit\"): no property name was given"},
    };
    for (const PropertyFailure& c : cases) {
        EXPECT_FALSE(Vel_Toolkit::widgetProperty(c.name, c.property).isValid()) << c.reason;
        EXPECT_EQ(lastFailureReason().toStdString(), c.reason);
        EXPECT_FALSE(Vel_Toolkit::waitForProperty(c.name, c.property, "x", 0));
        EXPECT_TRUE(lastFailureReason().startsWith("waitForProperty(")) << c.reason;
    }
}

TEST_F(Waits, ConditionsEndAsSoonAsTheyHoldAndABoundOfZeroChecksOnce) {
    int calls = 0;
    EXPECT_TRUE(vel_runInTask("WaitTask", [&] {
        EXPECT_TRUE(Vel_Toolkit::waitFor([&] { return ++calls == 4; }, 5000));
    }));
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(lastFailureReason().isEmpty());
    for (int bound : {0, -5}) {
        calls = 0;
        EXPECT_FALSE(Vel_Toolkit::waitFor([&] { return ++calls > 1; }, bound));
        EXPECT_EQ(calls, 1) << "bound " << bound;
        EXPECT_EQ(lastFailureReason(), "waitFor: the condition did not hold within 0 ms");
    }
    EXPECT_FALSE(Vel_Toolkit::waitFor(std::function<bool()>(), 100));
    EXPECT_EQ(lastFailureReason(), "waitFor: no condition was given");
    EXPECT_FALSE(Vel_Toolkit::waitFor([]() -> bool { throw std::runtime_error("boom"); }, 100));
    EXPECT_EQ(lastFailureReason(), "waitFor: the condition threw an exception");
}

TEST_F(Waits, AWorkerWaitsWithLookUpsOnTheGuiThread) {
    QTimer::singleShot(100, later, &QWidget::show);
    std::atomic<bool> done{false};
    bool found = false;
    QString workerReason = "unset";
    std::thread worker([&] {
        found = Vel_Toolkit::waitForWidget("WaitWindow.Later", 5000);
        workerReason = lastFailureReason();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 6000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_TRUE(found);
    EXPECT_TRUE(workerReason.isEmpty());
}

} // namespace
