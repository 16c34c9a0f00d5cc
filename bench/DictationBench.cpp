// Key-up to the paste keystroke on the simulated desktop, down the application's own road: the
// talk key's release through the talk-key rules, the recorder's stop with its video of the
// simulated display, the post-processing with the scene's scripted recogniser and without
// polish, the pasteboard, the focus decision and the paste controller's keystroke into the
// scene's field. Prints the median, minimum and maximum of 50 dictations in milliseconds, as JSON.

#include "app/AppDelegate.h"
#include "app/scene/SceneDriver.h"
#include "bench/ServeUntil.h"
#include "core/BuiltOnUse.h"
#include "core/Executor.h"
#include "core/GeneralPool.h"
#include "core/ScopedOverride.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "recording/AudioDucker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quillon;
using quillon::bench::serveUntil;
using namespace quillon::app;
using platform::sim::SceneKey;

namespace {

constexpr int kDictations = 50;
constexpr double kGoalMs = 50;
// Held past the half second under which a press goes on hands-free, so each press is a hold
// that stops at its release.
constexpr int kHoldMs = 600;

platform::sim::SimScene benchScene()
{
    platform::sim::SimScene scene;
    scene.front = platform::sim::SimScene::Front{.bundleId = QStringLiteral("org.example.Editor"),
                                                 .name = QStringLiteral("Editor"),
                                                 .pid = 4242};
    scene.field = platform::sim::SimScene::Field{.text = QString(), .editable = true};
    scene.recognisedText = QStringLiteral("The meeting moves to Friday at ten.");
    return scene;
}

bool holdElapsed(const QElapsedTimer& held)
{
    return held.elapsed() >= kHoldMs;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUILLON_PLATFORM", "sim");
    QApplication application(argc, argv);
    ScopedGeneralPool pool;
    QTemporaryDir root;
    platform::paths::ScopedSandbox sandbox(root.path());
    auto store = std::make_shared<platform::MemoryDefaults>();
    // The polish is a backend's answer, not this program's work.
    store->setBool(QStringLiteral("polishTranscript"), false);
    platform::ScopedSettings settings(store);
    ScopedBuiltOnUse<input::HealthMonitor> healthMonitor;
    ScopedBuiltOnUse<input::MicDevices> microphones;
    // The application's services would put these in place.
    SerialQueue duckerQueue{AudioDucker::kQueueLabel};
    AudioDucker ducker{duckerQueue};
    ScopedOverride<AudioDucker> duckerInPlace{ducker};

    StandInSet standIns;
    SceneDriver driver(benchScene(), standIns);
    AppDelegate delegate(driver.ports(), {});
    if (!delegate.applicationDidFinishLaunching())
        return 1;
    const DictationController& controller = delegate.controller();
    QElapsedTimer stopwatch;
    qint64 keystrokeAtNs = -1;
    driver.desktop().onPasteKeystroke = [&] { keystrokeAtNs = stopwatch.nsecsElapsed(); };

    std::vector<double> milliseconds;
    for (int i = 0; i < kDictations; ++i) {
        QElapsedTimer held;
        held.start();
        driver.desktop().post({.key = SceneKey::Key::talk, .down = true});
        if (!serveUntil([&] {
                return controller.state().phase == DictationPhase::recording && holdElapsed(held);
            })) {
            std::fprintf(stderr, "no recording %d phase %s\n", i,
                         qPrintable(phaseName(controller.state().phase)));
            return 1;
        }
        keystrokeAtNs = -1;
        stopwatch.start();
        driver.desktop().post({.key = SceneKey::Key::talk, .down = false});
        if (!serveUntil([&] { return keystrokeAtNs >= 0; })) {
            std::fprintf(stderr, "no paste %d phase %s field %s\n", i,
                         qPrintable(phaseName(controller.state().phase)),
                         qPrintable(driver.desktop().fieldText()));
            return 1;
        }
        milliseconds.push_back(double(keystrokeAtNs) / 1e6);
        if (!serveUntil([&] { return controller.state().phase == DictationPhase::idle; }))
            return 1;
    }
    delegate.applicationWillTerminate();
    std::sort(milliseconds.begin(), milliseconds.end());
    const double median = (milliseconds[kDictations / 2 - 1] + milliseconds[kDictations / 2]) / 2;
    std::printf("{\"dictations\": %d, \"median_ms\": %.3f, \"min_ms\": %.3f, \"max_ms\": %.3f, "
                "\"goal_ms\": %.0f}\n",
                kDictations, median, milliseconds.front(), milliseconds.back(), kGoalMs);
    return median <= kGoalMs ? 0 : 1;
}
