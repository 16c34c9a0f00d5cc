#include "app/RecordingAdapter.h"

#include "pointing/LiveShots.h"
#include "recording/PCM16Converter.h"
#include "recording/ScreenRecorder.h"
#include "recording/ScreenShots.h"

#include <mutex>

namespace quillon::app {

namespace {

class RecorderAdapter : public ScreenRecording
{
public:
    explicit RecorderAdapter(std::shared_ptr<ScreenRecorder> recorder)
        : m_recorder(std::move(recorder))
    {
    }
    Task<Status> start(QString videoFile, std::optional<QPointF> point) override
    {
        // The handlers run on the recorder's sample queue and read the port's callbacks there.
        m_recorder->setOnLevel([this](double level) {
            if (onLevel)
                onLevel(level);
        });
        m_recorder->setOnUnexpectedStop([this](const RecordingError& error) {
            if (onUnexpectedStop)
                onUnexpectedStop(error.description());
        });
        m_recorder->setOnAudio([this](const platform::AudioBuffer& buffer) {
            if (std::optional<QByteArray> samples = m_converter.convert(buffer))
                deliverAudio(std::move(*samples), buffer.hostTime);
        });
        co_return statusOf(co_await m_recorder->start(videoFile, point));
    }
    Task<Status> stop() override { co_return statusOf(co_await m_recorder->stop()); }
    Status finishNow() override { return statusOf(m_recorder->finishNow()); }
    double t0() const override { return m_recorder->t0(); }
    std::optional<double> firstAudioAt() const override { return m_recorder->firstAudioAt(); }
    QSize videoSize() const override { return m_recorder->videoSize(); }
    std::optional<QString> displayName() const override { return m_recorder->displayName(); }

private:
    static Status statusOf(const RecordingStatus& status)
    {
        if (!status)
            return status.error().asError();
        return {};
    }

    // Used on the sample queue only; declared first so that the recorder, whose end stops the
    // sample queue, goes before it.
    PCM16Converter m_converter;
    std::shared_ptr<ScreenRecorder> m_recorder;
};

// The other displays' stills and the recorded display's live shots of one recording. Its end
// takes them out of the tracker's record too, where they would otherwise stay (a full screen
// frame among them) until the next recording; the post-processing keeps the live shots it reads.
class RecordingShotTakers : public ShotTakers
{
public:
    RecordingShotTakers(QString folder, std::shared_ptr<RecordingShots> shots,
                        std::shared_ptr<RecordingShots> trackers)
        : m_folder(std::move(folder))
        , m_shots(std::move(shots))
        , m_trackers(std::move(trackers))
    {
    }
    ~RecordingShotTakers() override
    {
        // A recording that started since has its own takers there.
        if (m_trackers->live == m_shots->live)
            *m_trackers = RecordingShots{};
    }
    void captureRecent(const std::vector<InputEvent>& events, double now) override
    {
        m_shots->live->captureRecent(
            events, [frame = m_shots->latestFrame](double) { return frame(); }, now);
    }
    void stopLiveShots() override { m_shots->live->stop(); }
    void stopStills() override
    {
        if (m_shots->stills)
            m_shots->stills->stop();
    }
    int pendingStills() const override
    {
        return m_shots->stills ? int(m_shots->stills->pending()) : 0;
    }
    void removeLitFiles() override { ScreenShots::removeLitFiles(m_folder); }
    std::shared_ptr<LiveShots> liveShots() const override { return m_shots->live; }
    QStringList failedStillWrites() const override
    {
        return m_shots->stills ? m_shots->stills->writeFailures() : QStringList();
    }

private:
    QString m_folder;
    std::shared_ptr<RecordingShots> m_shots;
    std::shared_ptr<RecordingShots> m_trackers;
};

// The recorder's display; without a started recorder, the one under the pointer now.
std::optional<platform::DisplayInfo> recordedDisplay(const std::shared_ptr<ScreenRecorder>& recorder)
{
    if (recorder && recorder->display())
        return recorder->display();
    platform::Displays& displays = platform::displays();
    return platform::displayAt(displays.list(), displays.pointerLocation());
}

} // namespace

RecorderRecording::RecorderRecording(std::shared_ptr<RecordingShots> shots)
    : m_shots(std::move(shots))
{
}

std::unique_ptr<ScreenRecording> RecorderRecording::makeRecording()
{
    auto recorder = std::make_shared<ScreenRecorder>();
    m_recorder = recorder;
    return std::make_unique<RecorderAdapter>(std::move(recorder));
}

std::unique_ptr<ShotTakers> RecorderRecording::makeShotTakers(const QString& sessionFolder)
{
    auto shots = std::make_shared<RecordingShots>();
    shots->recorded = recordedDisplay(m_recorder.lock());
    shots->others = OtherScreen::list(shots->recorded ? std::optional(shots->recorded->id)
                                                      : std::nullopt);
    // A display that mirrors the recorded one shows what the video already has.
    if (shots->recorded)
        std::erase_if(shots->others, [&](const OtherScreen& screen) {
            return screen.bounds == shots->recorded->bounds;
        });
    shots->stills = ScreenShots::make(sessionFolder, shots->others);
    shots->live = LiveShots::make();
    shots->latestFrame = [recorder = m_recorder] {
        const std::shared_ptr<ScreenRecorder> alive = recorder.lock();
        return alive ? alive->latestFrame() : QImage();
    };
    *m_shots = *shots;
    return std::make_unique<RecordingShotTakers>(sessionFolder, std::move(shots), m_shots);
}

} // namespace quillon::app
