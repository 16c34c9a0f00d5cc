// Key-up to the paste keystroke on the simulated desktop: the stop, the side files, an instant
// scripted post-processing without polish, the pasteboard, the focus decision and the paste.
// Prints the median, minimum and maximum of 50 dictations in milliseconds, as JSON.

#include "app/DictationController.h"
#include "app/StandIns.h"
#include "bench/ServeUntil.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/L.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quillon;
using quillon::bench::serveUntil;
using namespace quillon::app;

namespace {

constexpr int kDictations = 50;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir root;
    platform::paths::ScopedSandbox sandbox(root.path());
    platform::ScopedSettings settings(std::make_shared<platform::MemoryDefaults>());

    StandInSet standIns;
    auto controller = std::make_shared<DictationController>(standIns.ports());
    QElapsedTimer stopwatch;
    qint64 keystrokeAtNs = -1;
    standIns.paste->onKeystroke = [&] { keystrokeAtNs = stopwatch.nsecsElapsed(); };

    std::vector<double> milliseconds;
    for (int i = 0; i < kDictations; ++i) {
        controller->startRequest();
        if (!serveUntil([&] { return controller->state().phase == DictationPhase::recording; }))
            return 1;
        keystrokeAtNs = -1;
        stopwatch.start();
        controller->stopRequest();
        if (!serveUntil([&] { return keystrokeAtNs >= 0; }))
            return 1;
        milliseconds.push_back(double(keystrokeAtNs) / 1e6);
        if (!serveUntil([&] { return controller->state().phase == DictationPhase::idle; }))
            return 1;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const double median = (milliseconds[kDictations / 2 - 1] + milliseconds[kDictations / 2]) / 2;
    std::printf("{\"dictations\": %d, \"median_ms\": %.3f, \"min_ms\": %.3f, \"max_ms\": %.3f, "
                "\"goal_ms\": 50}\n",
                kDictations, median, milliseconds.front(), milliseconds.back());
    return median <= 50 ? 0 : 1;
}
