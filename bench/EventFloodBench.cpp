// Post-processing of a flood of clicks: a 5 s recording with many thousand single clicks, each
// on a labelled button, run through the whole pipeline with frames, text recognition and the
// polish answering at once. Prints one JSON line with the run's time and the process's peak
// resident memory; run it once per count, since the peak is the process's.
//
//     build/default/bench/event-flood-bench [clicks]

#include "bench/InstantPostProcessing.h"
#include "bench/ProcessMemory.h"
#include "bench/SimSessionDesk.h"
#include "core/GeneralPool.h"
#include "services/SessionFiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace quillon;

namespace {

constexpr double kRecordingSeconds = 5;
constexpr int kDefaultClicks = 20000;

std::vector<InputEvent> clicks(int count)
{
    std::vector<InputEvent> events;
    for (int i = 0; i < count; ++i) {
        InputEvent click;
        click.kind = InputEvent::Kind::click;
        click.t = i * kRecordingSeconds / count;
        click.x = (i % 97) / 97.0;
        click.y = (i % 89) / 89.0;
        click.button = QStringLiteral("left");
        click.clickCount = 1;
        click.app = QStringLiteral("Files");
        click.window = QStringLiteral("Files");
        click.element = QStringLiteral("button「Item %1」").arg(i);
        events.push_back(click);
    }
    return events;
}

TranscriptOutput spokenOverTheClicks()
{
    TranscriptOutput transcript;
    transcript.model = QStringLiteral("local");
    transcript.segments.push_back(
        {.start = 0.5, .end = 4.5, .text = QStringLiteral("Open each of these items.")});
    return transcript;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ScopedGeneralPool pool;
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultClicks;
    const bench::SimSessionDesk desk(kRecordingSeconds,
                                     {{QStringLiteral("Item list"), QRectF(40, 30, 800, 28), 0.9}});
    const QString& folder = desk.folder();

    const double seconds =
        bench::runInstantPostProcessing(folder, clicks(count), spokenOverTheClicks()).count();
    const int shots =
        int(QDir(folder).entryList({QStringLiteral("*-full.jpg")}, QDir::Files).size());
    std::printf("{\"recording_seconds\": %.0f, \"clicks\": %d, \"shot_sets\": %d, \"seconds\": "
                "%.2f, \"peak_rss_mib\": %.0f}\n",
                kRecordingSeconds, count, shots, seconds, bench::peakResidentMiB());
    return 0;
}
