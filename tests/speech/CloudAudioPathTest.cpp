#include "speech/CloudAudioPath.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace quillon {
namespace {

constexpr int kRate = 16000;

// `seconds` of a 1 kHz tone at `amplitude` (full scale 1), as 16-bit little-endian PCM.
QByteArray tone(double seconds, double amplitude)
{
    const int samples = int(std::lround(seconds * kRate));
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const auto value = qint16(amplitude * 32767 * std::sin(2 * M_PI * 1000 * i / kRate));
        qToLittleEndian<qint16>(value, reinterpret_cast<uchar*>(pcm.data()) + 2 * i);
    }
    return pcm;
}

QByteArray silence(double seconds)
{
    return QByteArray(int(std::lround(seconds * kRate)) * 2, '\0');
}

// Pushes the pieces one after another, each at the end time of the one before.
void speak(CloudAudioPath& path, const std::vector<QByteArray>& pieces)
{
    double at = 0;
    for (const QByteArray& piece : pieces) {
        path.ingest(piece, at);
        at += double(piece.size()) / CloudAudioPath::kBytesPerSecond;
    }
}

TEST(CloudAudioGate, SilenceThenSpeechSendsThePreRollFirst)
{
    CloudAudioPath path;
    speak(path, {silence(2), tone(1, 0.3)});
    ASSERT_EQ(path.timeline().anchors.size(), 1u);
    // Speech starts at the fourth loud frame (2.06 s); the 20 frames before it (17 silent, 3 loud
    // but not yet voted) go out first, so the anchor points at 1.66 s.
    EXPECT_DOUBLE_EQ(path.timeline().anchors[0].stream, 0);
    EXPECT_NEAR(path.timeline().anchors[0].recording, 1.66, 1e-9);
    // From there to the end: 20 pre-roll frames and the tone's remaining 47.
    EXPECT_NEAR(path.sentSeconds(), 0.4 + 0.94, 1e-9);
    EXPECT_TRUE(path.heardSpeech());
}

TEST(CloudAudioGate, APauseIsDroppedButForItsHangOverAndPreRoll)
{
    CloudAudioPath path;
    speak(path, {tone(1, 0.3), silence(3), tone(1, 0.3)});
    ASSERT_EQ(path.timeline().anchors.size(), 2u);
    // The first run: the whole first second and 0.8 s after the last frame that completed a
    // loud vote (1.02 s), give or take the frame on the boundary.
    const StreamTimeline::Anchor second = path.timeline().anchors[1];
    EXPECT_NEAR(second.stream, 1.82, 0.021);
    // The second onset (the fourth loud frame at 4.06 s) sends the last 400 ms before it.
    EXPECT_NEAR(second.recording, 3.66, 1e-9);
    // A reply time half a second into the second run maps past the dropped pause.
    EXPECT_NEAR(path.timeline().toRecording(second.stream + 0.5), 4.16, 1e-9);
}

struct GateCase
{
    const char* name;
    bool replay;
    std::vector<QByteArray> pieces;
    double sentSeconds;
};

TEST(CloudAudioGate, VotesThresholdsAndHangOvers)
{
    // Quiet enough that the high-pass filter's ringing after a frame stays below the threshold.
    const QByteArray oneLoudFrame = tone(0.02, 0.02);
    const QByteArray fourLoudOfSix =
        oneLoudFrame + oneLoudFrame + silence(0.02) + oneLoudFrame + oneLoudFrame;
    const std::vector<GateCase> cases{
        {"digital silence", false, {silence(3)}, 0},
        {"a single loud frame", false, {silence(1), oneLoudFrame, silence(1)}, 0},
        // Voted at the fifth frame: 20 pre-roll frames, then the hang-over of 0.8 s (40 frames).
        {"four loud frames of six", false, {silence(1), fourLoudOfSix, silence(2)}, 0.4 + 0.8},
        // -48 dB: above the replay threshold (floor + 10 dB), below the live one (floor + 15 dB).
        {"quiet speech live", false, {silence(1), tone(0.5, 0.0056), silence(2)}, 0},
        {"quiet speech in a replay", true, {silence(1), tone(0.5, 0.0056), silence(2)}, 2.07},
        {"live hang-over", false, {silence(1), tone(1, 0.3), silence(3)}, 0.4 + 0.94 + 0.82},
        {"replay hang-over", true, {silence(1), tone(1, 0.3), silence(3)}, 0.4 + 0.94 + 1.22},
    };
    for (const GateCase& row : cases) {
        SCOPED_TRACE(row.name);
        CloudAudioPath path;
        path.setReplay(row.replay);
        speak(path, row.pieces);
        EXPECT_NEAR(path.sentSeconds(), row.sentSeconds, 0.021);
    }
}

TEST(CloudAudioGate, GapsAreFilledOnlyBetweenFiftyMillisecondsAndFiveSeconds)
{
    // 3300 bytes leave 100 bytes carried, ending at 0.103125 s; pass-through counts every frame.
    const QByteArray first = tone(0.103125, 0.3);
    struct Case
    {
        double nextAt;
        double sentSeconds;
    };
    for (const Case row :
         {Case{1.103125, 0.1 + 1.0 + 0.1}, Case{6.103125, 0.2}, Case{0.113125, 0.2}}) {
        SCOPED_TRACE(row.nextAt);
        CloudAudioPath path;
        path.setSkipSilence(false);
        path.ingest(first, 0);
        path.ingest(tone(0.1, 0.3), row.nextAt);
        EXPECT_NEAR(path.sentSeconds(), row.sentSeconds, 1e-9);
    }
    CloudAudioPath early;
    early.ingest(tone(0.1, 0.3), -0.5);
    EXPECT_EQ(early.firstAudioT(), 0.0);
}

TEST(CloudAudioFlush, ChunksAndTheCommit)
{
    CloudAudioPath path;
    path.setSkipSilence(false);
    path.ingest(tone(0.16, 0.3), 0); // 5120 bytes
    CloudAudioPath::Flush flush = path.flush(true);
    ASSERT_EQ(flush.chunks.size(), 2u);
    EXPECT_EQ(flush.chunks[0].bytes.size(), 3200);
    EXPECT_FALSE(flush.chunks[0].commit);
    EXPECT_EQ(flush.chunks[1].bytes.size(), 1920);
    EXPECT_TRUE(flush.chunks[1].commit);
    EXPECT_TRUE(path.flush(true).chunks.empty()) << "the commit goes out once";

    CloudAudioPath empty;
    flush = empty.flush(true);
    ASSERT_EQ(flush.chunks.size(), 1u);
    EXPECT_EQ(flush.chunks[0].bytes, QByteArray(320, '\0'));
    EXPECT_TRUE(flush.chunks[0].commit);
    EXPECT_TRUE(empty.flush(true).chunks.empty());

    CloudAudioPath partial;
    partial.setSkipSilence(false);
    partial.ingest(tone(0.06, 0.3), 0); // 1920 bytes: less than a chunk
    EXPECT_TRUE(partial.flush(false).chunks.empty());
    EXPECT_FALSE(partial.flush(false).again);
}

TEST(CloudAudioFlush, ABacklogDrainsFiveChunksAtATime)
{
    CloudAudioPath path;
    path.setSkipSilence(false);
    path.ingest(tone(120, 0.3), 0);
    int chunks = 0;
    int flushes = 0;
    bool committed = false;
    for (bool again = true; again; ++flushes) {
        const CloudAudioPath::Flush flush = path.flush(flushes >= 200);
        EXPECT_LE(flush.chunks.size(), 5u);
        for (const AudioChunk& chunk : flush.chunks) {
            ++chunks;
            EXPECT_FALSE(committed) << "nothing after the commit";
            committed = chunk.commit;
        }
        again = flush.again;
    }
    EXPECT_EQ(chunks, 1200);
    EXPECT_EQ(flushes, 240);
    EXPECT_TRUE(committed);
}

// Audio waits for the connection however long it takes to come: eleven minutes gathered before
// it all go out, on one anchor, with the stream time matching the recording's.
TEST(CloudAudioFlush, ElevenMinutesGatheredBeforeTheConnectionAllGoOut)
{
    CloudAudioPath path;
    path.setSkipSilence(false);
    const QByteArray minute = tone(60, 0.3);
    for (int i = 0; i < 11; ++i)
        path.ingest(minute, 60.0 * i);
    EXPECT_NEAR(path.sentSeconds(), 660, 1e-6);
    EXPECT_EQ(path.pendingBytes(), qsizetype(660) * CloudAudioPath::kBytesPerSecond);
    ASSERT_EQ(path.timeline().anchors.size(), 1u);
    EXPECT_NEAR(path.timeline().toRecording(630), 630, 1e-6);
    int chunks = 0;
    for (bool again = true; again;) {
        const CloudAudioPath::Flush flush = path.flush(false);
        chunks += int(flush.chunks.size());
        again = flush.again;
    }
    EXPECT_EQ(chunks, 6600);
}

} // namespace
} // namespace quillon
