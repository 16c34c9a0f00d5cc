/*
 * Times two ways of keeping the capture count up to date on made-up hour-long recordings and
 * prints the mean cost of each. For each action count it builds a recording, runs
 * PostProcessor::listedEvents over all the actions, then runs InputTracker::captureEvents together
 * with noteCapture on the pill. The pill is put into the recording phase before the second
 * measurement and back to idle after it, so each count starts from a fresh phase.
 */
#include "diagnostics/interface/CaptureBench.h"

#include "core/StandardOutput.h"
#include "diagnostics/interface/CaptureFeedbackRecordings.h"
#include "pointing/InputTracker.h"
#include "services/L.h"
#include "session/PostProcessor.h"

#include <QElapsedTimer>

namespace quillon::diagnostics {

namespace {

using Kind = InputEvent::Kind;

constexpr int kMoves = 36000; // an hour of moves, ten a second
constexpr double kRecordingSeconds = 3600;
constexpr int kRuns = 5;
const int kActionCounts[] = {100, 300, 1000};
// The earlier way listed at the size of the session's screenshots.
constexpr double kListingWidth = 1920;
constexpr double kListingHeight = 1247;

std::vector<InputEvent> benchRecording(int actions)
{
    const double spacing = kRecordingSeconds / actions;
    std::vector<InputEvent> events;
    events.reserve(size_t(kMoves + actions));
    int added = 0;
    for (int i = 0; i < kMoves; ++i) {
        InputEvent move;
        move.t = i / 10.0;
        move.x = (i % 97) / 97.0;
        move.y = (i % 89) / 89.0;
        events.push_back(move);
        // Spreads the actions evenly, each at the first move at or after the middle of its slot.
        // With 100 actions a slot is 36 s, so the first lands at 18 s and the next at 54 s. One
        // move yields at most one action, so the count must stay below kMoves.
        if (added >= actions || move.t < (added + 0.5) * spacing)
            continue;
        const int n = ++added;
        InputEvent action;
        action.kind = n % 3 == 0 ? Kind::point : Kind::click;
        action.t = move.t;
        if (action.kind == Kind::point)
            action.endT = move.t;
        action.id = n;
        action.x = (n % 17) / 17.0;
        action.y = (n % 11) / 11.0;
        action.button = QStringLiteral("left");
        action.clickCount = 1;
        action.element = QStringLiteral("按钮「提交") + QString::number(n) + u'」';
        events.push_back(action);
    }
    return events;
}

double millisecondsPerRun(const QElapsedTimer& timer)
{
    // Nanoseconds to milliseconds, then the mean: 25,000,000 ns over 5 runs gives 5 ms.
    return double(timer.nsecsElapsed()) / 1e6 / kRuns;
}

} // namespace

int runCaptureBench(pill::PillController& pill)
{
    for (const int actions : kActionCounts) {
        const std::vector<InputEvent> recording = benchRecording(actions);
        std::vector<InputEvent> allActions;
        // Filtered before the clock starts, so the earlier way is charged for the listing alone.
        for (const InputEvent& event : recording)
            if (event.kind != Kind::move)
                allActions.push_back(event);

        QElapsedTimer earlier;
        earlier.start();
        for (int run = 0; run < kRuns; ++run)
            PostProcessor::listedEvents(allActions, kListingWidth, kListingHeight);
        const double earlierCost = millisecondsPerRun(earlier);

        pill.setPhase(pill::PillPhase::recording());
        pill.noteCapture({}, 0, kCaptureScreen);
        // The last move's time, 3599.9 s, so the window is asked for at the end of the recording.
        const double now = recording.back().t;
        constexpr bool kIterate = false;
        QElapsedTimer current;
        current.start();
        for (int run = 0; run < kRuns; ++run) {
            const InputTracker::CaptureList window = InputTracker::captureEvents(
                recording, {}, std::nullopt, std::nullopt, now, kIterate);
            pill.noteCapture(window.events, window.since, kCaptureScreen);
        }
        const double currentCost = millisecondsPerRun(current);
        pill.setPhase(pill::PillPhase::idle());
        printLine(QString::asprintf(
            "%d 个操作、%d 条事件：以前每次 %.2f ms（每个操作约两次），现在每次 %.3f ms", actions,
            int(recording.size()), earlierCost, currentCost));
    }
    return 0;
}

int runCaptureBench()
{
    // The variable may share the namespace's name: before :: the compiler looks only for
    // namespaces and types.
    auto pill = pill::PillController::make();
    return runCaptureBench(*pill);
}

} // namespace quillon::diagnostics
