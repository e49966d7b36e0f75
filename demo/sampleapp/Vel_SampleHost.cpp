/*
 * Publishes named value models that the host object owns, and runs a scenario as a scheduler task.
 * The scenario's result leaves either as the application's exit code or, with a local event loop,
 * as a return value. Both ways copy the scenario into the task, so what it captures by reference
 * must live until it ends.
 */
#include "Vel_SampleHost.h"

#include "Mv_ConnectionDict.h"
#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace {

template <class T>
std::unique_ptr<Mve_SimpleValue<T>> publish(const QString& name, const T& value) {
    auto model = std::make_unique<Mve_SimpleValue<T>>(value, false);
    model->SetConnectionName(name);
    model->Publish(Mv_ConnectionDict::Singleton());
    return model;
}

} // namespace

Vel_SampleHost::Vel_SampleHost()
    : automationTaskName_(publish<QString>("AutomationTaskName", kAutomationTaskName)),
      sourceClipDirty_(publish<bool>("SourceClipData.Dirty", false)),
      shotListDirty_(publish<bool>("ShotList.Dirty", false)) {}

Vel_SampleHost::~Vel_SampleHost() = default;

void Vel_SampleHost::startAutomation(std::function<int()> scenario) {
    TaskScheduler::instance()->addTask(kAutomationTaskName, [scenario] {
        const int result = scenario();
        QCoreApplication::exit(result);
    });
}

int Vel_SampleHost::runAutomation(std::function<int()> scenario, int timeoutMs) {
    // Shared with the task, which may outlive this call when it overruns the timeout.
    struct Run {
        QPointer<QEventLoop> loop;
        int result = -1;
        bool finished = false;
    };
    QEventLoop loop;
    auto run = std::make_shared<Run>();
    run->loop = &loop;
    TaskScheduler::instance()->addTask(kAutomationTaskName, [run, scenario] {
        run->result = scenario();
        run->finished = true;
        // The zero timer hands the quit to the loop as an event, so it also works if the task ends
        // before exec() starts; a direct quit() would then be lost.
        if (run->loop)
            QTimer::singleShot(0, run->loop, &QEventLoop::quit);
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    run->loop = nullptr;
    return run->finished ? run->result : -1;
}
