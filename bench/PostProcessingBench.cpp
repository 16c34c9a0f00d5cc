// The post-processing pipeline's own cost for a 60 s recording with 10 listed clicks: listing,
// frames, trails, crops and JPEGs of the screenshot sets, the screen filter, the backstop and the
// files, with recognition, text recognition and the polish answering at once (they are measured
// by their own benchmarks). Prints one JSON line with the median of the runs.
//
//     build/default/bench/post-processing-bench [runs]

#include "bench/InstantPostProcessing.h"
#include "bench/SimSessionDesk.h"
#include "core/GeneralPool.h"
#include "services/SessionFiles.h"

#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace quillon;

namespace {

constexpr double kRecordingSeconds = 60;
constexpr int kShots = 10;
constexpr int kSegments = 30;
constexpr int kScreenLines = 40;

TranscriptOutput sixtySeconds()
{
    TranscriptOutput transcript;
    transcript.model = QStringLiteral("local");
    const double length = kRecordingSeconds / kSegments;
    for (int i = 0; i < kSegments; ++i)
        transcript.segments.push_back(
            {.start = i * length,
             .end = (i + 1) * length - 0.2,
             .text = QStringLiteral("This is sentence %1 about the pricing page and its plans.")
                         .arg(i)});
    return transcript;
}

std::vector<InputEvent> tenClicks()
{
    std::vector<InputEvent> events;
    for (int i = 0; i < kShots; ++i) {
        InputEvent click;
        click.kind = InputEvent::Kind::click;
        click.t = 3 + i * (kRecordingSeconds - 6) / kShots;
        click.x = 0.1 + 0.08 * i;
        click.y = 0.2 + 0.05 * i;
        click.app = QStringLiteral("Browser");
        click.window = QStringLiteral("Pricing — Browser");
        click.element = QStringLiteral("button「Plan %1」").arg(i);
        events.push_back(click);
    }
    return events;
}

std::vector<platform::RecognizedLine> screenLines()
{
    std::vector<platform::RecognizedLine> lines;
    for (int i = 0; i < kScreenLines; ++i)
        lines.push_back(
            {QStringLiteral("Line %1 of the page: plans, prices and the details").arg(i),
             QRectF(40 + (i % 2) * 900, 30 + (i / 2) * 50, 800, 28), 0.9});
    return lines;
}

double runOnce(const QString& folder)
{
    return std::chrono::duration<double, std::milli>(
               bench::runInstantPostProcessing(folder, tenClicks(), sixtySeconds()))
        .count();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ScopedGeneralPool pool;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const bench::SimSessionDesk desk(kRecordingSeconds, screenLines());
    const QString& folder = desk.folder();

    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(runOnce(folder));
    std::sort(times.begin(), times.end());
    std::printf("{\"recording_seconds\": %.0f, \"shots\": %d, \"runs\": %d, \"median_ms\": %.1f, "
                "\"min_ms\": %.1f, \"max_ms\": %.1f, \"goal_ms\": 200}\n",
                kRecordingSeconds, kShots, runs, times[times.size() / 2], times.front(),
                times.back());
    return 0;
}
