// The per-frame work of the laser and the pill's capture list, which run 60 to 120 times a
// second and after every recorded event: one frame of a fast-moving trail (update, fade, spline
// and the three ribbons), the same frame painted into an image, and the capture list over a
// long recording's events.

#include "pointing/InputTracker.h"
#include "pointing/PointerOverlay.h"
#include "pointing/PointerTrail.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace quillon;

namespace {

constexpr double kFrame = 1.0 / 120;

QPointF sweep(double t)
{
    return {400 + 300 * std::cos(9 * t), 300 + 200 * std::sin(13 * t)};
}

void TrailFrame(benchmark::State& state)
{
    PointerTrail trail;
    double t = 0;
    for (auto _ : state) {
        trail.update(true, sweep(t), t);
        benchmark::DoNotOptimize(PointerTrail::paths(trail.samples(t), 1.0));
        t += kFrame;
    }
}
BENCHMARK(TrailFrame);

void OverlayFramePainted(benchmark::State& state)
{
    PointerOverlay overlay(QRectF(0, 0, 800, 600), PointerOverlay::Surface::none);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        overlay.updateTrail(true, sweep(t), t);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        overlay.paint(painter);
        t += kFrame;
    }
}
BENCHMARK(OverlayFramePainted);

// An hour of moves every 0.1 s with a click every 5 s, all with their facts.
void CaptureListOfAnHour(benchmark::State& state)
{
    std::vector<InputEvent> events;
    InputTracker::FactsById facts;
    for (int i = 0; i < 36000; ++i) {
        InputEvent move;
        move.t = i * 0.1;
        events.push_back(move);
        if (i % 50 == 0) {
            InputEvent click;
            click.kind = InputEvent::Kind::click;
            click.t = move.t;
            click.id = i;
            events.push_back(click);
            facts[i] = {};
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            InputTracker::captureEvents(events, facts, std::nullopt, std::nullopt, 3600, true));
}
BENCHMARK(CaptureListOfAnHour);

} // namespace

BENCHMARK_MAIN();
