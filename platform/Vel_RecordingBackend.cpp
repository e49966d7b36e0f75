// Recording backend: keeps records, answers a set screen size, refuses on request.
#include "Vel_RecordingBackend.h"

namespace Vel_Platform {

bool Vel_RecordingBackend::inject(const INPUT& record) {
    Observer observer;
    bool accepted = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++offered_;
        accepted = !refuseAll_ && offered_ != refuseAt_;
        if (accepted)
            records_.push_back(record);
        observer = observer_;
    }
    if (observer)
        observer(record, accepted);
    return accepted;
}

int Vel_RecordingBackend::systemMetric(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index == VEL_SM_CXSCREEN)
        return width_;
    if (index == VEL_SM_CYSCREEN)
        return height_;
    return 0;
}

std::vector<INPUT> Vel_RecordingBackend::records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

void Vel_RecordingBackend::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
    displayQueries_.clear();
    offered_ = 0;
    refuseAt_ = 0;
    refuseAll_ = false;
}

void Vel_RecordingBackend::setScreenSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = width;
    height_ = height;
}

void Vel_RecordingBackend::refuseRecord(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseAt_ = n > 0 ? offered_ + n : 0;
}

void Vel_RecordingBackend::refuseAll(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseAll_ = refuse;
}

int Vel_RecordingBackend::offeredCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return offered_;
}

void Vel_RecordingBackend::setObserver(Observer observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

NativeWindow Vel_RecordingBackend::topLevelWindowAt(int, int, const std::vector<NativeWindow>&) {
    std::lock_guard<std::mutex> lock(mutex_);
    return covered_ ? kForeignWindow : kUnknownWindow;
}

NativeWindow Vel_RecordingBackend::keyboardFocusWindow() {
    std::lock_guard<std::mutex> lock(mutex_);
    return focusElsewhere_ ? kForeignWindow : kUnknownWindow;
}

void Vel_RecordingBackend::simulateCoveredByForeignWindow(bool covered) {
    std::lock_guard<std::mutex> lock(mutex_);
    covered_ = covered;
}

void Vel_RecordingBackend::simulateFocusInForeignWindow(bool elsewhere) {
    std::lock_guard<std::mutex> lock(mutex_);
    focusElsewhere_ = elsewhere;
}

bool Vel_RecordingBackend::willChangeDisplay(const INPUT& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    displayQueries_.push_back({record, records_.size()});
    return displayChanges_;
}

void Vel_RecordingBackend::simulateDisplayChange(bool changes) {
    std::lock_guard<std::mutex> lock(mutex_);
    displayChanges_ = changes;
}

std::vector<Vel_RecordingBackend::DisplayQuery> Vel_RecordingBackend::displayQueries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return displayQueries_;
}

} // namespace Vel_Platform
