// Starts the automation server in any application that links this library, with no call from
// the application: a Qt startup function, run when the application object is made (or at once
// when the library is loaded into a running application), defers the start to the event loop's
// first round, after the host has published its models. The injection library, which loads this
// one into applications that do not link it, calls velStartAutomationServer instead.
#include "Vel_AutomationServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

namespace {

// One server per process, however many ways ask for it.
bool startRequested = false;

bool startWhenTheLoopRuns(const QString& path) {
    if (startRequested)
        return true;
    if (path.isEmpty() || !QCoreApplication::instance())
        return false;
    startRequested = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [path] {
            // Read: the programs the application starts from now on do not learn the socket.
            // Not earlier: the application may ask for the variable after making its
            // application object, as the sample application does.
            qunsetenv(Vel_Automation::Vel_AutomationServer::kSocketVariable);
            Vel_Automation::startAutomation(path);
        },
        Qt::QueuedConnection);
    return true;
}

void startFromEnvironment() {
    startWhenTheLoopRuns(
        QFile::decodeName(qgetenv(Vel_Automation::Vel_AutomationServer::kSocketVariable)));
}

} // namespace

// The entry the injection library looks up: true when the server will start on `socketPath`
// (or already does); refusals are warned about with the path and the reason when it starts.
extern "C" Q_DECL_EXPORT bool velStartAutomationServer(const char* socketPath) {
    return socketPath && startWhenTheLoopRuns(QFile::decodeName(QByteArray(socketPath)));
}

Q_COREAPP_STARTUP_FUNCTION(startFromEnvironment)
