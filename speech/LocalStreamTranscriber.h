#pragma once
// On-device transcription while the user speaks: microphone audio (16 kHz) is cut at pauses by a
// frame-energy voice-activity detector, and each finished segment is transcribed in the
// background, strictly one after another, so at key-up only the last segment is left to decode.
// The spoken language is detected while the user speaks, as soon as three seconds of voiced
// audio are in, on an encoding of those seconds only, so that it ends before key-up and the
// segment left then is decoded in a locked language with one encoding instead of two.
//
// All stream state belongs to the "quillon.localstt" queue; the segment decodes run on the pool,
// chained so that each waits for the one before it, and hold the stream only weakly between
// decodes.

#include "core/Executor.h"
#include "core/SharedResult.h"
#include "core/Task.h"
#include "platform/whisper/ComputePool.h"
#include "recording/HighPass.h"
#include "recording/SpeechMask.h"
#include "speech/FileTranscription.h"
#include "speech/TranscriptOutput.h"
#include "speech/WhisperHost.h"

#include <QByteArray>

#include <atomic>
#include <deque>
#include <memory>

namespace quillon {

class LocalStreamTranscriber : public std::enable_shared_from_this<LocalStreamTranscriber>
{
public:
    // `t0`: the recording's time origin on the media clock; push times are relative to it.
    static std::shared_ptr<LocalStreamTranscriber>
    create(double t0, WhisperHost& host = WhisperHost::shared());
    ~LocalStreamTranscriber();

    // Signed 16-bit little-endian mono as floats (divided by 32768); an odd last byte is ignored.
    static std::vector<float> toFloats(const QByteArray& pcm16);

    // Queued in call order; samples after finish or cancel are dropped.
    void push(std::vector<float> samples, double time);
    // The same for captured 16-bit PCM (the controller's converted buffers).
    void pushPCM(const QByteArray& pcm16, double time) { push(toFloats(pcm16), time); }
    void setT0(double t0);

    // The recorder has delivered its last audio: closes the stream and starts the last segment's
    // decode at once, on every thread of the compute pool, so that it runs while the recording's
    // files are written. Optional before finish.
    void endOfAudio();
    // Once per stream: closes it, waits for every segment decode and gives the transcript; none
    // when no audio came or a segment failed. `progress` is called at most once, with the host's
    // text, when the model is not loaded yet. Resumes on the caller's executor.
    Task<std::optional<TranscriptOutput>> finish(TranscriptionProgress progress);
    // Closes the stream and asks the newest segment decode to stop; nothing waits.
    void cancel();

private:
    struct Link
    {
        SharedResult<void> done;
        std::atomic<bool> cancel{false};
    };
    struct Segment
    {
        std::vector<float> samples;
        double start = 0;
        float noiseAmplitude = 0;
    };
    // A segment's audio as its decode reads it.
    struct Voicing
    {
        SpeechMask mask;
        std::vector<float> gained;
        std::vector<float> voiced;
    };
    // The detection while the user speaks, at most one per segment: due until it has run on
    // enough voiced audio.
    enum class EarlyDetection { due, running, ran };

    LocalStreamTranscriber(double t0, WhisperHost& host);

    void receive(const std::vector<float>& samples, double time);
    void processFrames();
    void analyseFrame(long long frame);
    void trim(long long index);
    void cut(long long index);
    void close();
    void considerEarlyDetection();
    // Appends a link to the chain: `work` runs once every earlier link is done, while the stream
    // still exists.
    template<typename Work> std::shared_ptr<Link> chain(Work work);
    static Voicing voicing(const Segment& segment);
    Task<void> transcribeSegment(Segment segment, const std::atomic<bool>* cancel);
    // `cuts`: the cuts made when it started, to tell whether its segment is still open.
    Task<void> detectWhileSpeaking(Segment pending, long long cuts);
    static void appendVoiced(std::vector<float>& soFar, const std::vector<float>& voiced);
    void lockLanguage(const QString& language);
    float noiseAmplitude() const;
    std::optional<QString> chooseLanguage(const LocalRecognizer& recognizer,
                                          const std::vector<float>& voiced,
                                          std::optional<QString>& detected);
    void recordFailure(const QString& description);

    WhisperHost& m_host;
    SerialQueue m_queue{"quillon.localstt"};

    // ---- owned by m_queue ----
    double m_t0;
    std::optional<double> m_startT;
    std::vector<float> m_buffer;
    long long m_base = 0;
    long long m_nextFrame = 0;
    double m_noiseDB;
    std::deque<bool> m_loud;
    long long m_lastSpeechFrame;
    long long m_lastSoundFrame;
    bool m_speechSinceCut = false;
    std::vector<double> m_frameDB;
    HighPass m_highPass;
    std::shared_ptr<Link> m_chain;
    std::shared_ptr<Link> m_newestSegment; // the link a cancel stops
    long long m_cuts = 0;
    EarlyDetection m_earlyDetection = EarlyDetection::due;
    long long m_nextEarlyDetectionAt = 0; // absolute sample index
    std::vector<SpeechSegment> m_segments;
    std::vector<std::vector<double>> m_speech;
    std::optional<QString> m_language;
    std::optional<QString> m_failure;
    bool m_closed = false;
    bool m_cancelled = false;
    // Every core for the decodes the user waits for, from the close until the transcript.
    std::optional<whisper::ComputePool::FullWidth> m_keyUp;

    // ---- touched only by the links of the chain, which it keeps apart ----
    std::vector<float> m_voicedSoFar;
    std::optional<QString> m_lockedLanguage;
    // Their sizes as the queue may read them, to know when a detection while speaking is due.
    std::atomic<std::size_t> m_voicedSoFarSize{0};
    std::atomic<bool> m_languageLocked{false};
};

} // namespace quillon
