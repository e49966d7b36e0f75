// The mouse singleton: button presses, absolute moves and step-wise walks as injected mouse events.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QPoint>

#include <boost/function.hpp>

class VEL_EXPORT Vel_MouseDevice {
public:
    // A fixed underlying type, so that any int a caller passes is a value the device can refuse.
    enum MouseButton : int { LeftButton = 1, MiddleButton = 2, RightButton = 3 };

    static Vel_MouseDevice& mouse();

    // Each returns true when the system accepted the event.
    bool press(MouseButton button);
    bool release(MouseButton button);
    // Moves the pointer to `point`, in pixels of the primary screen; a point on no screen is
    // refused with nothing sent.
    bool move(const QPoint& point);
    // The longest step of a walk, in pixels per axis.
    static constexpr int kWalkStep = 10;
    // Moves from `from` to `to` in steps of at most kWalkStep pixels per axis, never sending
    // `from`. After each step: pending events are processed when `processEvents` is set, then
    // `stepCallback` (may be empty) runs once. Stops with false at the first refused step; a `to`
    // on no screen is refused before the first.
    bool walk(const QPoint& from, const QPoint& to, boost::function<void()> stepCallback,
              bool processEvents);

private:
    Vel_MouseDevice() = default;
    // Pixels to the absolute 0..65535 range, at the centre of the pixel.
    QPoint normalizeScreenCoordinates(const QPoint& point);
    static bool sendMouseInput(int dx, int dy, unsigned flags);
};
