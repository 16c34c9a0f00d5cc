// The recorded media read back on the headless desktop: a recording of the real X11 display,
// whose picture changes at a known moment, decoded by FFmpeg at moments before and after it;
// and FFmpeg's input giving up on a file that never ends.

#include "core/Clock.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/linux/FfmpegInput.h"
#include "platform/linux/FfmpegRecordedMedia.h"
#include "recording/Mp4Writer.h"
#include "recording/ScreenRecorder.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScreenPixels.h"

#include <QFile>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// Whether the recorder's step succeeded.
Task<bool> finished(Task<RecordingStatus> task)
{
    const RecordingStatus status = co_await task;
    co_return status.ok();
}

using testing::runEventLoopFor;

void paint(QWidget& window, const QColor& color)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, color);
    window.setPalette(palette);
    window.update();
}

// The colour a quarter across the picture, halfway down: the window covers it, the pointer
// (in the middle) does not.
QColor middleOf(const QImage& image)
{
    return image.pixelColor(image.width() / 4, image.height() / 2);
}

// A frame's colours stray this far from the screen's in the video's encoding.
bool near(const QColor& a, const QColor& b)
{
    return testing::nearColour(a, b, 40);
}

// Whether the screen comes to show the colour where the frames are looked at: a paint reaches
// it some turns later, more on a loaded machine.
bool screenComesToShow(const QColor& colour)
{
    return testing::waitUntil([&] {
        const QImage screen = testing::shownScreen();
        return !screen.isNull() && near(middleOf(screen), colour);
    });
}

TEST(RecordedMediaDesktop, FramesOfARecordingShowTheScreenOfTheirMoment)
{
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("rec.mp4"));
    const QColor red(220, 30, 30);
    const QColor blue(30, 40, 220);
    QWidget window;
    window.setAutoFillBackground(true);
    paint(window, red);
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    ASSERT_TRUE(screenComesToShow(red)) << "the window never showed";

    ScreenRecorder recorder;
    ASSERT_TRUE(testing::runOnMainLoop(finished(recorder.start(video)), 10)->get());
    runEventLoopFor(1500);
    paint(window, blue);
    ASSERT_TRUE(screenComesToShow(blue)) << "the repaint never showed";
    const double changedAt = currentClock().hostTime() - recorder.t0();
    runEventLoopFor(1500);
    ASSERT_TRUE(testing::runOnMainLoop(finished(recorder.stop()), 15)->get());
    const double length = currentClock().hostTime() - recorder.t0();

    const platform::FfmpegRecordedMedia media;
    EXPECT_TRUE(media.hasAudioTrack(video));
    const struct
    {
        const char* name;
        double at;
        QColor expected;
    } cases[] = {
        {"before the change", changedAt - 0.5, red},
        {"after the change", changedAt + 0.7, blue},
        {"past the end: the last frame", length + 5, blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> frame = media.frameAt(video, c.at, 0.07);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->size(), QSize(1920, 1080));
        EXPECT_TRUE(near(middleOf(*frame), c.expected))
            << middleOf(*frame).name().toStdString() << " for " << c.expected.name().toStdString();
    }
}

TEST(RecordedMediaDesktop, FilesWithoutTheStreamGiveNothing)
{
    QTemporaryDir dir;
    const QString speech = dir.filePath(QStringLiteral("speech.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("espeak-ng"),
                                {QStringLiteral("-w"), speech, QStringLiteral("hello")}),
              0);
    const QString text = dir.filePath(QStringLiteral("notes.mp4"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a recording at all\n");
    file.close();

    // The recorder's file names its sound before the first sample: a microphone that gave nothing
    // leaves a track without samples.
    const QString soundless = dir.filePath(QStringLiteral("rec.mp4"));
    {
        auto writer = Mp4Writer::open(soundless, {.videoSize = QSize(64, 48)}, 0);
        ASSERT_TRUE(writer);
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::gray);
        (*writer)->appendVideo(frame, 0);
        ASSERT_TRUE((*writer)->finish(1));
    }

    const platform::FfmpegRecordedMedia media;
    EXPECT_TRUE(media.hasAudioTrack(speech));
    EXPECT_FALSE(media.frameAt(speech, 0.2, 0.07)) << "sound without a picture";
    EXPECT_FALSE(media.hasAudioTrack(soundless)) << "a picture without sound";
    EXPECT_TRUE(media.frameAt(soundless, 0.5, 0.07));
    EXPECT_FALSE(media.hasAudioTrack(text));
    EXPECT_FALSE(media.frameAt(text, 0, 0.07));
    EXPECT_FALSE(media.hasAudioTrack(dir.filePath(QStringLiteral("missing.mp4"))));
    EXPECT_FALSE(media.frameAt(dir.filePath(QStringLiteral("missing.mp4")), 0, 0.07));
}

// A pipe that trickles bytes and never ends: opening it gives up at the deadline rather than
// reading on for ever.
TEST(RecordedMediaDesktop, AnEndlessInputGivesUpAtItsDeadline)
{
    QTemporaryDir dir;
    const QString speech = dir.filePath(QStringLiteral("speech.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("espeak-ng"),
                                {QStringLiteral("-w"), speech, QStringLiteral("hello")}),
              0);
    EXPECT_TRUE(platform::FfmpegInput(speech, 10s));
    EXPECT_FALSE(platform::FfmpegInput(speech, 0s)) << "a deadline already passed";

    const QByteArray fifo = dir.filePath(QStringLiteral("endless")).toUtf8();
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // Held open for writing (read-write does not wait for a reader), so reads never see an end.
    const int writer = open(fifo.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    std::atomic<bool> writing{true};
    std::thread trickle([&] {
        while (writing) {
            const char byte = 'x';
            [[maybe_unused]] const auto written = write(writer, &byte, 1);
            std::this_thread::sleep_for(5ms);
        }
    });
    auto opened = std::async(std::launch::async, [&fifo] {
        const platform::FfmpegInput input(QString::fromUtf8(fifo), 300ms);
        return bool(input);
    });
    const bool returned = opened.wait_for(30s) == std::future_status::ready;
    writing = false;
    trickle.join();
    close(writer);
    ASSERT_TRUE(returned);
    EXPECT_FALSE(opened.get());
}

} // namespace
} // namespace quillon
