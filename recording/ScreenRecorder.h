#pragma once
// Records the display under the pointer and the microphone into the session's video file for the
// length of one dictation, and meanwhile hands every microphone buffer and a level reading to
// its owner. Keeps the newest screen frame for still images, and the time origin t0 (host media
// clock) against which the session's events, screenshots and audio are timed.
//
// One recorder serves one dictation: start() once, stop() once. Microphone buffers and frames are
// handled on the serial sample queue "vantrel.samples"; the callbacks run there and must hand
// work on themselves. Each buffer goes to the sound journal beside the file first (so a kill
// loses only the last moment) and the journal goes once the file is complete. A slow consumer never loses audio: buffers queue (up to a bound, beyond
// which they are dropped and counted) and the consumer catches up.

#include "core/Executor.h"
#include "core/Task.h"
#include "platform/AudioBuffer.h"
#include "platform/Displays.h"
#include "platform/Microphone.h"
#include "recording/RecordingError.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon {

class Mp4Writer;
class SoundJournalWriter;

class ScreenRecorder
{
public:
    using AudioHandler = std::function<void(const platform::AudioBuffer& buffer)>;
    using LevelHandler = std::function<void(double level)>;
    using StopHandler = std::function<void(const RecordingError& error)>;

    static constexpr double kMaxLongEdge = 1920;
    static constexpr int kFramesPerSecond = 15;
    static constexpr double kStopLimitSeconds = 10;
    static constexpr double kLevelInterval = 0.04;
    // About 30 s of 5 ms device buffers waiting for the sample queue.
    static constexpr int kAudioQueueLimit = 6000;
    // A display that cannot be captured this many frames in a row has gone away.
    static constexpr int kFailedFramesBeforeStop = 15;

    ScreenRecorder();
    // Stops capture without completing the file when stop() was not called.
    ~ScreenRecorder();
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    // Starts recording into the file; no point means the pointer's position. Returns once the
    // file has begun and both the microphone and the frames run. RecordingError code 1 without
    // a display, 6 when the file cannot be made, 7 without a microphone. A disk too full for the
    // file is no failure here: the recording runs without one and stop() gives code 8.
    Task<RecordingStatus> start(QString videoPath, std::optional<QPointF> point = {});
    // Stops capture and completes the file; returns at once when the recording never started.
    // Code 5 when the file is not complete within 10 s, or the writer's error.
    Task<RecordingStatus> stop();
    // The same, blocking the caller for at most 10 s: for an end of the process that cannot wait
    // for the event loop (the X server went away during the recording).
    RecordingStatus finishNow();

    // Read at the moment of each event, so they may be set before or after the start.
    void setOnAudio(AudioHandler handler);
    void setOnLevel(LevelHandler handler);
    void setOnUnexpectedStop(StopHandler handler);

    // Plain reads once start() has returned.
    double t0() const { return m_t0; }
    QRectF displayBounds() const { return m_displayBounds; }
    QSize videoSize() const { return m_videoSize; }
    std::optional<QString> displayName() const { return m_displayName; }
    std::optional<platform::DisplayInfo> display() const { return m_display; }

    std::optional<double> firstAudioAt() const;
    std::optional<double> firstFrameAt() const;
    // The newest complete frame at the display's pixel size; null before the first.
    QImage latestFrame() const;
    // Microphone buffers dropped because the sample queue fell too far behind.
    int droppedAudioBuffers() const { return m_droppedAudio.load(); }
    int videoFramesWritten() const;

    // The video's size for a display of this many pixels: capped at maxLongEdge on the longer
    // side, each side truncated and made even; an empty size for unusable input.
    static QSize videoSizeFor(QSizeF pixels, double maxLongEdge = kMaxLongEdge);
    // The buffer's loudness 0 ... 1 (−55 dB and below read 0, −15 dB and above 1); none when the
    // buffer holds no samples.
    static std::optional<double> level(const platform::AudioBuffer& buffer);

private:
    void enqueueAudio(platform::AudioBuffer buffer);
    void handleAudio(platform::AudioBuffer buffer);
    void installAudioWriter(std::shared_ptr<Mp4Writer> writer);
    void captureFrame();
    // Frames are due at t0 + k / 15 whatever each capture takes, so the rate holds.
    void scheduleFrame(std::int64_t index);
    void reportUnexpectedStop(const RecordingError& error);
    // No frame is scheduled once this has returned.
    void cancelFrames();
    // m_microphone is set once its buffers flow; left empty when the device would not start.
    // The sound journal is made before the first buffer.
    Task<void> startMicrophone(QString deviceId, QString videoPath, QSize videoSize);
    // The journal of a start that failed goes, once the buffers already queued are handled.
    Task<void> removeJournal();
    Task<void> stopMicrophone();
    void stopCapture();

    std::unique_ptr<SerialQueue> m_sampleQueue;
    std::unique_ptr<SerialQueue> m_captureQueue;
    // Opens, starts and stops the microphone.
    std::unique_ptr<SerialQueue> m_deviceQueue;

    double m_t0 = 0;
    QRectF m_displayBounds;
    QSize m_videoSize;
    QString m_videoPath;
    std::optional<QString> m_displayName;
    std::optional<platform::DisplayInfo> m_display;

    // m_lock guards the handlers, m_firstAudioAt, m_firstFrameAt, m_latestFrame,
    // m_stopRequested, m_unexpectedStopReported and the cancelling of m_frameTimer against the
    // scheduling of the next frame. Never held while a handler runs.
    mutable std::mutex m_lock;
    AudioHandler m_onAudio;
    LevelHandler m_onLevel;
    StopHandler m_onUnexpectedStop;
    std::optional<double> m_firstAudioAt;
    std::optional<double> m_firstFrameAt;
    QImage m_latestFrame;
    bool m_stopRequested = false;
    bool m_unexpectedStopReported = false;

    // Set by start() once the file is open, before the frames begin; shared with the stop's
    // finishing work, which may outlive a stop that timed out.
    std::shared_ptr<Mp4Writer> m_writer;
    // Why there is no file (a full disk), when start() went on without one.
    std::optional<RecordingError> m_fileFailure;
    // Made on the device queue before the microphone starts; from then on used on the sample
    // queue, where the stop's finishing work removes it once the file is complete. None when it
    // could not be made (the recording goes on without).
    std::shared_ptr<SoundJournalWriter> m_journal;
    // Set and stopped on the device queue, by start() and stop() while they run, so never
    // touched by two threads at once.
    std::unique_ptr<platform::MicrophoneCapture> m_microphone;
    TimerHandle m_frameTimer;
    bool m_started = false;
    bool m_stopped = false;

    std::atomic<int> m_pendingAudio{0};
    std::atomic<int> m_droppedAudio{0};
    // Touched only on the sample queue: the writer once start() has made it, the buffers that
    // came before it, and the level's state.
    std::shared_ptr<Mp4Writer> m_audioWriter;
    bool m_writerKnown = false; // whether there will be a writer has been settled
    std::vector<platform::AudioBuffer> m_audioBeforeWriter;
    double m_levelPeak = 0;
    double m_lastLevelEmit = 0;
    // Touched only on the capture queue.
    int m_failedFrames = 0;
};

} // namespace quillon
