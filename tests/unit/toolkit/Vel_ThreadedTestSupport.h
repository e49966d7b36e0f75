// Test helpers for the threaded mouse actions: records stamped with time and thread, a cursor
// that follows the recorded moves, and parked scheduler tasks.
#pragma once

#include "Vel_RecordingSession.h"

#include <QPoint>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TaskSchedulerTask;

struct Vel_StampedRecord {
    Vel_Platform::INPUT record;
    std::chrono::steady_clock::time_point at;
    bool onGuiThread;
};

// Keeps every accepted record with its time and thread. With `cursorFollows`, each move also
// puts Qt's cursor there, on the GUI thread, as a real screen would.
class Vel_StampedRecorder {
public:
    Vel_StampedRecorder(Vel_RecordingSession& session, bool cursorFollows);
    ~Vel_StampedRecorder();
    std::vector<Vel_StampedRecord> stamped() const;

private:
    Vel_RecordingSession& session_;
    mutable std::mutex mutex_;
    std::vector<Vel_StampedRecord> stamped_;
};

// The absolute move record the mouse device sends for a pixel of the 1920 x 1080 screen, the
// button records, and the pixel a move record aims at.
Vel_Platform::INPUT vel_moveTo(const QPoint& pixel);
Vel_Platform::INPUT vel_button(unsigned flags);
QPoint vel_pixelOf(const Vel_Platform::INPUT& record);
bool vel_isMove(const Vel_Platform::INPUT& record);

// Milliseconds from a to b.
long long vel_msBetween(const Vel_StampedRecord& a, const Vel_StampedRecord& b);

// Starts `thread` and runs the GUI thread's events until it has finished (false on timeout).
bool vel_runToEnd(QThread& thread, int timeoutMs = 20000);

// A scheduler task that yields until the object is destroyed; it can be parked not ready.
class Vel_ParkedTask {
public:
    explicit Vel_ParkedTask(const std::string& name);
    ~Vel_ParkedTask();
    TaskSchedulerTask* task() const { return task_; }

private:
    TaskSchedulerTask* task_ = nullptr;
    std::shared_ptr<std::atomic<bool>> finish_;
    std::shared_ptr<std::atomic<bool>> finished_;
};
