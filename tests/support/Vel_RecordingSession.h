// Test fixture helper: routes input to a recording backend and collects assertion reports.
#pragma once

#include <Vel_RecordingBackend.h>

#include <QPoint>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Vel_AssertReport {
    std::string expression;
    std::string file;
    int line;
    bool operator==(const Vel_AssertReport& other) const {
        return expression == other.expression && file == other.file && line == other.line;
    }
};

class Vel_RecordingSession {
public:
    Vel_RecordingSession();
    ~Vel_RecordingSession();

    Vel_Platform::Vel_RecordingBackend& backend() { return *backend_; }
    std::vector<Vel_Platform::INPUT> records() const { return backend_->records(); }
    std::vector<Vel_AssertReport> reports() const;
    void clear();
    // Moves Qt's cursor onto every accepted absolute move, as a real screen does, so that
    // pointer waits end; the recording screen is 1920 x 1080.
    void moveCursorWithRecords();

private:
    std::shared_ptr<Vel_Platform::Vel_RecordingBackend> backend_;
    mutable std::mutex mutex_;
    std::vector<Vel_AssertReport> reports_;
};

// Records as the devices fill them, for comparing with what was sent.
Vel_Platform::INPUT vel_keyRecord(unsigned short virtualKey, unsigned flags);
Vel_Platform::INPUT vel_unicodeRecord(unsigned short codeUnit, bool keyUp);
Vel_Platform::INPUT vel_mouseRecord(int dx, int dy, unsigned flags);
// The pixel of the 1920 x 1080 recording screen that an absolute move record means.
QPoint vel_pixelOfMove(const Vel_Platform::INPUT& record);
// The logical pixel (Qt's cursor and widget positions) that covers a device pixel of the primary
// screen: the same on an unscaled screen.
QPoint vel_logicalOfDevicePixel(const QPoint& pixel);

namespace Vel_Platform {
bool operator==(const INPUT& a, const INPUT& b);
std::ostream& operator<<(std::ostream& out, const INPUT& record);
} // namespace Vel_Platform
std::ostream& operator<<(std::ostream& out, const Vel_AssertReport& report);
