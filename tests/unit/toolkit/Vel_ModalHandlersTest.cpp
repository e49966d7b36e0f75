// A handler that opens a modal dialog from a key, an accelerator, typed text or a triggered
// menu item does not hold the testing task: the task goes on while the dialog is open, works
// it, and makes the same number of yields as when no dialog opens.
#include "Vel_ToolkitTestSupport.h"

#include "Vel_Accelerators.h"
#include "Vel_KeyOperations.h"
#include "Vel_Menus.h"

#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kTaskPasses = 5000;
const unsigned short VK_O = 'O';
const QEvent::Type kOpenEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

bool waitFor(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    if (!done())
        loop.exec();
    return done();
}

// The application's side: the key O (as it arrives) or a triggered action opens the dialog,
// as a handler would; it returns only when the dialog closes.
class Application : public QObject {
public:
    bool opensDialog = true;
    QDialog dialog;
    int handled = 0;
    bool handlerReturned = false;

    bool event(QEvent* event) override {
        if (event->type() != kOpenEvent)
            return QObject::event(event);
        handle();
        return true;
    }
    void handle() {
        ++handled;
        if (opensDialog)
            dialog.exec();
        handlerReturned = true;
    }
};

struct Outcome {
    bool result = false;
    bool dialogOpenAfterCall = false;
    bool handlerReturnedAfterClose = false;
    unsigned long long yields = 0;
};

class ModalHandlers : public testing::Test {
protected:
    Vel_RecordingSession session;
    Application app;

    void SetUp() override {
        // A key-down of O reaches the application when pending events are next processed.
        session.backend().setObserver([this](const Vel_Platform::INPUT& record, bool accepted) {
            if (accepted && record.type == Vel_Platform::VEL_INPUT_KEYBOARD &&
                record.ki.wVk == VK_O && !(record.ki.dwFlags & 2))
                QCoreApplication::postEvent(&app, new QEvent(kOpenEvent));
        });
    }
    void TearDown() override { session.backend().setObserver({}); }

    // Runs `operation` in a task; after it returns, the task closes the dialog if it is open
    // and waits, bounded, for the handler to finish.
    Outcome runInTask(const std::function<bool()>& operation) {
        Outcome outcome;
        bool done = false;
        TaskScheduler* scheduler = TaskScheduler::instance();
        scheduler->addTask("modal-handler-test", [&] {
            Vel_YieldCounter yields;
            outcome.result = operation();
            outcome.yields = yields.count();
            outcome.dialogOpenAfterCall = app.dialog.isVisible();
            app.dialog.reject();
            for (int i = 0; i < kTaskPasses && !app.handlerReturned; ++i)
                scheduler->yieldToScheduler();
            outcome.handlerReturnedAfterClose = app.handlerReturned;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; })) << "the task was held";
        app.dialog.reject();
        EXPECT_TRUE(waitFor([&] { return scheduler->taskCount() == 0; }));
        return outcome;
    }
};

struct KeyCase {
    const char* what;
    std::function<bool()> operation;
};

TEST_F(ModalHandlers, AKeyThatOpensADialogDoesNotHoldTheTask) {
    const std::vector<KeyCase> cases = {
        {"keyPressAndRelease", [] { return Vel_Toolkit::keyPressAndRelease(Qt::Key_O, false); }},
        {"keyAccel", [] { return Vel_Toolkit::keyAccel("Ctrl+o"); }},
        {"keyType", [] { return Vel_Toolkit::keyType("fox", false); }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        app.opensDialog = false;
        app.handlerReturned = false;
        const Outcome plain = runInTask(c.operation);
        ASSERT_TRUE(plain.result);
        EXPECT_FALSE(plain.dialogOpenAfterCall);

        session.clear();
        app.opensDialog = true;
        app.handlerReturned = false;
        app.handled = 0;
        const Outcome modal = runInTask(c.operation);
        EXPECT_TRUE(modal.result);
        EXPECT_EQ(app.handled, 1);
        EXPECT_TRUE(modal.dialogOpenAfterCall) << "the call returned while the dialog was open";
        EXPECT_TRUE(modal.handlerReturnedAfterClose);
        EXPECT_EQ(modal.yields, plain.yields) << "the same yields as without a dialog";
    }
}

// The last item of a sub-menu path is triggered outside the task: its dialog does not hold it.
TEST_F(ModalHandlers, ASubMenuItemThatOpensADialogDoesNotHoldTheTask) {
    QMenu menu;
    menu.setObjectName("FileMenu");
    QAction* open = menu.addAction("&Open...");
    QObject::connect(open, &QAction::triggered, &app, [this] { app.handle(); });
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
    // Escapes reach no popup on the recording backend: the task closes the menu itself.
    Vel_ScopedYieldHook closeOnYield([&] {
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
    });

    app.opensDialog = false;
    app.handlerReturned = false;
    const Outcome plain =
        runInTask([] { return Vel_Toolkit::subMenuBarSelect("FileMenu.Open") == 0; });
    ASSERT_TRUE(plain.result);

    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
    app.opensDialog = true;
    app.handlerReturned = false;
    const Outcome modal =
        runInTask([] { return Vel_Toolkit::subMenuBarSelect("FileMenu.Open") == 0; });
    EXPECT_TRUE(modal.result);
    EXPECT_TRUE(modal.dialogOpenAfterCall);
    EXPECT_TRUE(modal.handlerReturnedAfterClose);
    EXPECT_EQ(modal.yields, plain.yields);
}

} // namespace
