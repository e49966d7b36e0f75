// Failed-assertion reports.
#include "Bim_Assert.h"

#include <QtCore/QDebug>

#include <mutex>

namespace {

// Prints each failed assertion as a Qt warning, then passes it to one process-wide recorder if one
// is installed. The mutex guards both installing and reading that recorder, so reports and
// setRecorder may come from different threads.
struct RecorderSlot {
    std::mutex mutex;
    Bim_Assert::Recorder recorder;
};

RecorderSlot& recorderSlot() {
    static RecorderSlot* slot = new RecorderSlot; // reports may come from a worker during exit
    return *slot;
}

} // namespace

bool Bim_Assert::handleFailedAssert(const char* expression, const char* file, int line) {
    const char* expr = expression ? expression : "(null)";
    const char* where = file ? file : "(null)";
    qWarning("ASSERT failure: %s in %s, line %d", expr, where, line);
    Recorder recorder;
    {
        // Copied under the lock but called after it is released, so the recorder may itself call
        // setRecorder without deadlocking.
        std::lock_guard<std::mutex> lock(recorderSlot().mutex);
        recorder = recorderSlot().recorder;
    }
    if (recorder)
        recorder(expr, where, line);
    return false;
}

Bim_Assert::Recorder Bim_Assert::setRecorder(Recorder recorder) {
    std::lock_guard<std::mutex> lock(recorderSlot().mutex);
    Recorder previous = std::move(recorderSlot().recorder);
    recorderSlot().recorder = std::move(recorder);
    return previous;
}
