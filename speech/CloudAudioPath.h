#pragma once
// The way a cloud session's audio takes to the provider: 16 kHz 16-bit mono audio is cut into
// 20 ms frames, silence is skipped where the session skips it (a voice gate with an adaptive
// noise floor, a 4-of-6 loudness vote, a hang-over and a 400 ms pre-roll), and what passes waits
// in `pending` until the provider can take it, leaving in chunks of at most 100 ms. Because
// skipped silence never reaches the provider, its times count only the audio sent; the anchors
// map them back to recording time.
//
// Owned and used by one cloud session on its queue; not thread-safe.

#include "recording/HighPass.h"
#include "speech/CloudAssembly.h"

#include <QByteArray>

#include <deque>
#include <optional>
#include <vector>

namespace quillon {

struct AudioChunk
{
    QByteArray bytes;
    bool commit = false; // the last audio of the session: the provider gives its final answer
};

class CloudAudioPath
{
public:
    static constexpr int kBytesPerSecond = 32000;
    static constexpr int kFrameBytes = 640;  // 20 ms
    static constexpr int kChunkBytes = 3200; // 100 ms: the largest audio message
    static constexpr int kChunksPerFlush = 5;
    static constexpr double kFlushRerunSeconds = 0.05;
    // 10 ms of silence that carries the commit when nothing is left to send.
    static constexpr int kCommitSilenceBytes = 320;

    CloudAudioPath();

    // Skipping is on until the socket is created; a replay uses the gentler gate.
    void setSkipSilence(bool skip) { m_skipSilence = skip; }
    bool skipsSilence() const { return m_skipSilence; }
    void setReplay(bool replay) { m_replay = replay; }

    // One pushed buffer with its recording time (seconds since t0).
    void ingest(const QByteArray& bytes, double time);

    struct Flush
    {
        std::vector<AudioChunk> chunks;
        bool again = false; // more to send: flush again shortly
    };
    // The chunks one flush sends, at most five; a final flush sends partial chunks too and puts
    // the commit on the last (or on 320 zero bytes when nothing is left), once per session.
    Flush flush(bool final);

    std::optional<double> firstAudioT() const { return m_timeline.firstAudioT; }
    const StreamTimeline& timeline() const { return m_timeline; }
    double sentSeconds() const { return m_sentSeconds; }
    bool sentCommit() const { return m_sentCommit; }
    qsizetype pendingBytes() const { return m_pending.size() - m_pendingRead; }
    // Some frame so far completed a loud vote.
    bool heardSpeech() const { return m_heardSpeech; }

private:
    void judgeFrame(const QByteArray& frame, double time);
    double frameLevel(const QByteArray& frame);
    void beginSending(double time);
    void appendFrame(const QByteArray& frame, double time);

    bool m_skipSilence = true;
    bool m_replay = false;
    QByteArray m_frameCarry;
    double m_carryT = 0;
    double m_noiseDB = -60;
    double m_lastSpeechT = -10;
    std::deque<bool> m_loudFrames;
    std::deque<std::pair<double, QByteArray>> m_preRoll;
    bool m_sending = false;
    double m_sentSeconds = 0;
    StreamTimeline m_timeline;
    HighPass m_highPass{HighPass::kSpeechCutoff, HighPass::kSpeechRate};
    QByteArray m_pending;
    qsizetype m_pendingRead = 0; // bytes at the head of m_pending already sent
    bool m_sentCommit = false;
    bool m_heardSpeech = false;
};

} // namespace quillon
