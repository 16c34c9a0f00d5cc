// The onboarding window on the headless desktop: from Onboarding::show() to the window's first
// paint; the main thread's share of a permission poll tick (applying what the pool read to the
// model and the page the window shows); and on the microphone page, from espeak-ng speech
// starting to play into the harness's microphone sink to the meter's level above 0.3. Goals:
// first paint 300 ms, poll tick 2 ms, speech to level 150 ms. Prints one JSON line; exits 1 when
// a goal is missed, 2 when it could not measure.
//
//     tests/support/desktop-session build/default/bench/onboarding-bench

#include "account/Account.h"
#include "bench/PaintCounter.h"
#include "bench/ServeUntil.h"
#include "bench/WavFile.h"
#include "core/GeneralPool.h"
#include "onboarding/Onboarding.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace quillon;
using quillon::bench::milliseconds;
using quillon::bench::PaintCounter;
using quillon::bench::serveUntil;

namespace {

constexpr double kFirstPaintGoalMs = 300;
constexpr double kPollTickGoalMs = 2;
constexpr double kSpeechGoalMs = 150;
constexpr double kSpokenLevel = 0.3;
constexpr int kPollTicks = 200;
// The first sample louder than this starts the speech: espeak-ng leads with silence.
constexpr float kOnsetAmplitude = 0.02f;
const QString kMicrophoneSink = QStringLiteral("quillon_test");

// A user on the microphone step, the account feature off, every renumbering of the step done.
std::shared_ptr<platform::MemoryDefaults> microphoneStepSettings()
{
    auto settings = std::make_shared<platform::MemoryDefaults>();
    settings->setBool(QStringLiteral("featureAccount"), false);
    settings->setInteger(QStringLiteral("onboardingStep"), 2);
    for (const char* marker : {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                               "onboardingStepV5", "onboardingStepV6"})
        settings->setBool(QString::fromLatin1(marker), true);
    return settings;
}

// Speech from its first audible sample, as a WAV file; empty when it could not be made.
QString speechFile(const QTemporaryDir& folder)
{
    const QString spoken = folder.filePath(QStringLiteral("spoken.wav"));
    if (QProcess::execute(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-w"), spoken,
                           QStringLiteral("Testing the microphone, one, two, three.")}) != 0)
        return {};
    Result<std::vector<float>> samples = whisper::readWavFile(spoken.toStdString());
    if (!samples)
        return {};
    const auto onset = std::find_if(samples->begin(), samples->end(), [](float sample) {
        return std::abs(sample) > kOnsetAmplitude;
    });
    const std::vector<float> speech(onset, samples->end());
    const QString trimmed = folder.filePath(QStringLiteral("speech.wav"));
    if (speech.empty() || !whisper::writeWavFile(trimmed.toStdString(), speech))
        return {};
    return trimmed;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ScopedGeneralPool pool;
    QTemporaryDir root;
    platform::paths::ScopedSandbox sandbox(root.path());
    platform::ScopedSettings settings(microphoneStepSettings());
    account::Account::Scoped account;
    const QString speech = speechFile(root);
    if (speech.isEmpty())
        return std::fprintf(stderr, "onboarding-bench: espeak-ng gave no speech\n"), 2;

    onboarding::Onboarding onboarding(account.account());
    QElapsedTimer clock;
    clock.start();
    onboarding.show();
    QWidget* window = onboarding.window();
    if (!window)
        return std::fprintf(stderr, "onboarding-bench: no window\n"), 2;
    PaintCounter windowPaints(window);
    if (!serveUntil([&] { return windowPaints.paints > 0; }))
        return std::fprintf(stderr, "onboarding-bench: the window was never painted\n"), 2;
    const double firstPaintMs = milliseconds(clock);

    // The harness's microphone is granted once the meter's capture delivered.
    onboarding::OnboardingModel& model = onboarding.model();
    if (!serveUntil([&] { return model.permissions().mic; }))
        return std::fprintf(stderr, "onboarding-bench: the microphone was never granted\n"), 2;
    std::vector<double> ticks;
    for (int tick = 0; tick < kPollTicks; ++tick) {
        const onboarding::PermissionState read = model.permissions();
        clock.restart();
        model.applyPermissions(read);
        ticks.push_back(milliseconds(clock));
    }
    std::sort(ticks.begin(), ticks.end());
    const double medianTickMs = ticks[ticks.size() / 2];
    const double slowestTickMs = ticks.back();

    // Silence first, so that the meter's floor is the sink's.
    serveUntil([&] { return model.level() < 0.05; });
    QProcess player;
    clock.restart();
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), kMicrophoneSink, speech});
    if (!serveUntil([&] { return model.level() > kSpokenLevel; }))
        return std::fprintf(stderr, "onboarding-bench: the speech never lifted the level\n"), 2;
    const double speechMs = milliseconds(clock);
    player.waitForFinished();

    std::printf("{\"first_paint_ms\": %.1f, \"poll_tick_median_ms\": %.3f, "
                "\"poll_tick_slowest_ms\": %.3f, \"speech_to_level_ms\": %.1f, "
                "\"goal_first_paint_ms\": %.0f, \"goal_poll_tick_ms\": %.0f, "
                "\"goal_speech_to_level_ms\": %.0f}\n",
                firstPaintMs, medianTickMs, slowestTickMs, speechMs, kFirstPaintGoalMs,
                kPollTickGoalMs, kSpeechGoalMs);
    return firstPaintMs <= kFirstPaintGoalMs && slowestTickMs <= kPollTickGoalMs &&
                   speechMs <= kSpeechGoalMs
               ? 0
               : 1;
}
