/*
 * Chooses a rectangle of the screen near the focused field and turns its pixels into text lines.
 * The choice is plain geometry on the focus and window frames. The reading clips that rectangle to
 * one display, gives up if an excluded window meets it, captures the display on the pool, then
 * cuts out the pixels and recognises them. The deadline is checked at the start and again before
 * recognition.
 */
#include "session/ScreenRegionText.h"

#include "session/ScreenContextApps.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "core/SharedResult.h"
#include "platform/Displays.h"
#include "platform/Process.h"
#include "platform/TextRecognition.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

#include <QImage>

#include <algorithm>

namespace quillon::ScreenContext {

namespace {

// A focus taller than this is read itself; a lower one is taken as an input field, and the area
// above it is read instead.
constexpr double kTallFocus = 220;
constexpr double kAboveFocus = 600;
constexpr double kSideMargin = 40;
constexpr double kTitleArea = 60;
constexpr double kWindowOnlyLeft = 0.32;
constexpr double kWindowOnlyHeight = 0.75;
constexpr double kSmallestRegionWidth = 80;
constexpr double kSmallestRegionHeight = 40;
constexpr double kSmallestCutWidth = 40;
constexpr double kSmallestCutHeight = 20;

bool excludedWindowOver(const QRectF& cut)
{
    const qint64 ownPid = platform::process::currentPid();
    QHash<qint64, QString> idOfPid;
    for (const platform::RunningApplication& app : platform::workspace().runningApplications())
        idOfPid.insert(app.pid, app.bundleId);
    for (const QVariant& entry : platform::windowList().windows()) {
        const QVariantMap window = entry.toMap();
        const QVariantMap bounds = window.value("bounds").toMap();
        const QRectF frame(bounds.value("X").toDouble(), bounds.value("Y").toDouble(),
                           bounds.value("Width").toDouble(), bounds.value("Height").toDouble());
        // Any listed window whose frame meets the cut counts, whatever its place in the stacking
        // order.
        if (!frame.intersects(cut))
            continue;
        const qint64 pid = window.value("pid").toLongLong();
        // Testing the owner's name as well covers a window whose process is not among the running
        // applications.
        if (pid == ownPid || isPasswordManager(idOfPid.value(pid)) ||
            isPasswordManager(window.value("ownerName").toString()))
            return true;
    }
    return false;
}

} // namespace

std::optional<QRectF> ocrRect(const std::optional<QRectF>& focus,
                              const std::optional<QRectF>& window)
{
    QRectF region;
    if (!focus) {
        if (!window)
            return std::nullopt;
        // Skips the left 32% and the top 60 units and ends at 75% of the window's height. A 1000
        // by 800 window at the origin gives x 320, y 60, width 680 and height 540.
        region = QRectF(window->x() + kWindowOnlyLeft * window->width(), window->y() + kTitleArea,
                        (1 - kWindowOnlyLeft) * window->width(),
                        kWindowOnlyHeight * window->height() - kTitleArea);
    } else if (focus->height() > kTallFocus) {
        region = window ? focus->intersected(*window) : *focus;
    } else {
        // The region ends where the field begins, so the field's own text stays out. For a field
        // at y 300 in a window at y 0, the top is max(-300, 0) = 0 and the height 300.
        const double top =
            window ? std::max(focus->y() - kAboveFocus, window->y()) : focus->y() - kAboveFocus;
        region = QRectF(focus->x() - kSideMargin, top, focus->width() + 2 * kSideMargin,
                        focus->y() - top);
        if (window)
            region = region.intersected(*window);
    }
    if (region.isNull() || region.width() < kSmallestRegionWidth ||
        region.height() < kSmallestRegionHeight)
        return std::nullopt;
    return region;
}

QStringList ocrLines(const QRectF& region, double deadline)
{
    if (currentClock().uptime() >= deadline)
        return {};
    const std::vector<platform::DisplayInfo> displays = platform::displays().list();
    if (displays.empty())
        return {};
    // The display holding the region's centre wins, with the first one as fallback. Whatever part
    // of the region reaches onto another display is clipped off below.
    const platform::DisplayInfo display = [&] {
        for (const platform::DisplayInfo& each : displays) {
            if (each.bounds.contains(region.center()))
                return each;
        }
        return displays.front();
    }();
    const QRectF cut = region.intersected(display.bounds);
    if (cut.isNull() || cut.width() < kSmallestCutWidth || cut.height() < kSmallestCutHeight)
        return {};
    if (excludedWindowOver(cut))
        return {};
    // The capture runs on the pool; one that misses the deadline is dropped with the box.
    auto capture = std::make_shared<SharedResult<QImage>>();
    // The task can outlive this call when the wait times out, so it holds the shared box and a
    // copy of the display rather than references.
    pool().post([capture, display] {
        capture->succeed(platform::displays().capture(
            display.id, {.leaveOutOwnFloatingWindows = true, .showCursor = false}));
    });
    const std::optional<QImage> image = capture->waitUntil(deadline);
    if (!image || image->isNull() || currentClock().uptime() >= deadline)
        return {};
    // The deadline bounds the start of the recognition: once started, it runs to its end.
    const double scale = std::max(1.0, display.scale);
    // The image starts at the display's corner and counts pixels, so the origin is subtracted
    // before scaling: a cut at x 1500 on a display at x 1440 with scale 2 starts at pixel 120.
    const QRect pixels((cut.x() - display.bounds.x()) * scale,
                       (cut.y() - display.bounds.y()) * scale, int(cut.width() * scale),
                       int(cut.height() * scale));
    QStringList lines;
    for (const platform::RecognizedLine& line :
         platform::inReadingOrder(platform::textRecognizer().recognize(image->copy(pixels))))
        lines << line.text;
    return lines;
}

} // namespace quillon::ScreenContext
