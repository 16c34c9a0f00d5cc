// The recorder on the real headless desktop: the X11 display and the PulseAudio null sink's
// monitor as the microphone, through QAudioSource.

#include "core/Clock.h"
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

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

Task<bool> finished(Task<void> task)
{
    co_await task;
    co_return true;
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
    EXPECT_NO_THROW(started->get());
    during();
    auto stopped = testing::runOnMainLoop(finished(recorder.stop()), 15);
    EXPECT_NO_THROW(stopped->get());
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

    const std::vector<float> audio = loadAudioSamples(video);
    const std::vector<TimeRange> spans = speechSpans(speechMask(audio));
    ASSERT_FALSE(spans.empty());
    // The speech began after the second of silence (less the mask's widening).
    EXPECT_GT(spans.front().start, 0.4);
    double spoken = 0;
    for (const TimeRange& span : spans)
        spoken += span.end - span.start;
    EXPECT_GT(spoken, 2.0);
}

} // namespace
} // namespace quillon
