// Mouse device: one record per SendInput call; walks pace themselves through the caller's callable.
#include "Vel_MouseDevice.h"

#include "Vel_FailureReason.h"
#include "Vel_InputRecords.h"
#include "Vel_PendingEvents.h"
#include "Vel_ScreenPixels.h"

#include <Bim_Assert.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

const char* const kReportFile = "Vel_MouseDevice";

// Line numbers of the reports, as the host's logs have always shown them.
constexpr int kPressInvalidButtonLine = 68;
constexpr int kPressSendFailedLine = 80;
constexpr int kReleaseInvalidButtonLine = 156;
constexpr int kReleaseSendFailedLine = 168;
constexpr int kMoveSendFailedLine = 249;

constexpr unsigned kAbsoluteMoveFlags = Vel_Platform::VEL_MOUSEEVENTF_MOVE |
                                        Vel_Platform::VEL_MOUSEEVENTF_VIRTUALDESK |
                                        Vel_Platform::VEL_MOUSEEVENTF_ABSOLUTE;
constexpr int kWalkStep = Vel_MouseDevice::kWalkStep;
// Absolute coordinates span 0..65535 across the screen on each axis.
constexpr double kAbsoluteSpan = 65536.0;

// 0 when the button is not one of the three.
unsigned pressFlag(Vel_MouseDevice::MouseButton button) {
    switch (button) {
    case Vel_MouseDevice::LeftButton:
        return Vel_Platform::VEL_MOUSEEVENTF_LEFTDOWN;
    case Vel_MouseDevice::MiddleButton:
        return Vel_Platform::VEL_MOUSEEVENTF_MIDDLEDOWN;
    case Vel_MouseDevice::RightButton:
        return Vel_Platform::VEL_MOUSEEVENTF_RIGHTDOWN;
    }
    return 0;
}

unsigned releaseFlag(Vel_MouseDevice::MouseButton button) {
    switch (button) {
    case Vel_MouseDevice::LeftButton:
        return Vel_Platform::VEL_MOUSEEVENTF_LEFTUP;
    case Vel_MouseDevice::MiddleButton:
        return Vel_Platform::VEL_MOUSEEVENTF_MIDDLEUP;
    case Vel_MouseDevice::RightButton:
        return Vel_Platform::VEL_MOUSEEVENTF_RIGHTUP;
    }
    return 0;
}

// Truncation toward zero; values beyond 32 bits (a point far off any screen) saturate instead
// of overflowing.
std::int32_t truncateToInt32(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// One axis: kAbsoluteSpan / size per pixel plus half a pixel. An unknown size (0) gives 0.
std::int32_t normalizeAxis(int pixel, int screenSize) {
    const double scale = screenSize > 0 ? kAbsoluteSpan / screenSize : 0.0;
    return truncateToInt32(pixel * scale + scale * 0.5);
}

// The next coordinate on one axis: a full step while more than a step remains, else the target.
int advanceAxis(int current, int target, int step) {
    const long long remaining = static_cast<long long>(target) - current;
    if (std::llabs(remaining) > kWalkStep)
        return current + step;
    return target;
}

int stepOf(long long difference) {
    return difference < 0 ? -kWalkStep : kWalkStep;
}

long long stepCount(const QPoint& from, const QPoint& to) {
    const long long dx = static_cast<long long>(to.x()) - from.x();
    const long long dy = static_cast<long long>(to.y()) - from.y();
    const double stepsX = std::ceil(static_cast<double>(dx) / stepOf(dx));
    const double stepsY = std::ceil(static_cast<double>(dy) / stepOf(dy));
    return static_cast<long long>(std::max(stepsX, stepsY));
}

const char* buttonName(Vel_MouseDevice::MouseButton button) {
    switch (button) {
    case Vel_MouseDevice::LeftButton:
        return "left";
    case Vel_MouseDevice::MiddleButton:
        return "middle";
    case Vel_MouseDevice::RightButton:
        return "right";
    }
    return "no";
}

bool failButton(const char* operation, Vel_MouseDevice::MouseButton button, bool invalid,
                bool down) {
    const QString name = QString::number(static_cast<int>(button));
    if (invalid)
        return Vel_Toolkit::Detail::fail(
            operation, name,
            QStringLiteral("not a mouse button (1 left, 2 middle, 3 right); nothing was sent"));
    return Vel_Toolkit::Detail::fail(
        operation, name,
        QStringLiteral("the input service refused the ") + QString::fromLatin1(buttonName(button)) +
            QString::fromLatin1(down ? "-button-down" : "-button-up") + QStringLiteral(" record"));
}

QString pointText(const QPoint& point) {
    return QStringLiteral("(") + QString::number(point.x()) + QStringLiteral(", ") +
           QString::number(point.y()) + QStringLiteral(")");
}

// A point that no screen holds is refused before anything goes out: the window system would
// clamp it to the screen's edge, and a move or click somewhere else would pass for success.
bool checkOnScreen(const char* operation, const QPoint& point) {
    QString whyNot;
    if (Vel_ScreenPixels::onScreen(point, &whyNot))
        return true;
    return Vel_Toolkit::Detail::fail(operation, pointText(point), whyNot);
}

struct CallableReleaser {
    boost::function<void()>& callable;
    ~CallableReleaser() { callable.clear(); }
};

} // namespace

Vel_MouseDevice& Vel_MouseDevice::mouse() {
    static Vel_MouseDevice device;
    return device;
}

bool Vel_MouseDevice::sendMouseInput(int dx, int dy, unsigned flags) {
    const Vel_Platform::INPUT record = Vel_Platform::mouseRecord(dx, dy, flags);
    return Vel_Platform::SendInput(1, &record, sizeof(record)) != 0;
}

bool Vel_MouseDevice::press(MouseButton button) {
    const unsigned flag = pressFlag(button);
    if (flag == 0) {
        Bim_Assert::handleFailedAssert(
            "0 && \"Vel_MouseDevice::press - Did not pass a valid mouse button to press!\"",
            kReportFile, kPressInvalidButtonLine);
        return failButton("Vel_MouseDevice::press", button, true, true);
    }
    if (sendMouseInput(0, 0, flag)) {
        Vel_Toolkit::Detail::clearFailureReason();
        return true;
    }
    Bim_Assert::handleFailedAssert("0 && \"Vel_MouseDevice::press - Failed to send mouse input!\"",
                                   kReportFile, kPressSendFailedLine);
    return failButton("Vel_MouseDevice::press", button, false, true);
}

bool Vel_MouseDevice::release(MouseButton button) {
    const unsigned flag = releaseFlag(button);
    if (flag == 0) {
        Bim_Assert::handleFailedAssert(
            "0 && \"Vel_MouseDevice::release - Did not pass a valid mouse button to release!\"",
            kReportFile, kReleaseInvalidButtonLine);
        return failButton("Vel_MouseDevice::release", button, true, false);
    }
    if (sendMouseInput(0, 0, flag)) {
        Vel_Toolkit::Detail::clearFailureReason();
        return true;
    }
    Bim_Assert::handleFailedAssert(
        "0 && \"Vel_MouseDevice::release - Failed to send mouse input!\"", kReportFile,
        kReleaseSendFailedLine);
    return failButton("Vel_MouseDevice::release", button, false, false);
}

QPoint Vel_MouseDevice::normalizeScreenCoordinates(const QPoint& point) {
    // Read on every call: the screen may have changed since the last move. The point is Qt's
    // (logical pixels), the screen's size is the input system's (device pixels).
    const QPoint pixel = Vel_ScreenPixels::toDevicePixels(point);
    const int width = Vel_Platform::GetSystemMetrics(Vel_Platform::VEL_SM_CXSCREEN);
    const int height = Vel_Platform::GetSystemMetrics(Vel_Platform::VEL_SM_CYSCREEN);
    return QPoint(normalizeAxis(pixel.x(), width), normalizeAxis(pixel.y(), height));
}

bool Vel_MouseDevice::move(const QPoint& point) {
    if (!checkOnScreen("Vel_MouseDevice::move", point))
        return false;
    const QPoint absolute = normalizeScreenCoordinates(point);
    if (sendMouseInput(absolute.x(), absolute.y(), kAbsoluteMoveFlags)) {
        Vel_Toolkit::Detail::clearFailureReason();
        return true;
    }
    Bim_Assert::handleFailedAssert("0 && \"Vel_MouseDevice::move - Failed to send mouse input!\"",
                                   kReportFile, kMoveSendFailedLine);
    return Vel_Toolkit::Detail::fail("Vel_MouseDevice::move", pointText(point),
                                     QStringLiteral("the input service refused the absolute "
                                                    "move record to pixel ") +
                                         pointText(point));
}

bool Vel_MouseDevice::walk(const QPoint& from, const QPoint& to,
                           boost::function<void()> stepCallback, bool processEvents) {
    // The device owns its copy for this call only: it is destroyed before walk returns, on every
    // path, not whenever the caller's expression ends.
    const CallableReleaser releaseOnExit{stepCallback};
    if (!checkOnScreen("Vel_MouseDevice::walk", to))
        return false;
    const int stepX = stepOf(static_cast<long long>(to.x()) - from.x());
    const int stepY = stepOf(static_cast<long long>(to.y()) - from.y());
    const long long steps = stepCount(from, to);
    QPoint current = from;
    for (long long i = 0; i < steps; ++i) {
        current = QPoint(advanceAxis(current.x(), to.x(), stepX),
                         advanceAxis(current.y(), to.y(), stepY));
        const bool moved = mouse().move(current);
        if (processEvents)
            Vel_Devices::processPendingEvents();
        if (stepCallback)
            stepCallback();
        if (!moved)
            return Vel_Toolkit::Detail::fail(
                "Vel_MouseDevice::walk", pointText(from) + QStringLiteral(" to ") + pointText(to),
                QStringLiteral("step ") + QString::number(i + 1) + QStringLiteral(" of ") +
                    QString::number(steps) + QStringLiteral(": ") +
                    Vel_Toolkit::Detail::failureDetail());
    }
    Vel_Toolkit::Detail::clearFailureReason();
    return true;
}
