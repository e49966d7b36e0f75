#include "Vel_PendingEvents.h"

#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace Vel_Devices {

void processPendingEvents() {
    if (!QCoreApplication::instance())
        return;
    TaskScheduler::instance()->runOutsideTask(
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

} // namespace Vel_Devices
