// How soon a recording hears and sees: from the moment that stands for the key press to the first
// microphone buffer reaching the recorder, to the capture time of that buffer's first sample, and
// to the first video frame, over a number of recordings of one second. Run it on a desktop:
//
//     tests/support/desktop-session build/default/bench/recording-start-bench 10

#include "core/Clock.h"
#include "core/Files.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "recording/ScreenRecorder.h"

#include "ServeUntil.h"

#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace quillon;

constexpr double kRecordSeconds = 1.0;

struct Trial
{
    double toFirstBuffer = 0; // ms from the press to the first buffer at the recorder
    double toFirstSample = 0; // ms from the press to the capture of that buffer's first sample
    double toFirstFrame = 0;  // ms from the press to the first frame
};

// The first buffer's capture time, noted by the owner's handler as a recogniser would see it.
struct FirstSample
{
    std::mutex lock;
    std::optional<double> hostTime;
};

// True when the task ended without an error.
Task<bool> succeeded(Task<void> task)
{
    try {
        co_await task;
    } catch (const RecordingError&) {
        co_return false;
    }
    co_return true;
}

// Runs the task on the main loop; none when it failed or stalled.
std::optional<bool> serveTask(Task<void> task)
{
    std::optional<bool> outcome;
    spawn(mainExecutor(), succeeded(std::move(task)), [&outcome](bool ok) { outcome = ok; });
    bench::serveUntil([&outcome] { return outcome.has_value(); });
    return outcome;
}

std::optional<Trial> runTrial(const QString& folder)
{
    ScreenRecorder recorder;
    auto first = std::make_shared<FirstSample>();
    recorder.setOnAudio([first](const platform::AudioBuffer& buffer) {
        std::lock_guard guard(first->lock);
        if (!first->hostTime)
            first->hostTime = buffer.hostTime;
    });
    const double press = currentClock().hostTime();
    if (serveTask(recorder.start(QDir(folder).filePath(QStringLiteral("rec.mp4")))) != true)
        return std::nullopt;
    const double until = press + kRecordSeconds;
    bench::serveUntil([until] { return currentClock().hostTime() >= until; });
    serveTask(recorder.stop());

    const std::optional<double> firstAudio = recorder.firstAudioAt();
    const std::optional<double> firstFrame = recorder.firstFrameAt();
    std::lock_guard guard(first->lock);
    if (!firstAudio || !firstFrame || !first->hostTime)
        return std::nullopt;
    return Trial{(*firstAudio - press) * 1000, (*first->hostTime - press) * 1000,
                 (*firstFrame - press) * 1000};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void printFigure(const char* name, const std::vector<double>& values, bool last)
{
    std::printf("  \"%s\": {\"median_ms\": %.1f, \"max_ms\": %.1f}%s\n", name, median(values),
                largest(values), last ? "" : ",");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString folder =
        QDir(privateTempRoot()).filePath(QStringLiteral("recording-start-bench"));
    QDir().mkpath(folder);

    std::vector<double> toBuffer, toSample, toFrame;
    int failures = 0;
    for (int i = 0; i < trials; ++i) {
        const std::optional<Trial> trial = runTrial(folder);
        if (!trial) {
            ++failures;
            continue;
        }
        toBuffer.push_back(trial->toFirstBuffer);
        toSample.push_back(trial->toFirstSample);
        toFrame.push_back(trial->toFirstFrame);
    }
    removeTree(folder);

    std::printf("{\n  \"trials\": %d,\n  \"failed\": %d,\n", trials, failures);
    printFigure("press_to_first_audio_buffer", toBuffer, false);
    printFigure("press_to_first_sample_captured", toSample, false);
    printFigure("press_to_first_video_frame", toFrame, true);
    std::printf("}\n");
    return failures == trials ? 1 : 0;
}
