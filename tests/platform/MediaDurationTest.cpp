#include "platform/linux/FfmpegMediaDuration.h"
#include "platform/sim/SimMediaDuration.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace quillon::platform;

namespace {

// A mono 16-bit PCM WAV file of the given length at 8 kHz.
QByteArray wavFile(double seconds)
{
    const quint32 rate = 8000;
    const quint32 dataBytes = quint32(seconds * rate) * 2;
    QByteArray bytes;
    const auto u32 = [&bytes](quint32 v) {
        v = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    };
    const auto u16 = [&bytes](quint16 v) {
        v = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    };
    bytes.append("RIFF");
    u32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    bytes.append("data");
    u32(dataBytes);
    bytes.append(QByteArray(int(dataBytes), '\0'));
    return bytes;
}

} // namespace

TEST(FfmpegMediaDuration, ReadsTheLengthFromTheContainer)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("clip.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wavFile(1.5));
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
    EXPECT_FALSE(media.seconds("/d.mp4"));
}
