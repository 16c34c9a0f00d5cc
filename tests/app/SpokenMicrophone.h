#pragma once
// The microphone of the simulated desktop for whole-dictation tests: while the stand-in recorder
// runs, recorded speech arrives in 100 ms pieces of 16-bit PCM at the pace it was spoken. As
// with the real recorder, the microphone opens first (the recording's time origin) and its first
// piece arrives at once, while the rest of the start (the script's startSeconds) still runs.

#include "app/ApplicationWiring.h"
#include "app/scene/StandIns.h"
#include "core/Clock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quillon::app::testing {

inline constexpr double kPieceSeconds = 0.1;
inline constexpr int kSampleRate = 16000;

class SpokenRecording : public ScreenRecording
{
public:
    SpokenRecording(std::unique_ptr<ScreenRecording> recorder, std::shared_ptr<QByteArray> pcm,
                    std::shared_ptr<int> delivered)
        : m_recorder(std::move(recorder))
        , m_pcm(std::move(pcm))
        , m_delivered(std::move(delivered))
    {
    }
    Task<Status> start(QString videoFile, std::optional<QPointF> point) override
    {
        m_t0 = currentClock().hostTime();
        m_running = true;
        deliverFrom(0);
        Status started = co_await m_recorder->start(videoFile, point);
        if (!started)
            m_running = false;
        co_return started;
    }
    Task<Status> stop() override
    {
        m_running = false;
        co_return co_await m_recorder->stop();
    }
    double t0() const override { return m_t0; }
    std::optional<double> firstAudioAt() const override { return m_recorder->firstAudioAt(); }
    QSize videoSize() const override { return m_recorder->videoSize(); }
    std::optional<QString> displayName() const override { return m_recorder->displayName(); }

private:
    void deliverFrom(qsizetype at)
    {
        if (!m_running || at >= m_pcm->size())
            return;
        const qsizetype piece = qsizetype(kPieceSeconds * kSampleRate) * 2;
        deliverAudio(m_pcm->mid(at, piece), currentClock().hostTime());
        *m_delivered += int(std::min(piece, m_pcm->size() - at));
        mainExecutor().postAfter(Seconds(kPieceSeconds),
                                 [this, next = at + piece] { deliverFrom(next); });
    }

    std::unique_ptr<ScreenRecording> m_recorder;
    std::shared_ptr<QByteArray> m_pcm;
    std::shared_ptr<int> m_delivered;
    bool m_running = false;
    double m_t0 = 0;
};

class SpokenMicrophone : public StandInRecording
{
public:
    using StandInRecording::StandInRecording;
    std::unique_ptr<ScreenRecording> makeRecording() override
    {
        return std::make_unique<SpokenRecording>(StandInRecording::makeRecording(), pcm, delivered);
    }
    std::shared_ptr<QByteArray> pcm = std::make_shared<QByteArray>();
    std::shared_ptr<int> delivered = std::make_shared<int>(0); // bytes handed to the sink
};

inline QByteArray toPcm16(const std::vector<float>& samples)
{
    QByteArray pcm;
    for (const float sample : samples) {
        const auto value = qint16(std::clamp(sample, -1.0f, 1.0f) * 32767);
        pcm.append(char(value & 0xFF));
        pcm.append(char((value >> 8) & 0xFF));
    }
    return pcm;
}

// The stand-ins' ports with the application's speech and post-processing, recording from
// `microphone`: a whole dictation down the real road on the simulated desktop.
inline ControllerPorts applicationSpeechPorts(const StandInSet& standIns,
                                              std::shared_ptr<SpokenMicrophone> microphone)
{
    const ControllerPorts wired = applicationPorts(standIns.pill);
    ControllerPorts ports = standIns.ports();
    ports.speech = wired.speech;
    ports.postProcessing = wired.postProcessing;
    ports.recording = std::move(microphone);
    return ports;
}

} // namespace quillon::app::testing
