#include "Vel_TreeTestSupport.h"

#include "Mv_ConnectionDict.h"
#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <mutex>

namespace {

std::mutex captureMutex;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void captureDebug(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg) {
        std::lock_guard<std::mutex> lock(captureMutex);
        captured << message;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool vel_runAsTask(const std::string& name, const std::function<void()>& body, int timeoutMs) {
    auto finished = std::make_shared<bool>(false);
    TaskScheduler::instance()->addTask(name, [finished, body] {
        body();
        *finished = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!*finished && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return *finished;
}

std::unique_ptr<Mve_SimpleValue<QString>> vel_publishAutomationTaskName(const QString& name) {
    auto model = std::make_unique<Mve_SimpleValue<QString>>(name, false);
    model->SetConnectionName("AutomationTaskName");
    model->Publish(Mv_ConnectionDict::Singleton());
    return model;
}

Vel_DebugCapture::Vel_DebugCapture() {
    std::lock_guard<std::mutex> lock(captureMutex);
    captured.clear();
    previousHandler = qInstallMessageHandler(captureDebug);
}

Vel_DebugCapture::~Vel_DebugCapture() {
    qInstallMessageHandler(previousHandler);
}

QStringList Vel_DebugCapture::messages() const {
    std::lock_guard<std::mutex> lock(captureMutex);
    return captured;
}
