/*
 * Checks two sources of a media file's length: the real reader, given files made in a temporary
 * folder, and the simulated one, which answers from lengths set per path. Both return an optional,
 * empty when there is no usable length.
 */
#include "platform/linux/FfmpegMediaDuration.h"
#include "platform/sim/SimMediaDuration.h"
#include "tests/platform/WavBytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon::platform;
using quillon::testing::wavFile;

TEST(FfmpegMediaDuration, ReadsTheLengthFromTheContainer)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("clip.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wavFile(1.5));
    // Closing flushes what QFile still buffers; the reader gets only the path and would otherwise
    // find a short file.
    file.close();
    const auto seconds = FfmpegMediaDuration().seconds(file.fileName());
    ASSERT_TRUE(seconds);
    EXPECT_NEAR(*seconds, 1.5, 0.01);
}

TEST(FfmpegMediaDuration, NoLengthForWhatIsNoMedia)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("rec.mp4"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video at all");
    file.close();
    EXPECT_FALSE(FfmpegMediaDuration().seconds(file.fileName()));
    EXPECT_FALSE(FfmpegMediaDuration().seconds(dir.filePath("missing.mp4")));
}

TEST(SimMediaDuration, GivesOnlyFiniteLengthsAboveZero)
{
    sim::SimMediaDuration media;
    media.setSeconds("/a.mp4", 12.5);
    media.setSeconds("/b.mp4", 0);
    media.setSeconds("/c.mp4", std::numeric_limits<double>::infinity());
    EXPECT_EQ(media.seconds("/a.mp4"), 12.5);
    EXPECT_FALSE(media.seconds("/b.mp4"));
    EXPECT_FALSE(media.seconds("/c.mp4"));
    // A path that was never set has no default length either.
    EXPECT_FALSE(media.seconds("/d.mp4"));
}
