// Starts the automation server in any application that links this library, with no call from
// the application: a Qt startup function, run when the application object is made, defers the
// start to the event loop's first round, after the host has published its models.
#include "Vel_AutomationServer.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

void startWhenTheLoopRuns() {
    if (qEnvironmentVariableIsEmpty(Vel_Automation::Vel_AutomationServer::kSocketVariable))
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { Vel_Automation::startAutomationFromEnvironment(); },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWhenTheLoopRuns)
