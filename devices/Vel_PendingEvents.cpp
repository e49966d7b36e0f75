#include "Vel_PendingEvents.h"
#include "Vel_InputDelivery.h"

#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace Vel_Devices {

void processPendingEvents() {
    if (!QCoreApplication::instance())
        return;
    // The round is for what was just sent: let the application handle it first.
    awaitInjectedInputHandled();
    TaskScheduler::instance()->runOutsideTask(
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

} // namespace Vel_Devices
