// The recorder on the real headless desktop: the X11 display and the PulseAudio null sink's
// monitor as the microphone, through QAudioSource.

#include "core/Clock.h"
#include "core/Deadline.h"
#include "core/Files.h"
#include "platform/Defaults.h"
#include "platform/Displays.h"
#include "platform/MemoryDefaults.h"
#include "platform/Microphone.h"
#include "recording/AudioLoading.h"
#include "recording/ScreenRecorder.h"
#include "recording/SpeechMask.h"
#include "tests/support/RunTask.h"

#include "../Mp4Probe.h"
#include "tests/support/EventLoopWaits.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Whether the recorder's step succeeded.
Task<bool> finished(Task<RecordingStatus> task)
{
    const RecordingStatus status = co_await task;
    co_return status.ok();
}

using testing::runEventLoopFor;

TEST(RealDisplays, ListsTheScreenAndCapturesIt)
{
    const auto displays = platform::displays().list();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_TRUE(displays.front().isMain);
    EXPECT_EQ(displays.front().bounds, QRectF(0, 0, 1920, 1080));
    EXPECT_FALSE(displays.front().name.isEmpty());
    EXPECT_TRUE(platform::displays().pointerLocation());
    const QImage image = platform::displays().capture(displays.front().id, {});
    EXPECT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_TRUE(platform::displays().capture(99, {}).isNull());
}

TEST(RealMicrophone, TheTestSourceIsTheDefault)
{
    const auto device = platform::microphone().defaultDevice();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->uniqueId, QStringLiteral("quillon_mic"));
}

struct StartTimes
{
    double firstAudioMs = 0;
    double firstFrameMs = 0;
};

// Records into the file while `during` runs on the main loop; gives the times from the call of
// start() to the first microphone buffer and the first frame.
template<typename During> StartTimes recordWhile(const QString& video, During during)
{
    ScreenRecorder recorder;
    std::atomic<int> buffers{0};
    recorder.setOnAudio([&buffers](const platform::AudioBuffer&) { ++buffers; });
    const double keyDown = currentClock().hostTime();
    auto started = testing::runOnMainLoop(finished(recorder.start(video)), 10);
    EXPECT_TRUE(started->get());
    during();
    auto stopped = testing::runOnMainLoop(finished(recorder.stop()), 15);
    EXPECT_TRUE(stopped->get());
    EXPECT_GT(buffers.load(), 0);
    EXPECT_EQ(recorder.droppedAudioBuffers(), 0);
    if (!recorder.firstAudioAt() || !recorder.firstFrameAt())
        return {};
    return {(*recorder.firstAudioAt() - keyDown) * 1000,
            (*recorder.firstFrameAt() - keyDown) * 1000};
}

// Speech played into the null sink is heard by the recorder and ends up in rec.mp4 beside the
// X11 display's frames.
TEST(RealRecording, SpeechPlayedIntoTheSinkIsRecorded)
{
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    QTemporaryDir dir;
    const QString speech = dir.filePath(QStringLiteral("speech.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("espeak-ng"),
                                {QStringLiteral("-w"), speech,
                                 QStringLiteral("the quick brown fox jumps over the lazy dog")}),
              0);
    const QString video = dir.filePath(QStringLiteral("rec.mp4"));
    const StartTimes times = recordWhile(video, [&speech] {
        // Silence first, then the speech, then silence again.
        runEventLoopFor(1000);
        QProcess player;
        player.start(QStringLiteral("paplay"),
                     {QStringLiteral("-d"), QStringLiteral("quillon_test"), speech});
        ASSERT_TRUE(player.waitForStarted(5000));
        while (player.state() != QProcess::NotRunning)
            runEventLoopFor(100);
        EXPECT_EQ(player.exitCode(), 0);
        runEventLoopFor(500);
    });
    std::printf("start to first microphone buffer: %.1f ms; to first frame: %.1f ms\n",
                times.firstAudioMs, times.firstFrameMs);

    const auto probe = testing::probeMp4(video);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->width, 1920);
    EXPECT_EQ(probe->height, 1080);
    EXPECT_GE(probe->videoTimes.size(), 10u);
    for (std::size_t i = 1; i < probe->videoTimes.size(); ++i)
        ASSERT_GT(probe->videoTimes[i], probe->videoTimes[i - 1]);
    EXPECT_EQ(probe->audioRate, 48000);

    const std::vector<float> audio = loadAudioSamples(video).value();
    const std::vector<TimeRange> spans = speechSpans(speechMask(audio));
    ASSERT_FALSE(spans.empty());
    // The speech began after the second of silence (less the mask's widening).
    EXPECT_GT(spans.front().start, 0.4);
    double spoken = 0;
    for (const TimeRange& span : spans)
        spoken += span.end - span.start;
    EXPECT_GT(spoken, 2.0);
}

// The test desktop's sound server: the peer of its socket (PULSE_SERVER is "unix:<path>").
pid_t soundServer()
{
    const QByteArray path = qgetenv("PULSE_SERVER").mid(int(std::strlen("unix:")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address.sun_path))
        return 0;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) !=
            0 ||
        ::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return 0;
    return peer.pid;
}

// The sound server stopped (SIGSTOP) for the scope, as a stalled PulseAudio stops answering. A
// watchdog lets it go on after a bound, so a recorder that blocks cannot hang the test for ever.
class StalledSoundServer
{
public:
    static constexpr double kLongestStallSeconds = 8;

    explicit StalledSoundServer(pid_t server)
        : m_server(server)
    {
        ::kill(m_server, SIGSTOP);
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_mutex);
            m_resume.wait_for(lock, std::chrono::duration<double>(kLongestStallSeconds),
                              [this] { return m_ended; });
            ::kill(m_server, SIGCONT);
        });
    }
    ~StalledSoundServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_resume.notify_all();
        m_watchdog.join();
    }

private:
    const pid_t m_server;
    std::mutex m_mutex;
    std::condition_variable m_resume;
    bool m_ended = false; // guarded by m_mutex
    std::thread m_watchdog;
};

// Runs the recorder's step while holding the recorder, as the controller does, so a step its
// deadline gave up on can still end later.
// Whether the step succeeded.
Task<bool> holding([[maybe_unused]] std::shared_ptr<ScreenRecorder> recorder,
                   Task<RecordingStatus> step)
{
    const RecordingStatus status = co_await step;
    co_return status.ok();
}

// How a recorder step fared under its deadline with the server stopped.
struct StalledStep
{
    bool finished = false; // it ended by itself before the deadline
    bool failed = false;   // it ended by itself with an error before the deadline
    bool givenUp = false;  // the deadline ended the wait for it
    double seconds = 0;    // until one of the two
    int mainLoopTicks = 0; // of a 50 ms timer on the main loop meanwhile
};

constexpr double kStepDeadlineSeconds = 2;

StalledStep runWhileStalled(pid_t server, const std::shared_ptr<ScreenRecorder>& recorder,
                            Task<RecordingStatus> step)
{
    constexpr int kTickMs = 50;
    StalledStep outcome;
    QTimer ticker;
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { ++outcome.mainLoopTicks; });
    {
        StalledSoundServer stall(server);
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        auto ended = testing::runOnMainLoop(
            withDeadline(kStepDeadlineSeconds, holding(recorder, std::move(step))),
            StalledSoundServer::kLongestStallSeconds + 4);
        outcome.seconds = double(clock.elapsed()) / 1000;
        ticker.stop();
        const bool ranOut = ended->done && !ended->error && !ended->value->has_value();
        const bool succeeded = ended->done && !ended->error && !ranOut && **ended->value;
        outcome.finished = succeeded;
        outcome.failed = ended->done && !ranOut && !succeeded;
        outcome.givenUp = ranOut;
    }
    // The server answers again: a step that was given up on ends by itself.
    EXPECT_TRUE(testing::waitUntil([&] { return recorder.use_count() == 1; }));
    return outcome;
}

// Either the step ended by itself or its deadline ended the wait, in time, and a wait the
// deadline ended left the main loop answering all along.
void expectBoundedByTheDeadline(const StalledStep& step)
{
    constexpr double kSlackSeconds = 1;
    // At least half the ticks of the deadline's two seconds.
    constexpr int kAnswering = 20;
    EXPECT_TRUE(step.finished || step.failed || step.givenUp);
    EXPECT_LE(step.seconds, kStepDeadlineSeconds + kSlackSeconds);
    if (step.givenUp) {
        EXPECT_GE(step.mainLoopTicks, kAnswering);
    }
}

// The tray menu, the microphone picker and the audio start check read the device list on the main
// thread: a stopped server, even before the program's first word with it, holds them up for no
// longer than the list's deadline.
TEST(RealMicrophone, AStalledSoundServerHoldsUpNoDeviceListPastItsDeadline)
{
    const pid_t server = soundServer();
    ASSERT_GT(server, 0);
    constexpr double kSlackSeconds = 1;
    StalledSoundServer stall(server);
    // Each read waits for the first list at most its own deadline.
    const auto timed = [](const auto& read) {
        QElapsedTimer clock;
        clock.start();
        const auto value = read();
        EXPECT_LE(double(clock.elapsed()) / 1000,
                  platform::kMicrophoneListDeadlineSeconds + kSlackSeconds);
        return value;
    };
    EXPECT_TRUE(timed([] { return platform::microphone().devices(); }).empty())
        << "no list was read from the stopped server";
    EXPECT_FALSE(timed([] { return platform::microphone().defaultDevice(); }));
}

TEST(RealRecording, AStalledSoundServerNeitherFreezesTheMainLoopNorOutlastsTheDeadlines)
{
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    const pid_t server = soundServer();
    ASSERT_GT(server, 0);
    QTemporaryDir dir;

    // Stopped before the program's first word with the server: Qt's audio connects during the
    // start, as the first dictation after login does.
    auto starting = std::make_shared<ScreenRecorder>();
    const StalledStep start =
        runWhileStalled(server, starting, starting->start(dir.filePath("start.mp4")));
    SCOPED_TRACE("the start");
    expectBoundedByTheDeadline(start);
    EXPECT_TRUE(start.givenUp || start.failed) << "the stopped server answers no start";
    EXPECT_NO_THROW(testing::runOnMainLoop(finished(starting->stop()), 15)->get());

    auto stopping = std::make_shared<ScreenRecorder>();
    ASSERT_NO_THROW(
        testing::runOnMainLoop(finished(stopping->start(dir.filePath("stop.mp4"))), 10)->get());
    runEventLoopFor(300);
    SCOPED_TRACE("the stop");
    expectBoundedByTheDeadline(runWhileStalled(server, stopping, stopping->stop()));
}

} // namespace
} // namespace quillon
