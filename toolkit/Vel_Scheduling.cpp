#include "Vel_Scheduling.h"
#include "Vel_Connections.h"
#include "Vel_GuiThread.h"
#include "Vel_InputDelivery.h"
#include "Vel_Settle.h"

#include "Mv_ConnectionDict.h"
#include "Mve_SimpleValue.h"
#include "TaskScheduler.h"

#include <QString>

#include <cstdlib>

#include <atomic>
#include <memory>

namespace {

const char* const kSlowdownConnection = "Vel_TestOptions.slowdownTests";

using Vel_Toolkit::Detail::BoolConnection;

// The option lives exactly as long as the library: published at load, withdrawn at unload.
struct SlowdownOption {
    Mve_SimpleValue<bool> model{false, false};
    SlowdownOption() {
        model.SetConnectionName(kSlowdownConnection);
        model.Publish(Mv_ConnectionDict::Singleton());
    }
};
SlowdownOption slowdownOption;

// The reader, and a copy of the option's value for other threads: the worker of a threaded
// mouse action reads the option while the GUI thread may set it, and the model is no place
// for two threads at once. The copy follows every change the model announces (delivered on
// the setter's thread) and every read on the GUI thread.
struct SlowdownReader {
    BoolConnection connection;
    std::atomic<bool> copy{false};
    SlowdownReader() {
        connection.setReceiveMessageCB([this](const Mv_MessageInterface& message) {
            if (const auto* changed = Mvt_SimpleValue<bool>::MsgValueChanged::from(message))
                copy.store(changed->value());
        });
        Vel_Toolkit::Detail::connectByName(connection, kSlowdownConnection);
        copy.store(Vel_Toolkit::Detail::readBool(connection));
    }
};

SlowdownReader& slowdownReader() {
    static const std::unique_ptr<SlowdownReader> reader = [] {
        std::unique_ptr<SlowdownReader> made;
        // Joined on the GUI thread, where the registry is used, even when a worker asks first.
        Vel_Toolkit::Detail::runOnGuiThread([&made] { made = std::make_unique<SlowdownReader>(); });
        return made ? std::move(made) : std::make_unique<SlowdownReader>();
    }();
    return *reader;
}

void yieldOnce() {
    TaskScheduler::instance()->yieldToScheduler();
}

// Yields kSettleYields times while the flag is off, else `longCount` times.
void yieldLoop(int longCount, bool rereadEachPass) {
    // The yields are for what the application does about what was sent: it handles the
    // events first.
    Vel_Devices::awaitInjectedInputHandled();
    bool slow = Vel_Toolkit::isSlowdownFlagOn();
    for (int counter = 0;;) {
        yieldOnce();
        if (rereadEachPass)
            slow = Vel_Toolkit::isSlowdownFlagOn();
        if (!slow && counter >= Vel_Toolkit::Detail::kSettleYields - 1)
            return;
        if (++counter == longCount)
            return;
    }
}

bool cursorNear(const QPoint& target) {
    // Read on the GUI thread: a threaded mouse action waits for the pointer from its worker.
    const QPoint cursor = Vel_Toolkit::Detail::cursorPositionOnGuiThread();
    return std::abs(cursor.x() - target.x()) <= 1 && std::abs(cursor.y() - target.y()) <= 1;
}

} // namespace

namespace Vel_Toolkit {

void yieldToTaskScheduler(int count) {
    for (int i = 0; i < count; ++i)
        yieldOnce();
}

bool isSlowdownFlagOn() {
    SlowdownReader& reader = slowdownReader();
    if (!Detail::isGuiThread())
        return reader.copy.load();
    const bool on = Detail::readBool(reader.connection);
    reader.copy.store(on);
    return on;
}

void resumeTestingTask() {
    const QString name = Detail::automationTaskName();
    if (name.isEmpty())
        return;
    TaskSchedulerTask* task =
        TaskScheduler::instance()->findTaskByName(Detail::taskNameBytes(name));
    if (task && !task->isReady())
        task->setReady(true);
}

namespace Detail {

void settle() {
    yieldLoop(kSlowSettleYields, false);
}

void longSettle() {
    yieldLoop(kSlowLongSettleYields, false);
}

void settleRereadingFlag() {
    yieldLoop(kSlowSettleYields, true);
}

void pointerWait(const QPoint& target, int maxPasses, bool rereadEachPass) {
    bool slow = isSlowdownFlagOn();
    for (int pass = 0; pass < maxPasses; ++pass) {
        // Yield first: the application gets at least one round to see the motion.
        yieldOnce();
        if (rereadEachPass)
            slow = isSlowdownFlagOn();
        if (!slow && cursorNear(target))
            return;
    }
}

} // namespace Detail
} // namespace Vel_Toolkit
