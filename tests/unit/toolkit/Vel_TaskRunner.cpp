#include "Vel_TaskRunner.h"

#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <memory>

bool vel_runInTask(const std::string& name, const std::function<void()>& body, int boundMs) {
    auto done = std::make_shared<bool>(false);
    TaskScheduler::instance()->addTask(name, [body, done] {
        body();
        *done = true;
    });
    QElapsedTimer clock;
    clock.start();
    // Sleeps while nothing happens: a task that waits without spinning leaves the loop idle.
    while (!*done && clock.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return *done;
}
