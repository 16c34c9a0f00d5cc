/*
 * Turns pushed audio buffers into whole frames, decides for each frame whether it goes to the
 * provider, and queues what passes. Each pushed buffer runs through ingest and judgeFrame; a
 * passing frame lands in m_pending, a held one in m_preRoll. m_sentSeconds counts the audio queued
 * and, with the anchors, ties stream time to recording time. flush takes chunks from m_pending
 * independently of the gate, and the caller repeats it while `again` is set.
 */
#include "speech/CloudAudioPath.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr double kFrameSeconds = 0.02;
constexpr int kFrameSamples = CloudAudioPath::kFrameBytes / 2;
constexpr double kShortestFilledGap = 0.05;
constexpr double kLongestFilledGap = 5;
constexpr double kIgnoredLevelDB = -100;
constexpr double kFloorFollowDown = 0.1;
constexpr double kFloorRisePerFrameDB = 0.02;
constexpr double kLowestThresholdDB = -60;
constexpr double kLiveMarginDB = 15;
constexpr double kReplayMarginDB = 10;
constexpr std::size_t kVoteFrames = 6;
constexpr int kLoudVotesForSpeech = 4;
constexpr double kLiveHangOver = 0.8;
constexpr double kReplayHangOver = 1.2;
constexpr std::size_t kPreRollFrames = 20;

} // namespace

CloudAudioPath::CloudAudioPath() = default;

void CloudAudioPath::ingest(const QByteArray& bytes, double time)
{
    time = std::max(0.0, time);
    if (!m_timeline.firstAudioT)
        m_timeline.firstAudioT = time;
    if (!m_frameCarry.isEmpty()) {
        // A partial frame waits in m_frameCarry, so a later buffer has to join it at the right
        // time. A gap of 0.1 s is filled with 1600 zero samples, 3200 bytes, which keeps the frame
        // times in step with the recording.
        const double carriedEnd = m_carryT + double(m_frameCarry.size()) / kBytesPerSecond;
        const double gap = time - carriedEnd;
        if (gap > kShortestFilledGap && gap < kLongestFilledGap)
            m_frameCarry.append(QByteArray(qsizetype(gap * 16000) * 2, '\0'));
    } else {
        m_carryT = time;
    }
    m_frameCarry.append(bytes);
    qsizetype at = 0;
    for (; m_frameCarry.size() - at >= kFrameBytes; at += kFrameBytes) {
        const double frameTime = m_carryT;
        m_carryT += kFrameSeconds;
        judgeFrame(m_frameCarry.mid(at, kFrameBytes), frameTime);
    }
    m_frameCarry.remove(0, at);
}

double CloudAudioPath::frameLevel(const QByteArray& frame)
{
    const auto* samples = reinterpret_cast<const uchar*>(frame.constData());
    double sum = 0;
    for (int i = 0; i < kFrameSamples; ++i) {
        const float sample = float(qFromLittleEndian<qint16>(samples + 2 * i)) / 32768.0f;
        const float filtered = m_highPass.step(sample);
        sum += double(filtered) * double(filtered);
    }
    // The tiny addend keeps the logarithm finite: a frame of zeros gives -120 dB, which falls
    // under kIgnoredLevelDB and so leaves the noise floor alone.
    return 10 * std::log10(sum / kFrameSamples + 1e-12);
}

void CloudAudioPath::judgeFrame(const QByteArray& frame, double time)
{
    // Judged in pass-through too: whether the recording held speech is asked of every session.
    const double level = frameLevel(frame);
    if (level > kIgnoredLevelDB) {
        // The floor drops fast and climbs slowly, so speech hardly lifts it. From -60, a -70 dB
        // frame moves it to -61, while louder frames add 0.02 each, 1 dB per second.
        if (level < m_noiseDB)
            m_noiseDB = kFloorFollowDown * level + (1 - kFloorFollowDown) * m_noiseDB;
        else
            m_noiseDB += kFloorRisePerFrameDB;
    }
    const double threshold =
        std::max(kLowestThresholdDB, m_noiseDB + (m_replay ? kReplayMarginDB : kLiveMarginDB));
    m_loudFrames.push_back(level > threshold);
    if (m_loudFrames.size() > kVoteFrames)
        m_loudFrames.pop_front();
    if (std::count(m_loudFrames.begin(), m_loudFrames.end(), true) >= kLoudVotesForSpeech) {
        m_lastSpeechT = time;
        m_heardSpeech = true;
    }
    if (!m_skipSilence) {
        if (!m_sending)
            beginSending(time);
        appendFrame(frame, time);
        return;
    }
    // m_lastSpeechT starts at -10 and times are at least 0, so the gate is closed until a first
    // vote succeeds.
    if (time - m_lastSpeechT < (m_replay ? kReplayHangOver : kLiveHangOver)) {
        if (!m_sending)
            beginSending(time);
        appendFrame(frame, time);
        return;
    }
    m_sending = false;
    m_preRoll.emplace_back(time, frame);
    if (m_preRoll.size() > kPreRollFrames)
        m_preRoll.pop_front();
}

void CloudAudioPath::beginSending(double time)
{
    // The anchor must be taken before the held frames are queued, since appendFrame advances
    // m_sentSeconds. With 3.0 s sent and speech found at 10.0 after 20 held frames, it pairs 3.0
    // with 9.6.
    m_sending = true;
    m_timeline.anchors.push_back(
        {.stream = m_sentSeconds, .recording = m_preRoll.empty() ? time : m_preRoll.front().first});
    for (const auto& [frameTime, frame] : m_preRoll)
        appendFrame(frame, frameTime);
    m_preRoll.clear();
}

// Everything the gate passes waits for the connection, however long that takes: the recording's
// own cap (an hour at most, 115 MB) bounds it, and a dropped stretch would be words missing from
// a transcript told as whole.
void CloudAudioPath::appendFrame(const QByteArray& frame, double time)
{
    if (m_timeline.anchors.empty())
        m_timeline.anchors.push_back({.stream = m_sentSeconds, .recording = time});
    m_pending.append(frame);
    m_sentSeconds += kFrameSeconds;
}

CloudAudioPath::Flush CloudAudioPath::flush(bool final)
{
    Flush result;
    while (int(result.chunks.size()) < kChunksPerFlush &&
           (pendingBytes() >= kChunkBytes || (final && pendingBytes() > 0))) {
        const qsizetype size = std::min<qsizetype>(kChunkBytes, pendingBytes());
        AudioChunk chunk{.bytes = m_pending.mid(m_pendingRead, size)};
        m_pendingRead += size;
        // Tested after m_pendingRead has moved, so only the chunk that empties the buffer commits.
        // A final flush of 7000 bytes gives 3200, 3200 and 600, with the commit on the 600.
        chunk.commit = final && pendingBytes() == 0;
        m_sentCommit = m_sentCommit || chunk.commit;
        result.chunks.push_back(std::move(chunk));
    }
    // Sent bytes are dropped from the buffer's head now and then, not per chunk.
    if (m_pendingRead > 0 &&
        (m_pendingRead == m_pending.size() || m_pendingRead > kChunkBytes * 64)) {
        m_pending.remove(0, m_pendingRead);
        m_pendingRead = 0;
    }
    // Covers audio that earlier flushes already sent in full. m_sentCommit keeps a repeated final
    // flush from committing again.
    if (final && pendingBytes() == 0 && !m_sentCommit) {
        result.chunks.push_back({.bytes = QByteArray(kCommitSilenceBytes, '\0'), .commit = true});
        m_sentCommit = true;
    }
    result.again = pendingBytes() >= kChunkBytes || (final && pendingBytes() > 0);
    return result;
}

} // namespace quillon
