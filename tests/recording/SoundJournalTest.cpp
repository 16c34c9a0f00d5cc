// The sound journal read back as a kill leaves it, and journals no recorder wrote: a damaged one
// never rebuilds a recording, nor aborts the reader.

#include "recording/SoundJournal.h"

#include "recording/RecordingRebuild.h"

#include "AudioSignals.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AudioFormat;
using platform::SampleType;

constexpr QSize kVideoSize{320, 180};
// What the recorder hands in is 32-bit float; the journal itself stores 16-bit integers, so a
// frame takes two bytes in the file.
const AudioFormat kFormat{48000, 1, SampleType::Float32};

// Each test writes a valid journal through the real writer, damages its bytes and reads it again.
// The journal's path is derived from that of the video, which the fixture never creates, so a
// video found there was made by a rebuild.
class SoundJournalTest : public ::testing::Test
{
protected:
    QString video() const { return m_dir.filePath(QStringLiteral("rec.mp4")); }
    QString journal() const { return soundJournalPath(video()); }

    // `buffers` buffers of 5 ms of a tone, from host time 10 on.
    void writeJournal(int buffers)
    {
        // The writer is destroyed when this helper returns, so the tests read and overwrite the
        // file with no writer left on it.
        const std::unique_ptr<SoundJournalWriter> writer =
            SoundJournalWriter::create(video(), kVideoSize, 10);
        ASSERT_TRUE(writer);
        // Each buffer is 240 frames at 48 kHz and starts where the one before it ended: 40 of them
        // make 0.2 s without a gap.
        for (int i = 0; i < buffers; ++i)
            writer->append(testing::bufferOf(testing::tone(0.005, 440, 0.5f, 48000), kFormat,
                                             10 + i * 0.005));
    }

    QByteArray bytes() const
    {
        QFile file(journal());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void overwrite(const QByteArray& content) const
    {
        QFile file(journal());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }

    QTemporaryDir m_dir;
};

TEST_F(SoundJournalTest, AJournalCutInItsLastRecordKeepsItsWholeFrames)
{
    writeJournal(40);
    const QByteArray whole = bytes();
    // Half of the last record's samples went, and one byte of a sample.
    overwrite(whole.left(whole.size() - 241));
    const Result<SoundJournal> read = SoundJournal::read(journal());
    ASSERT_TRUE(read) << read.error().message.toStdString();
    EXPECT_EQ(read->videoSize, kVideoSize);
    EXPECT_DOUBLE_EQ(read->t0, 10);
    std::int64_t frames = 0;
    for (const platform::AudioBuffer& buffer : read->buffers) {
        EXPECT_EQ(buffer.format, (AudioFormat{48000, 1, SampleType::Int16}));
        frames += buffer.frameCount();
    }
    EXPECT_EQ(frames, 39 * 240 + 119);
    EXPECT_DOUBLE_EQ(read->buffers.front().hostTime, 10);
    // The last record starts after 39 × 5 ms, at 10.195, and now lasts only its 119 frames. The
    // end time follows the samples that are left, not the length first written.
    EXPECT_NEAR(read->endTime(), 10 + 0.195 + 119.0 / 48000, 1e-9);
}

TEST_F(SoundJournalTest, AJournalNoRecorderWroteRebuildsNothing)
{
    writeJournal(40);
    const QByteArray whole = bytes();
    QByteArray absurdRate = whole;
    // The header is 28 bytes long, so the first record starts there; the two bytes changed are
    // part of its sample rate.
    absurdRate[28 + 8] = char(0xff);
    absurdRate[28 + 11] = char(0x7f);
    QByteArray hugePicture = whole;
    // This byte lies in the header's picture size and makes it enormous.
    hugePicture[12 + 3] = char(0x40);
    const struct
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", {}},
        {"a header cut short", whole.left(20)},
        {"another file", QByteArray("ftypisom").append(whole.mid(8))},
        {"only its header", whole.left(28)},
        {"a first record of an absurd rate", absurdRate},
        {"a picture no display has", hugePicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        overwrite(c.content);
        // A refusal has three parts: the call returns false, no video is left behind, and the
        // journal stays where it is.
        EXPECT_FALSE(rebuildFromJournal(video()));
        EXPECT_FALSE(QFile::exists(video())) << "a recording was made of it";
        EXPECT_TRUE(QFile::exists(journal())) << "the journal was deleted on a guess";
    }
}

} // namespace
} // namespace quillon
