#include "recording/ScreenRecorder.h"

#include "core/Clock.h"
#include "core/Deadline.h"
#include "core/SharedResult.h"
#include "platform/Defaults.h"
#include "platform/RecordedMedia.h"
#include "recording/Mp4Layout.h"
#include "recording/Mp4Writer.h"
#include "recording/RecordingRepair.h"
#include "recording/SoundJournal.h"

#include <QFile>

#include <cmath>
#include <cstdint>

namespace quillon {

using platform::AudioBuffer;
using platform::SampleType;

namespace {

const QString kMicrophoneSetting = QStringLiteral("microphoneID");

// The end of a recording's file, on the sample queue once the last buffer is in: a complete file
// needs its journal no more. A file cut where the disk filled stays, up to its last whole
// fragment, while that holds sound, and the journal with it, from which the next launch rebuilds
// the recording whole; a cut file without sound goes, so that nothing takes it for a recording.
struct FileEnd
{
    std::shared_ptr<Mp4Writer> writer;
    std::shared_ptr<SoundJournalWriter> journal;
    QString videoPath;
    double end = 0;

    RecordingStatus operator()() const
    {
        RecordingStatus finished = writer->finish(end);
        if (finished) {
            if (journal)
                journal->remove();
        } else if (!mp4layout::dropCutFragment(videoPath) || !recordedVideoSize(videoPath) ||
                   !platform::recordedMedia().hasAudioTrack(videoPath)) {
            QFile::remove(videoPath);
        }
        return finished;
    }
};

// Held by pointer across the deadline: g++ 12 takes a RecordingStatus moved through the deadline's
// outcome for one used uninitialised.
Task<std::shared_ptr<const RecordingStatus>> finishFile(FileEnd fileEnd, Executor* captureQueue,
                                                        Executor* sampleQueue)
{
    // Work already queued on both queues goes into the file first.
    co_await on(*captureQueue);
    co_await on(*sampleQueue);
    co_return std::make_shared<const RecordingStatus>(fileEnd());
}

} // namespace

ScreenRecorder::ScreenRecorder()
    : m_sampleQueue(std::make_unique<SerialQueue>("vantrel.samples"))
    , m_captureQueue(std::make_unique<SerialQueue>("quillon.capture"))
    , m_deviceQueue(std::make_unique<SerialQueue>("quillon.microphone"))
{
}

ScreenRecorder::~ScreenRecorder()
{
    stopCapture();
    // Queued work refers to this recorder: the queues go first, finishing what runs now.
    m_captureQueue.reset();
    m_sampleQueue.reset();
    // Idle by now: the owner keeps the recorder while start() or stop() waits on it.
    m_deviceQueue.reset();
    if (m_writer && !m_stopped)
        m_writer->cancel();
}

void ScreenRecorder::setOnAudio(AudioHandler handler)
{
    std::lock_guard guard(m_lock);
    m_onAudio = std::move(handler);
}

void ScreenRecorder::setOnLevel(LevelHandler handler)
{
    std::lock_guard guard(m_lock);
    m_onLevel = std::move(handler);
}

void ScreenRecorder::setOnUnexpectedStop(StopHandler handler)
{
    std::lock_guard guard(m_lock);
    m_onUnexpectedStop = std::move(handler);
}

std::optional<double> ScreenRecorder::firstAudioAt() const
{
    std::lock_guard guard(m_lock);
    return m_firstAudioAt;
}

std::optional<double> ScreenRecorder::firstFrameAt() const
{
    std::lock_guard guard(m_lock);
    return m_firstFrameAt;
}

QImage ScreenRecorder::latestFrame() const
{
    std::lock_guard guard(m_lock);
    return m_latestFrame;
}

int ScreenRecorder::videoFramesWritten() const
{
    return m_writer ? m_writer->videoFramesWritten() : 0;
}

QSize ScreenRecorder::videoSizeFor(QSizeF pixels, double maxLongEdge)
{
    double w = pixels.width();
    double h = pixels.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0 || !(maxLongEdge > 0))
        return {};
    const double larger = std::max(w, h);
    if (maxLongEdge < larger) {
        const double factor = maxLongEdge / larger;
        w = w * factor;
        h = h * factor;
    }
    // Beyond what any encoder takes; real displays never come near.
    constexpr double kLargest = 1 << 16;
    if (w > kLargest || h > kLargest)
        return {};
    const auto evenW = std::int64_t(w) & ~std::int64_t(1);
    const auto evenH = std::int64_t(h) & ~std::int64_t(1);
    if (evenW == 0 || evenH == 0)
        return {};
    return QSize(int(evenW), int(evenH));
}

std::optional<double> ScreenRecorder::level(const AudioBuffer& buffer)
{
    const std::int64_t samples = buffer.frameCount() * buffer.format.channels;
    if (samples <= 0)
        return std::nullopt;
    double sum = 0;
    if (buffer.format.sampleType == SampleType::Float32) {
        const auto* x = reinterpret_cast<const float*>(buffer.data.constData());
        for (std::int64_t i = 0; i < samples; ++i)
            sum += double(x[i]) * x[i];
    } else {
        const auto* x = reinterpret_cast<const std::int16_t*>(buffer.data.constData());
        for (std::int64_t i = 0; i < samples; ++i) {
            const double v = x[i] / 32768.0;
            sum += v * v;
        }
    }
    const double mean = sum / double(samples);
    return std::clamp((10 * std::log10(mean + 1e-12) + 55) / 40, 0.0, 1.0);
}

Task<RecordingStatus> ScreenRecorder::start(QString videoPath, std::optional<QPointF> point)
{
    if (m_started)
        co_return RecordingStatus();
    platform::Displays& desktop = platform::displays();
    const std::optional<QPointF> where = point ? point : desktop.pointerLocation();
    const std::optional<platform::DisplayInfo> chosen =
        platform::displayAt(desktop.list(), where.value_or(QPointF(0, 0)));
    const QSize size = chosen ? videoSizeFor(chosen->pixelSize()) : QSize();
    if (!chosen || size.isEmpty())
        co_return RecordingError(RecordingError::NoDisplay, QStringLiteral("error.noDisplay"));

    // The microphone first: opening the encoders takes longer than its first buffer, which
    // reaches the owner at once and the file once the writer is installed.
    co_await startMicrophone(platform::settings()->string(kMicrophoneSetting).value_or(QString()),
                             videoPath, size);
    if (!m_microphone)
        co_return RecordingError(RecordingError::NoMicrophone,
                                 QStringLiteral("error.noMicrophone"));

    Result<std::shared_ptr<Mp4Writer>, RecordingError> opened =
        Mp4Writer::open(videoPath, Mp4WriterSettings{.videoSize = size}, m_t0);
    if (opened) {
        std::shared_ptr<Mp4Writer> writer = std::move(*opened);
        m_writer = writer;
        m_sampleQueue->post([this, writer] { installAudioWriter(writer); });
    } else if (opened.error().code() == RecordingError::DiskFull) {
        // A full disk takes no file, but the speech still reaches the owner as it is captured;
        // the stop reports why nothing was saved.
        m_fileFailure = opened.error();
        m_sampleQueue->post([this] { installAudioWriter(nullptr); });
    } else {
        co_await stopMicrophone();
        co_await removeJournal();
        co_return opened.error();
    }
    m_videoPath = videoPath;
    m_display = chosen;
    m_displayBounds = chosen->bounds;
    m_displayName = chosen->name.isEmpty() ? std::nullopt : std::optional(chosen->name);
    m_videoSize = size;
    m_started = true;
    scheduleFrame(0);
    co_return RecordingStatus();
}

// Opening and closing a device waits on the sound server, which may stall: the waits run on the
// device queue, so the main loop keeps answering and the caller's deadline can end the start or
// stop. A queue of its own, so a busy pool never holds up the start.
Task<void> ScreenRecorder::startMicrophone(QString deviceId, QString videoPath, QSize videoSize)
{
    Executor& caller = Executor::current();
    co_await on(*m_deviceQueue);
    std::unique_ptr<platform::MicrophoneCapture> microphone = platform::microphone().open(deviceId);
    m_t0 = currentClock().hostTime();
    if (microphone)
        m_journal = SoundJournalWriter::create(videoPath, videoSize, m_t0);
    const bool running =
        microphone &&
        microphone->start([this](AudioBuffer buffer) { enqueueAudio(std::move(buffer)); },
                          [this](const QString&) {
                              reportUnexpectedStop(
                                  RecordingError(RecordingError::NoMicrophone,
                                                 QStringLiteral("error.noMicrophone")));
                          });
    if (running)
        m_microphone = std::move(microphone);
    else if (m_journal)
        std::exchange(m_journal, nullptr)->remove();
    co_await on(caller);
}

Task<void> ScreenRecorder::removeJournal()
{
    Executor& caller = Executor::current();
    co_await on(*m_sampleQueue);
    if (m_journal)
        std::exchange(m_journal, nullptr)->remove();
    co_await on(caller);
}

Task<void> ScreenRecorder::stopMicrophone()
{
    if (!m_microphone)
        co_return;
    Executor& caller = Executor::current();
    co_await on(*m_deviceQueue);
    m_microphone->stop();
    co_await on(caller);
}

void ScreenRecorder::installAudioWriter(std::shared_ptr<Mp4Writer> writer)
{
    m_audioWriter = std::move(writer);
    m_writerKnown = true;
    if (m_audioWriter)
        for (const AudioBuffer& buffer : m_audioBeforeWriter)
            m_audioWriter->appendAudio(buffer);
    m_audioBeforeWriter.clear();
}

Task<RecordingStatus> ScreenRecorder::stop()
{
    if (!m_started || m_stopped)
        co_return RecordingStatus();
    m_stopped = true;
    {
        std::lock_guard guard(m_lock);
        m_stopRequested = true;
    }
    cancelFrames();
    co_await stopMicrophone();
    if (m_fileFailure)
        co_return *m_fileFailure;
    const double end = currentClock().hostTime();
    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    Task<std::shared_ptr<const RecordingStatus>> finishing =
        finishFile(FileEnd{m_writer, m_journal, m_videoPath, end}, m_captureQueue.get(),
                   m_sampleQueue.get());
    const std::optional<std::shared_ptr<const RecordingStatus>> finished =
        co_await withDeadline(kStopLimitSeconds, std::move(finishing));
    if (!finished)
        co_return RecordingError(RecordingError::WriteTimeout,
                                 QStringLiteral("error.writeTimeout"));
    co_return **finished;
}

RecordingStatus ScreenRecorder::finishNow()
{
    if (!m_started || m_stopped)
        return {};
    m_stopped = true;
    {
        std::lock_guard guard(m_lock);
        m_stopRequested = true;
    }
    cancelFrames();
    // start() has returned, so the device queue is done with the microphone.
    if (m_microphone)
        m_microphone->stop();
    if (m_fileFailure)
        return *m_fileFailure;
    const double end = currentClock().hostTime();
    auto finished = std::make_shared<SharedResult<RecordingStatus>>();
    // Work already queued on both queues goes into the file first, as in stop().
    m_captureQueue->post([sampleQueue = m_sampleQueue.get(),
                          fileEnd = FileEnd{m_writer, m_journal, m_videoPath, end}, finished] {
        sampleQueue->post([fileEnd, finished] { finished->succeed(fileEnd()); });
    });
    const auto outcome = finished->waitFor(Seconds(kStopLimitSeconds));
    if (!outcome)
        return RecordingError(RecordingError::WriteTimeout, QStringLiteral("error.writeTimeout"));
    return *outcome;
}

void ScreenRecorder::cancelFrames()
{
    std::lock_guard guard(m_lock);
    m_frameTimer.cancel();
}

void ScreenRecorder::stopCapture()
{
    cancelFrames();
    if (m_microphone)
        m_microphone->stop();
}

void ScreenRecorder::scheduleFrame(std::int64_t index)
{
    const double due = m_t0 + double(index) / kFramesPerSecond;
    const double wait = std::max(0.0, due - currentClock().hostTime());
    // A frame being captured while the recorder goes schedules its successor: the queue is
    // reached only while the frames are not cancelled, which the destructor makes sure of
    // before it lets the queue go.
    std::lock_guard guard(m_lock);
    const TimerHandle cancelled = m_frameTimer;
    if (cancelled.isCancelled())
        return;
    m_captureQueue->postAfter(Seconds(wait), [this, index, cancelled] {
        if (cancelled.isCancelled())
            return;
        captureFrame();
        // A capture that overran skips the frames it missed rather than bunching them.
        const auto next =
            std::int64_t(std::floor((currentClock().hostTime() - m_t0) * kFramesPerSecond)) + 1;
        scheduleFrame(std::max(index + 1, next));
    });
}

void ScreenRecorder::enqueueAudio(AudioBuffer buffer)
{
    if (m_pendingAudio.load() >= kAudioQueueLimit) {
        ++m_droppedAudio;
        return;
    }
    ++m_pendingAudio;
    m_sampleQueue->post([this, buffer = std::move(buffer)]() mutable {
        --m_pendingAudio;
        handleAudio(std::move(buffer));
    });
}

void ScreenRecorder::handleAudio(AudioBuffer buffer)
{
    AudioHandler onAudio;
    LevelHandler onLevel;
    {
        std::lock_guard guard(m_lock);
        if (!m_firstAudioAt)
            m_firstAudioAt = currentClock().hostTime();
        onAudio = m_onAudio;
        onLevel = m_onLevel;
    }
    if (m_journal)
        m_journal->append(buffer);
    if (m_audioWriter)
        m_audioWriter->appendAudio(buffer);
    else if (!m_writerKnown)
        m_audioBeforeWriter.push_back(buffer);
    if (onAudio)
        onAudio(buffer);
    if (!onLevel)
        return;
    const std::optional<double> value = level(buffer);
    if (!value)
        return;
    m_levelPeak = std::max(m_levelPeak, *value);
    const double now = currentClock().hostTime();
    if (now - m_lastLevelEmit >= kLevelInterval) {
        onLevel(m_levelPeak);
        m_levelPeak = 0;
        m_lastLevelEmit = now;
    }
}

void ScreenRecorder::captureFrame()
{
    const QImage frame = platform::displays().capture(m_display->id, platform::CaptureOptions{});
    if (frame.isNull()) {
        if (++m_failedFrames == kFailedFramesBeforeStop)
            reportUnexpectedStop(
                RecordingError(RecordingError::NoDisplay, QStringLiteral("error.noDisplay")));
        return;
    }
    m_failedFrames = 0;
    const double time = currentClock().hostTime();
    {
        std::lock_guard guard(m_lock);
        m_latestFrame = frame;
        if (!m_firstFrameAt)
            m_firstFrameAt = time;
    }
    if (m_writer)
        m_writer->appendVideo(frame, time);
}

void ScreenRecorder::reportUnexpectedStop(const RecordingError& error)
{
    StopHandler handler;
    {
        std::lock_guard guard(m_lock);
        if (m_stopRequested || m_unexpectedStopReported)
            return;
        m_unexpectedStopReported = true;
        handler = m_onUnexpectedStop;
    }
    if (handler)
        handler(error);
}

} // namespace quillon
