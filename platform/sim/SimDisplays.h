#pragma once
// Scriptable displays: a list of displays, a pointer position, and captures drawn from them (each
// display a flat colour of its own and a marker that moves with the clock, so frames differ).

#include "platform/Displays.h"

#include <mutex>
#include <set>

namespace quillon::platform::sim {

class SimDisplays : public Displays
{
public:
    // One 1920 × 1080 main display named "Sim Display" at the origin, pointer at its centre.
    SimDisplays();

    void setDisplays(std::vector<DisplayInfo> displays);
    void setPointer(std::optional<QPointF> location);
    // Captures of this display fail (as when it was unplugged) until cleared.
    void setUnplugged(DisplayId display, bool unplugged);
    // The next `count` captures of any display fail.
    void failNextCaptures(int count);
    int captureCount() const;

    std::vector<DisplayInfo> list() override;
    std::optional<QPointF> pointerLocation() override;
    QImage capture(DisplayId display, const CaptureOptions& options) override;

private:
    mutable std::mutex m_lock;
    std::vector<DisplayInfo> m_displays;
    std::optional<QPointF> m_pointer;
    std::set<DisplayId> m_unplugged;
    int m_captures = 0;
    int m_failNext = 0;
};

} // namespace quillon::platform::sim
