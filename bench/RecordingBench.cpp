// The recorder's own cost: records the display under the pointer and the microphone for a few
// seconds and prints the process's CPU time per recorded second, with the frames written. Run
// it on a desktop (tests/support/desktop-session gives a 1920 × 1080 one):
//
//     tests/support/desktop-session build/default/bench/recording-bench 10

#include "core/Clock.h"
#include "core/Files.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "recording/ScreenRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

// User and system time of the whole process, summed over its threads since it started, so only the
// difference of two calls measures anything. 2 s and 500000 µs of user time with 250000 µs of
// system time give 2.75.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Waits in a nested event loop rather than sleeping, so that timers and queued work on this thread
// keep running while the recording goes on. The length is cut to whole milliseconds.
void serve(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// `failed` is written after a suspension, so what it points to must outlive the task; main keeps
// it on its own stack until the loop has ended.
quillon::Task<int> record(double seconds, bool* failed)
{
    using namespace quillon;
    const QString folder = QDir(privateTempRoot()).filePath(QStringLiteral("recording-bench"));
    QDir().mkpath(folder);
    ScreenRecorder recorder;
    const RecordingStatus started =
        co_await recorder.start(QDir(folder).filePath(QStringLiteral("rec.mp4")));
    if (!started) {
        std::fprintf(stderr, "start failed: %s\n", qPrintable(started.error().description()));
        *failed = true;
        co_return 1;
    }
    // Read only once the start has succeeded, so setting up the recording is not counted.
    const double cpuBefore = cpuSeconds();
    const double wallBefore = currentClock().hostTime();
    serve(seconds);
    // Taken before the stop, so finishing the file is not charged to the recording. 0.5 CPU
    // seconds over 10 s of wall time print as 0.050; several busy threads can bring the figure
    // above 1.
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = currentClock().hostTime() - wallBefore;
    (void)co_await recorder.stop();
    std::printf("{\"video\": \"%dx%d\", \"recorded_seconds\": %.2f, \"frames\": %d, "
                "\"cpu_seconds_per_recorded_second\": %.3f}\n",
                recorder.videoSize().width(), recorder.videoSize().height(), wall,
                recorder.videoFramesWritten(), cpu / wall);
    removeTree(folder);
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    quillon::platform::ScopedSettings settings{std::make_shared<quillon::platform::MemoryDefaults>()};
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    bool failed = false;
    int status = 0;
    bool done = false;
    quillon::spawn(quillon::mainExecutor(), record(seconds, &failed), [&](int result) {
        status = result;
        done = true;
        QCoreApplication::quit();
    });
    // The task may finish inside spawn, as its waiting runs in a nested loop. A quit before exec
    // has no effect, so entering the loop then would never return.
    if (!done)
        app.exec();
    return failed ? 1 : status;
}
