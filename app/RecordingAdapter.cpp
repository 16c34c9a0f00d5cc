#include "app/RecordingAdapter.h"

#include "recording/PCM16Converter.h"
#include "recording/ScreenRecorder.h"

#include <mutex>

namespace quillon::app {

namespace {

class RecorderAdapter : public ScreenRecording
{
public:
    Task<void> start(QString videoFile, std::optional<QPointF> point) override
    {
        // The handlers run on the recorder's sample queue and read the port's callbacks there.
        m_recorder.setOnLevel([this](double level) {
            if (onLevel)
                onLevel(level);
        });
        m_recorder.setOnUnexpectedStop([this](const RecordingError&) {
            if (onUnexpectedStop)
                onUnexpectedStop();
        });
        m_recorder.setOnAudio([this](const platform::AudioBuffer& buffer) {
            if (std::optional<QByteArray> samples = m_converter.convert(buffer))
                deliverAudio(std::move(*samples), buffer.hostTime);
        });
        co_await m_recorder.start(videoFile, point);
    }
    Task<void> stop() override { co_await m_recorder.stop(); }
    double t0() const override { return m_recorder.t0(); }
    std::optional<double> firstAudioAt() const override { return m_recorder.firstAudioAt(); }
    QSize videoSize() const override { return m_recorder.videoSize(); }
    std::optional<QString> displayName() const override { return m_recorder.displayName(); }

private:
    // Used on the sample queue only; declared first so that the recorder, whose end stops the
    // sample queue, goes before it.
    PCM16Converter m_converter;
    ScreenRecorder m_recorder;
};

} // namespace

std::unique_ptr<ScreenRecording> RecorderRecording::makeRecording()
{
    return std::make_unique<RecorderAdapter>();
}

} // namespace quillon::app
