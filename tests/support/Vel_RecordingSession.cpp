// Recording session and record helpers.
#include "Vel_RecordingSession.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

#include <Bim_Assert.h>

#include <ostream>

Vel_RecordingSession::Vel_RecordingSession()
    : backend_(std::make_shared<Vel_Platform::Vel_RecordingBackend>()) {
    Vel_Platform::setInputBackend(backend_);
    // The recorder captures this, so it must not stay installed longer than the session lives. The
    // lock lets reports arrive from another thread while a test reads them.
    Bim_Assert::setRecorder([this](const char* expression, const char* file, int line) {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.push_back({expression, file, line});
    });
}

// The recorder goes first, while mutex_ and reports_ still exist. The backend is set to null, not
// to whichever one was installed before the session.
Vel_RecordingSession::~Vel_RecordingSession() {
    Bim_Assert::setRecorder({});
    Vel_Platform::setInputBackend(nullptr);
}

std::vector<Vel_AssertReport> Vel_RecordingSession::reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
}

void Vel_RecordingSession::clear() {
    backend_->clear();
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.clear();
}

Vel_Platform::INPUT vel_keyRecord(unsigned short virtualKey, unsigned flags) {
    // Zeroing the record matters: operator== also compares the scan code, time and extra info,
    // which stay 0 here.
    Vel_Platform::INPUT record{};
    record.type = Vel_Platform::VEL_INPUT_KEYBOARD;
    record.ki.wVk = virtualKey;
    record.ki.dwFlags = flags;
    return record;
}

Vel_Platform::INPUT vel_unicodeRecord(unsigned short codeUnit, bool keyUp) {
    Vel_Platform::INPUT record{};
    record.type = Vel_Platform::VEL_INPUT_KEYBOARD;
    record.ki.wScan = codeUnit;
    // 4 marks a Unicode record and 6 adds the key-up bit (2); the virtual key stays 0.
    record.ki.dwFlags = keyUp ? 6 : 4;
    return record;
}

Vel_Platform::INPUT vel_mouseRecord(int dx, int dy, unsigned flags) {
    Vel_Platform::INPUT record{};
    record.type = Vel_Platform::VEL_INPUT_MOUSE;
    record.mi.dx = dx;
    record.mi.dy = dy;
    record.mi.dwFlags = flags;
    return record;
}

namespace Vel_Platform {

// Defined in the namespace of INPUT so that argument-dependent lookup finds it when whole vectors
// of records are compared. Only the part that the type selects is compared, and a type other than
// keyboard is compared as mouse.
bool operator==(const Vel_Platform::INPUT& a, const Vel_Platform::INPUT& b) {
    if (a.type != b.type)
        return false;
    if (a.type == Vel_Platform::VEL_INPUT_KEYBOARD)
        return a.ki.wVk == b.ki.wVk && a.ki.wScan == b.ki.wScan && a.ki.dwFlags == b.ki.dwFlags &&
               a.ki.time == b.ki.time && a.ki.dwExtraInfo == b.ki.dwExtraInfo;
    return a.mi.dx == b.mi.dx && a.mi.dy == b.mi.dy && a.mi.mouseData == b.mi.mouseData &&
           a.mi.dwFlags == b.mi.dwFlags && a.mi.time == b.mi.time &&
           a.mi.dwExtraInfo == b.mi.dwExtraInfo;
}

// Time, extra info and mouse data are not printed, so two unequal records can look the same in a
// failure message. The stream is set back to decimal for whatever follows.
std::ostream& operator<<(std::ostream& out, const Vel_Platform::INPUT& record) {
    if (record.type == Vel_Platform::VEL_INPUT_KEYBOARD)
        return out << "key{vk=0x" << std::hex << record.ki.wVk << " scan=0x" << record.ki.wScan
                   << " flags=" << record.ki.dwFlags << std::dec << "}";
    return out << "mouse{" << record.mi.dx << "," << record.mi.dy << " flags=0x" << std::hex
               << record.mi.dwFlags << std::dec << "}";
}

} // namespace Vel_Platform

std::ostream& operator<<(std::ostream& out, const Vel_AssertReport& report) {
    return out << report.file << ":" << report.line << " " << report.expression;
}

// Absolute moves divide each axis into 65536 steps: dx 32768 gives 32768 * 1920 / 65536 = 960, and
// dx 65535 gives 1919, the last column.
QPoint vel_pixelOfMove(const Vel_Platform::INPUT& record) {
    return {static_cast<int>(record.mi.dx * 1920LL / 65536),
            static_cast<int>(record.mi.dy * 1080LL / 65536)};
}

QPoint vel_logicalOfDevicePixel(const QPoint& pixel) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // Rounds down, also for negative positions: at ratio 2, pixel -1 belongs to logical pixel -1,
    // where truncation would give 0. At ratio 1.5, pixel 100 gives 66.
    return QPoint(qFloor(pixel.x() / ratio), qFloor(pixel.y() / ratio));
}

void Vel_RecordingSession::moveCursorWithRecords() {
    backend_->setObserver([](const Vel_Platform::INPUT& record, bool accepted) {
        // Refused records and relative moves leave the cursor where it is.
        if (accepted && record.type == Vel_Platform::VEL_INPUT_MOUSE &&
            (record.mi.dwFlags & Vel_Platform::VEL_MOUSEEVENTF_ABSOLUTE))
            QCursor::setPos(vel_logicalOfDevicePixel(vel_pixelOfMove(record)));
    });
}
