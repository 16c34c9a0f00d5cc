/*
 * Makes a real screen recording while delivering made-up input events on the recording's own
 * clock, and collects live screenshots for them. Once the recorder has stopped, the same folder,
 * events and metadata go through post-processing twice, first with those shots and then without,
 * and both durations are reported. Any step that fails writes one line to the report and ends the
 * run early.
 */
#include "diagnostics/pointing/LiveTest.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "pointing/LiveShots.h"
#include "recording/ScreenRecorder.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "session/PostProcessorRun.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace quillon {

namespace {

const QString kFailed = QStringLiteral("失败：");

InputEvent leftClick(double t, double x, double y)
{
    return {.kind = InputEvent::Kind::click,
            .t = t,
            .x = x,
            .y = y,
            .button = QStringLiteral("left"),
            .clickCount = 1};
}

// The recording's own time, seconds since t0.
double recordingClock(const ScreenRecorder& recorder)
{
    // Only meaningful once the recorder has started and set t0. The script's moments are compared
    // with this value, not with the time since the loop began.
    return currentClock().hostTime() - recorder.t0();
}

// The seconds one post-processing run takes, or its failure.
Task<Result<double>> timedRun(PostProcessor::RunInput input)
{
    const double start = currentClock().hostTime();
    Task<Result<QString>> processing = PostProcessor::run(std::move(input));
    const Result<QString> session = co_await std::move(processing);
    // The session text is dropped here; only success or failure matters to the timing.
    if (!session)
        co_return session.error();
    co_return currentClock().hostTime() - start;
}

PostProcessor::RunInput runInput(const QString& folder, const std::vector<InputEvent>& events,
                                 const SessionMeta& meta, std::shared_ptr<LiveShots> liveShots)
{
    PostProcessor::RunInput input;
    input.sessionFolder = folder;
    input.events = events;
    input.meta = meta;
    input.liveShots = std::move(liveShots);
    // A transcript without segments: nothing is transcribed, only the screenshots are timed.
    input.reuse = TranscriptOutput{.model = QStringLiteral("test")};
    return input;
}

struct RunTimes
{
    double withLiveShots = 0;
    double fromTheVideo = 0;
    QString sessionText; // what the first run wrote
};

// The run with the live shots, then the one from the video alone.
Task<Result<RunTimes>> timeBothRuns(QString folder, std::vector<InputEvent> events,
                                    SessionMeta meta, std::shared_ptr<LiveShots> shots)
{
    Task<Result<double>> live = timedRun(runInput(folder, events, meta, std::move(shots)));
    const Result<double> withLiveShots = co_await std::move(live);
    if (!withLiveShots)
        co_return withLiveShots.error();
    // The text is read before the second run, which works in the same folder and could replace it.
    // If it can't be read, the report gets an empty text and the timing goes on.
    RunTimes times{*withLiveShots, 0, SessionFiles::readSessionText(folder).valueOr(QString())};
    Task<Result<double>> afterwards = timedRun(runInput(folder, events, meta, nullptr));
    const Result<double> fromTheVideo = co_await std::move(afterwards);
    if (!fromTheVideo)
        co_return fromTheVideo.error();
    times.fromTheVideo = *fromTheVideo;
    co_return times;
}

// Records while the script is delivered; the delivered events.
Task<std::vector<InputEvent>> recordScript(ScreenRecorder& recorder, LiveShots& shots,
                                           double length)
{
    const std::vector<ScriptedEvent> script = liveTestScript(length);
    // The requested time is ignored: during a recording, the newest frame is the one at hand.
    const auto frame = [&recorder](double) { return recorder.latestFrame(); };
    std::vector<InputEvent> delivered;
    const double loopStart = currentClock().hostTime();
    // The duration is counted from the start of the loop, while events fall due by the recording
    // clock, which began earlier at t0.
    while (currentClock().hostTime() - loopStart < length) {
        const double clock = recordingClock(recorder);
        const std::size_t due = deliveredBy(script, delivered.size(), clock);
        // One tick can deliver several events. They are appended in script order, so
        // delivered.size() is also the index of the next one.
        while (delivered.size() < due) {
            const InputEvent& event = script[delivered.size()].event;
            // A click's frame is handed over at delivery but filed under the moment of the press,
            // for example delivered at 1.1 s for a press at 1.0 s.
            if (event.kind == InputEvent::Kind::click)
                shots.notePress(recorder.latestFrame(), event.t);
            delivered.push_back(event);
        }
        shots.captureRecent(delivered, frame, clock);
        co_await after(Seconds(kLiveTestTickSeconds));
    }
    // One more pass after the loop, so that events get another chance at a shot before stop().
    shots.captureRecent(delivered, frame, recordingClock(recorder));
    shots.stop();
    co_return delivered;
}

} // namespace

std::vector<ScriptedEvent> liveTestScript(double length)
{
    // Positions are fractions of the screen, and each path entry is time, x, y. The path starts
    // and ends at the drag's own start and end.
    InputEvent drag{.kind = InputEvent::Kind::drag,
                    .t = 2.0,
                    .x = 0.2,
                    .y = 0.4,
                    .button = QStringLiteral("left"),
                    .endT = 2.8,
                    .endX = 0.5,
                    .endY = 0.4,
                    .path = std::vector<std::vector<double>>{{2.0, 0.2, 0.4}, {2.8, 0.5, 0.4}}};
    InputEvent first = leftClick(1.0, 0.3, 0.3);
    first.app = QStringLiteral("Test");
    // Clicks arrive 0.1 s after the press, the drag at the moment it ends. The last click depends
    // on the length: for 12 s it is pressed at 10.5 s and delivered at 10.6 s.
    return {{1.1, first},
            {2.8, drag},
            {4.1, leftClick(4.0, 0.6, 0.5)},
            {8.1, leftClick(8.0, 0.4, 0.6)},
            {length - 1.4, leftClick(length - 1.5, 0.7, 0.3)}};
}

std::size_t deliveredBy(const std::vector<ScriptedEvent>& script, std::size_t delivered,
                        double clock)
{
    // Stops at the first event that isn't due, even if a later one is. With a length of 5 s the
    // last click is due at 3.6 s, yet at clock 4.5 the result is 3, because the event at 8.1 s
    // stands before it.
    while (delivered < script.size() && script[delivered].at <= clock)
        ++delivered;
    return delivered;
}

double liveTestLength(const diagnostics::Arguments& arguments)
{
    const std::optional<double> length = arguments.numericArgument(2);
    // Zero and negative lengths are kept; the recording loop then ends at once and no event is
    // delivered.
    return length && std::isfinite(*length) ? *length : kLiveTestDefaultSeconds;
}

void appendReportLine(const QString& text, const QString& path)
{
    const QByteArray line = text.toUtf8() + '\n';
    QFile file(path);
    // ExistingOnly makes the open fail for a file that isn't there, which leads to the atomic
    // write below.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
        file.write(line);
        return;
    }
    writeAtomically(path, line);
}

Task<int> runLiveTest(QString reportPath, double length)
{
    // Refers to the coroutine's own copy of the path, which stays alive across every co_await.
    const auto report = [&reportPath](const QString& text) { appendReportLine(text, reportPath); };
    const Result<QString> made = newSessionDir();
    if (!made) {
        report(kFailed + made.error().message);
        co_return 0;
    }
    const QString folder = *made;
    ScreenRecorder recorder;
    const QString video = sessionVideo(folder);
    if (const RecordingStatus started = co_await recorder.start(video); !started) {
        report(kFailed + started.error().description());
        co_return 0;
    }
    const std::shared_ptr<LiveShots> shots = LiveShots::make();
    const std::vector<InputEvent> events = co_await recordScript(recorder, *shots, length);
    if (const RecordingStatus stopped = co_await recorder.stop(); !stopped) {
        report(kFailed + stopped.error().description());
        co_return 0;
    }

    const SessionMeta meta{.startedAt = currentClock().wallTime(),
                           .videoWidth = recorder.videoSize().width(),
                           .videoHeight = recorder.videoSize().height()};
    // The runs go one after the other on the pool, as after a dictation.
    co_await on(pool());
    Task<Result<RunTimes>> running = timeBothRuns(folder, events, meta, shots);
    const Result<RunTimes> times = co_await std::move(running);
    // Back to the main executor before reporting, on success and failure alike, so that the
    // recorder is also destroyed there and not on a pool thread.
    co_await on(mainExecutor());
    if (!times) {
        report(kFailed + times.error().message);
        co_return 0;
    }
    report(QString::asprintf(
        "录了 %.0f 秒，%d 个操作；录制时截图：停止后处理 %.2f 秒；老办法：%.2f 秒", length,
        int(events.size()), times->withLiveShots, times->fromTheVideo));
    report(times->sessionText);
    report(QStringLiteral("会话目录：") + folder);
    co_return 0;
}

} // namespace quillon
