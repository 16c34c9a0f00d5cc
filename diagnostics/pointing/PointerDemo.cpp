/*
 * Drives a scripted pointer through the tracker and the overlay from one frame callback, where the
 * time since the first clock reading decides what happens. Past fixed times the callback adds a
 * click mark, a drag and a ring, and hands screen captures to a worker pool, so that encoding does
 * not delay frames. The coroutine meanwhile polls a finished flag, then stops the ticker, hides
 * the overlay and gives the outstanding captures a limited time. Frame gaps and computing times
 * collected on the way become one line of statistics.
 */
#include "diagnostics/pointing/PointerDemo.h"

#include "accessibility/ElementFacts.h"
#include "core/Clock.h"
#include "platform/Displays.h"
#include "platform/JpegImage.h"
#include "pointing/FrameTicker.h"
#include "pointing/PointerOverlay.h"
#include "pointing/PointingTracker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <set>

namespace quillon::diagnostics {

namespace {

// Seconds. kMotionEnd and kEnd count from the start of the script; kCaptureWait begins only after
// the overlay is hidden, so it adds to the run time.
constexpr double kSettle = 0.2;
constexpr double kMotionEnd = 1.6;
constexpr double kEnd = 3.2;
constexpr double kCaptureWait = 3.0;
const QPointF kDefaultOffset(-57, -132);
const QSizeF kCrop(600, 400);

struct Filter
{
    const char* name;
    bool leaveOutOwnWindows;
};
// The name becomes part of the file name: the stage "laser" gives demo-laser-with.jpg and
// demo-laser-without.jpg.
constexpr Filter kFilters[] = {{"with", false}, {"without", true}};

QString labelText(QPointF p)
{
    return AX::elementLabel(p, 0).value_or(QStringLiteral("nil"));
}

// One stage's captures, off the main thread; each filter writes one cropped JPEG.
void captureStage(const platform::DisplayInfo& display, QPointF p, const QString& folder,
                  const QString& stage, std::shared_ptr<std::atomic<int>> outstanding)
{
    // Counted before posting: if the job counted itself, the final wait could see zero while the
    // job was still queued.
    ++*outstanding;
    pool().post([display, p, folder, stage, outstanding] {
        for (const Filter& filter : kFilters) {
            const QImage image = platform::displays().capture(
                display.id,
                {.leaveOutOwnFloatingWindows = filter.leaveOutOwnWindows, .showCursor = false});
            // A failed capture skips this file only; the count is still lowered after the loop.
            if (image.isNull())
                continue;
            // Turns desktop coordinates into image pixels, with p at the middle of the crop. On a
            // display at (0,0) with scale 2, p = (1000,500) gives a 1200x800 pixel crop starting
            // at (1400,600).
            const QRectF crop((p.x() - display.bounds.left() - 300) * display.scale,
                              (p.y() - display.bounds.top() - 200) * display.scale,
                              kCrop.width() * display.scale, kCrop.height() * display.scale);
            const QRect pixels = crop.toRect().intersected(image.rect());
            // A start point far outside the display leaves no overlap, and then the whole image is
            // written.
            const QImage cropped = pixels.isEmpty() ? image : image.copy(pixels);
            writeJpeg(cropped,
                      QDir(folder).filePath(QStringLiteral("demo-") + stage + QLatin1Char('-') +
                                            filter.name + QStringLiteral(".jpg")));
        }
        --*outstanding;
    });
}

// Takes both lists by value, so sorting leaves the caller's lists in frame order. Inputs are
// seconds, output is milliseconds, and empty lists print zeros.
QString statistics(std::vector<double> intervals, std::vector<double> computing)
{
    std::sort(intervals.begin(), intervals.end());
    std::sort(computing.begin(), computing.end());
    const int n = int(intervals.size());
    auto mean = [](const std::vector<double>& values) {
        double sum = 0;
        for (const double v : values)
            sum += v;
        return values.empty() ? 0.0 : sum / double(values.size());
    };
    // With n = 190 this reads index 180, and the median below reads index 95. The factor stays
    // under 1, so the index is within the list for any n above zero.
    const double p95 = n ? intervals[size_t(std::floor(0.95 * n))] : 0;
    const double longest = n ? intervals.back() : 0;
    const double median = n ? intervals[size_t(n / 2)] : 0;
    const int longFrames = int(std::count_if(intervals.begin(), intervals.end(),
                                             [&](double v) { return v > 1.5 * median; }));
    return QString::asprintf(
        "帧数 %d，平均间隔 %.1fms，p95 %.1fms，最长 %.1fms，超过 1.5 倍的 %d 帧；"
        "每帧计算平均 %.2fms，最长 %.2fms",
        n, mean(intervals) * 1000, p95 * 1000, longest * 1000, longFrames, mean(computing) * 1000,
        computing.empty() ? 0 : computing.back() * 1000);
}

} // namespace

Task<int> runPointerDemo(QString folder, std::optional<QPointF> start, LineSink out)
{
    const std::vector<platform::DisplayInfo> all = platform::displays().list();
    const auto main = std::find_if(all.begin(), all.end(),
                                   [](const platform::DisplayInfo& d) { return d.isMain; });
    std::optional<platform::DisplayInfo> display;
    if (main != all.end())
        display = *main;
    else if (!all.empty())
        display = all.front();
    // Computed before the display check because the first label is read even when there is no
    // display; the point is then (0,0).
    const QPointF p =
        start.value_or(display ? display->bounds.center() + kDefaultOffset : QPointF());
    out(QStringLiteral("AX before overlay:") + labelText(p));
    if (!display) {
        out(QStringLiteral("没有可录制的显示器（屏幕锁定或休眠时会这样）"));
        co_return 1;
    }
    QDir().mkpath(folder);
    PointingTracker tracker;
    // The cast fails when the application object has no GUI, and the overlay is then made without
    // a window surface.
    const bool windows = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    PointerOverlay overlay(display->bounds, windows ? PointerOverlay::Surface::window
                                                    : PointerOverlay::Surface::none);
    co_await after(Seconds(kSettle));

    // X11 cannot leave this program's windows out of a capture.
    out(QStringLiteral("own app found: false"));
    out(QStringLiteral("AX with overlay:  ") + labelText(p));
    tracker.sensitivity = 0.5;
    tracker.onGesture = [&out](double s, double e, QPointF c, const std::vector<PathSample>&) {
        out(QString::asprintf("gesture %.2f-%.2fs @(%.0f,%.0f)", s, e, c.x(), c.y()));
    };

    const double t0 = currentClock().hostTime();
    std::optional<double> lastFrame;
    std::vector<double> intervals;
    std::vector<double> computing;
    std::set<QString> done;
    auto outstanding = std::make_shared<std::atomic<int>>(0);
    bool finished = false;
    // True on the first call for a stage name, false afterwards. Callers test the time first,
    // since asking too early would use the stage up.
    auto once = [&done](const char* stage) {
        return done.insert(QString::fromLatin1(stage)).second;
    };
    const std::unique_ptr<FrameTicker> ticker =
        FrameTicker::make(screenWithDisplayBounds(display->bounds), [&] {
            const double now = currentClock().hostTime();
            const double u = now - t0;
            // The first frame has no predecessor, so there is one interval fewer than frames.
            if (lastFrame)
                intervals.push_back(now - *lastFrame);
            lastFrame = now;
            // Times the tracker and trail update, not the marks or capture requests further down.
            QElapsedTimer step;
            step.start();
            const double pi = std::numbers::pi;
            // Sines of unrelated frequencies keep the path from simply retracing itself; after
            // kMotionEnd the pointer rests 120 to the left of p.
            const QPointF position =
                u < kMotionEnd
                    ? QPointF(p.x() - 120 + 120 * std::sin(5.2 * pi * u) +
                                  50 * std::sin(8.2 * pi * u + 1),
                              p.y() + 70 * std::cos(6.2 * pi * u) + 30 * std::sin(3.4 * pi * u))
                    : QPointF(p.x() - 120, p.y());
            tracker.add(position, u, true);
            overlay.updateTrail(tracker.isLit(), position, u);
            computing.push_back(double(step.nsecsElapsed()) / 1e9);

            if (u > 3.1 && once("stats"))
                out(statistics(intervals, computing));
            if (u > 1.2 && once("laser"))
                captureStage(*display, p, folder, QStringLiteral("laser"), outstanding);
            if (u > 1.3 && once("click"))
                overlay.clickMark({p.x() + 150, p.y() - 60});
            if (u > 1.45 && once("clickshot"))
                captureStage(*display, p, folder, QStringLiteral("click"), outstanding);
            // The drag runs right from x + 40 at 500 units a second, so after 0.4 s it reaches x +
            // 240, where the ring is placed.
            if (u > 1.5 && u < 1.9) {
                if (once("dragstart"))
                    overlay.dragMark({p.x() + 40, p.y() + 90});
                overlay.extendDragMark(
                    {p.x() + 40 + 500 * (u - 1.5), p.y() + 90 + 20 * std::sin(9 * u)});
            }
            if (u >= 1.9 && once("dragend"))
                overlay.ringMark({p.x() + 240, p.y() + 90});
            if (u > 2 && once("dragshot"))
                captureStage(*display, p, folder, QStringLiteral("drag"), outstanding);
            if (u > kEnd)
                finished = true;
        });
    while (!finished)
        co_await after(Seconds(0.05));
    // The callback refers to locals of this coroutine, so it has to stop before they go away.
    ticker->stop();
    overlay.orderOut();
    // Captures still being written get a moment to finish.
    const double deadline = currentClock().uptime() + kCaptureWait;
    // Jobs that miss the deadline can still lower the counter, because they share its ownership.
    while (*outstanding > 0 && currentClock().uptime() < deadline)
        co_await after(Seconds(0.05));
    co_return 0;
}

} // namespace quillon::diagnostics
