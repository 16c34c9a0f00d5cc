#pragma once
// The per-frame callback that drives the input tracker and the laser overlays: a repeating timer
// on the main executor at the display's refresh rate (60 to 120 frames a second; 60 when no
// screen has the display's bounds). Under virtual time it ticks in virtual time.

#include "core/Timer.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace quillon {

class FrameTicker
{
public:
    static constexpr double kFallbackRate = 60;
    static constexpr double kLowestRate = 60;
    static constexpr double kHighestRate = 120;

    virtual ~FrameTicker() = default;
    // Ends the ticks; no frame runs afterwards.
    virtual void stop() = 0;

    // A ticker for the screen (its refresh rate), or at the fallback rate without one.
    static std::unique_ptr<FrameTicker> make(QScreen* screen, std::function<void()> onFrame);
    // The interval between frames for a refresh rate (none: the fallback rate).
    static double frameInterval(std::optional<double> refreshRate);
};

// The screen whose geometry is exactly these bounds; the first in the system's order wins; none
// without a GUI application.
QScreen* screenWithDisplayBounds(const QRectF& bounds);

} // namespace quillon
