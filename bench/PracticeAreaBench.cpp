// One frame of the onboarding's pointing practice area, 350 × 172 points, while the pointer
// circles over it: the model's step (recognition, clicks, trail) and the paint of the area with
// its dots, trail and badge. Goal: 1 ms a frame (median). Prints one JSON line; exits 1 when the
// goal is missed.

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "ui/settings/PointerTryArea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace quillon;

namespace {

constexpr QSize kArea{350, 172};
constexpr double kFrame = 1.0 / 60;
constexpr int kWarmUpFrames = 120;
constexpr int kMeasuredFrames = 2000;
constexpr double kFrameGoalMs = 1.0;

QPointF circling(int frame)
{
    const double angle = frame * 2 * M_PI / 20;
    return {175 + 40 * std::cos(angle), 86 + 40 * std::sin(angle)};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::ScopedSettings settings(std::make_shared<platform::MemoryDefaults>());
    // Frames 1/60 s apart on the clock the area paints by, as the display paces them.
    VirtualTime time;
    ui::PointerTryArea area(QStringLiteral("Try pointing here"), kArea.height(),
                            ui::PointerTryArea::Mode::practice);
    area.resize(kArea);
    QImage image(kArea, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frameMs;
    frameMs.reserve(kMeasuredFrames);
    for (int i = 0; i < kWarmUpFrames + kMeasuredFrames; ++i) {
        QElapsedTimer timer;
        timer.start();
        area.model().hover(circling(i));
        const double t = ui::PointerTryArea::frameNow();
        area.model().advance({.now = t, .media = t});
        image.fill(Qt::transparent);
        area.render(&image);
        if (i >= kWarmUpFrames)
            frameMs.push_back(timer.nsecsElapsed() / 1e6);
        time.advance(kFrame);
    }
    std::sort(frameMs.begin(), frameMs.end());
    const double median = frameMs[frameMs.size() / 2];
    const double p95 = frameMs[frameMs.size() * 95 / 100];
    std::printf("{\"frame_median_ms\": %.3f, \"frame_p95_ms\": %.3f, \"goal_frame_ms\": %.1f, "
                "\"lit\": %s}\n",
                median, p95, kFrameGoalMs, area.model().presence() > 0.5 ? "true" : "false");
    return median <= kFrameGoalMs ? 0 : 1;
}
