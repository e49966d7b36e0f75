// A backend that keeps every record in order and can refuse chosen ones: for exact-event tests.
#pragma once

#include "Vel_InputBackend.h"

#include <functional>
#include <mutex>
#include <vector>

namespace Vel_Platform {

class VEL_PLATFORM_EXPORT Vel_RecordingBackend : public Vel_InputBackend {
public:
    using Observer = std::function<void(const INPUT& record, bool accepted)>;

    bool inject(const INPUT& record) override;
    int systemMetric(int index) override;

    // Accepted records, in order.
    std::vector<INPUT> records() const;
    void clear();
    void setScreenSize(int width, int height);
    // Refuses the n-th record offered from now on (1-based); 0 refuses none.
    void refuseRecord(int n);
    // Refuses every record from now on (or accepts again).
    void refuseAll(bool refuse);
    // Records offered since the last clear(), refused ones included.
    int offeredCount() const;
    // Called after every record with whether it was accepted (from the injecting thread).
    void setObserver(Observer observer);

    // Window queries answer "cannot tell" (so the application's own view decides) unless a
    // test makes another application's window cover every point, or hold the keyboard focus.
    static constexpr NativeWindow kForeignWindow = 0xF0F0F0F0;
    NativeWindow topLevelWindowAt(int x, int y,
                                  const std::vector<NativeWindow>& lookThrough) override;
    NativeWindow keyboardFocusWindow() override;
    void simulateCoveredByForeignWindow(bool covered);
    void simulateFocusInForeignWindow(bool elsewhere);

    // willChangeDisplay() answers `changes` (false unless a test says otherwise, as for a display
    // whose keys carry every character) and notes, for each call, its record and how many records
    // had been accepted before it.
    bool willChangeDisplay(const INPUT& record) override;
    void simulateDisplayChange(bool changes);
    struct DisplayQuery {
        INPUT record;
        size_t acceptedBefore;
    };
    std::vector<DisplayQuery> displayQueries() const;

private:
    mutable std::mutex mutex_;
    std::vector<INPUT> records_;
    int width_ = 1920;
    int height_ = 1080;
    int offered_ = 0;
    int refuseAt_ = 0;
    bool refuseAll_ = false;
    Observer observer_;
    bool covered_ = false;
    bool focusElsewhere_ = false;
    bool displayChanges_ = false;
    std::vector<DisplayQuery> displayQueries_;
};

} // namespace Vel_Platform
