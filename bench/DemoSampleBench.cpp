// A new sample of the pointing page's demo: the one-event session rendered by the session
// writer and read back into paste lines, for actions the cache has not seen. Goal: 20 ms a
// sample (median). Prints one JSON line; exits 1 when the goal is missed.

#include "onboarding/DemoSample.h"
#include "platform/MemoryDefaults.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quillon;

namespace {

constexpr int kWarmUpSamples = 20;
constexpr int kMeasuredSamples = 400;
constexpr double kSampleGoalMs = 20;

// A different action each time, as the user selects other words.
onboarding::LearnSeen action(int i)
{
    const QString words = QStringLiteral("selected words %1").arg(i);
    return i % 2 ? onboarding::LearnSeen::select(words)
                 : onboarding::LearnSeen::clickSelect(2 + i % 2, words);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::ScopedSettings settings(std::make_shared<platform::MemoryDefaults>());
    std::vector<double> sampleMs;
    sampleMs.reserve(kMeasuredSamples);
    int lines = 0;
    for (int i = 0; i < kWarmUpSamples + kMeasuredSamples; ++i) {
        QElapsedTimer timer;
        timer.start();
        const onboarding::DemoSample& sample = onboarding::demoSample(action(i));
        const double elapsed = timer.nsecsElapsed() / 1e6;
        lines += int(sample.lines.size());
        if (i >= kWarmUpSamples)
            sampleMs.push_back(elapsed);
    }
    std::sort(sampleMs.begin(), sampleMs.end());
    const double median = sampleMs[sampleMs.size() / 2];
    const double p95 = sampleMs[sampleMs.size() * 95 / 100];
    std::printf("{\"sample_median_ms\": %.3f, \"sample_p95_ms\": %.3f, \"goal_sample_ms\": %.1f, "
                "\"groups\": %d}\n",
                median, p95, kSampleGoalMs, lines);
    return median <= kSampleGoalMs ? 0 : 1;
}
