#pragma once
// The displays: their geometry and names, the pointer's position, and still captures of a
// display's pixels.

#include "platform/Facility.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::platform {

using DisplayId = std::uint32_t;

struct DisplayInfo
{
    DisplayId id = 0;
    QString name;     // the display's own name ("HDMI-1", "Built-in Display")
    QRectF bounds;    // in global desktop coordinates, points
    double scale = 1; // pixels per point
    bool isMain = false;

    // The size of a capture, in pixels.
    QSizeF pixelSize() const { return bounds.size() * scale; }
};

struct CaptureOptions
{
    // This application's floating windows (the pill, the pointer overlay) are left out where the
    // desktop can do that.
    bool leaveOutOwnFloatingWindows = true;
    bool showCursor = true;
};

class Displays
{
public:
    virtual ~Displays() = default;
    // In the desktop's own order; the main display is flagged.
    virtual std::vector<DisplayInfo> list() = 0;
    // None when the pointer cannot be read.
    virtual std::optional<QPointF> pointerLocation() = 0;
    // The display's pixels at its pixel size; a null image when it cannot be captured (for
    // example because it was unplugged). Safe to call from any thread.
    virtual QImage capture(DisplayId display, const CaptureOptions& options) = 0;
    // Whether a compositor blends translucent windows over the desktop; without one a
    // see-through window shows as an opaque one.
    virtual bool composited() { return false; }
};

// The selected desktop's displays.
Displays& displays();

// The display under a point, the main display when none is, the first display when there is no
// main one; none when there is no display. Displays of unusable geometry are never chosen.
std::optional<DisplayInfo> displayAt(const std::vector<DisplayInfo>& all,
                                     std::optional<QPointF> point);
// False for empty, negative, NaN, infinite or absurdly large geometry.
bool hasUsableGeometry(const DisplayInfo& display);

// Test hook: puts displays in place for one scope.
using ScopedDisplays = ScopedFacility<Displays>;

} // namespace quillon::platform
