#include "Vel_ThreadedTestSupport.h"

#include "Vel_GuiThread.h"

#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

const unsigned kAbsoluteMove = 0xC001;

} // namespace

Vel_StampedRecorder::Vel_StampedRecorder(Vel_RecordingSession& session, bool cursorFollows)
    : session_(session) {
    session.backend().setObserver(
        [this, cursorFollows](const Vel_Platform::INPUT& record, bool accepted) {
            if (!accepted)
                return;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stamped_.push_back(
                    {record, std::chrono::steady_clock::now(), Vel_Toolkit::Detail::isGuiThread()});
            }
            if (cursorFollows && vel_isMove(record)) {
                const QPoint pixel = vel_pixelOf(record);
                Vel_Toolkit::Detail::runOnGuiThread([pixel] { QCursor::setPos(pixel); });
            }
        });
}

Vel_StampedRecorder::~Vel_StampedRecorder() {
    session_.backend().setObserver({});
}

std::vector<Vel_StampedRecord> Vel_StampedRecorder::stamped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stamped_;
}

Vel_Platform::INPUT vel_moveTo(const QPoint& pixel) {
    const double sx = 65536.0 / 1920, sy = 65536.0 / 1080;
    return vel_mouseRecord(static_cast<int>(pixel.x() * sx + sx * 0.5),
                           static_cast<int>(pixel.y() * sy + sy * 0.5), kAbsoluteMove);
}

Vel_Platform::INPUT vel_button(unsigned flags) {
    return vel_mouseRecord(0, 0, flags);
}

QPoint vel_pixelOf(const Vel_Platform::INPUT& record) {
    return {static_cast<int>(record.mi.dx * 1920LL / 65536),
            static_cast<int>(record.mi.dy * 1080LL / 65536)};
}

bool vel_isMove(const Vel_Platform::INPUT& record) {
    return record.type == 0 && record.mi.dwFlags == kAbsoluteMove;
}

long long vel_msBetween(const Vel_StampedRecord& a, const Vel_StampedRecord& b) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(b.at - a.at).count();
}

bool vel_runToEnd(QThread& thread, int timeoutMs) {
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    return thread.isFinished();
}

Vel_ParkedTask::Vel_ParkedTask(const std::string& name)
    : finish_(std::make_shared<std::atomic<bool>>(false)),
      finished_(std::make_shared<std::atomic<bool>>(false)) {
    auto finish = finish_;
    auto finished = finished_;
    task_ = TaskScheduler::instance()->addTask(name, [finish, finished] {
        while (!*finish)
            TaskScheduler::instance()->yieldToScheduler();
        *finished = true;
    });
}

Vel_ParkedTask::~Vel_ParkedTask() {
    *finish_ = true;
    task_->setReady(true);
    QElapsedTimer clock;
    clock.start();
    while (!*finished_ && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
}
