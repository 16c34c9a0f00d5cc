#include "onboarding/MicrophoneMeter.h"

#include "core/Executor.h"
#include "onboarding/MeterLevel.h"
#include "platform/Microphone.h"

#include <mutex>
#include <vector>

namespace quillon::onboarding {

namespace {

// The first channel of a buffer as float samples.
std::vector<float> firstChannel(const platform::AudioBuffer& buffer)
{
    const int channels = buffer.format.channels;
    const std::int64_t frames = buffer.frameCount();
    std::vector<float> samples(std::size_t(std::max<std::int64_t>(frames, 0)));
    if (buffer.format.sampleType == platform::SampleType::Float32) {
        const auto* data = reinterpret_cast<const float*>(buffer.data.constData());
        for (std::int64_t i = 0; i < frames; ++i)
            samples[std::size_t(i)] = data[i * channels];
    } else {
        constexpr float kInt16Scale = 1.0f / 32768.0f;
        const auto* data = reinterpret_cast<const std::int16_t*>(buffer.data.constData());
        for (std::int64_t i = 0; i < frames; ++i)
            samples[std::size_t(i)] = float(data[i * channels]) * kInt16Scale;
    }
    return samples;
}

} // namespace

struct MicrophoneMeter::State
{
    Listener listener;
    // Guards every field below; the capture's thread and the pool touch them.
    mutable std::mutex lock;
    std::unique_ptr<platform::MicrophoneCapture> capture;
    int generation = 0;   // a stop ends the capture of every earlier start
    bool opening = false; // a capture of this generation is being opened
    CaptureFacts facts;
    MeterLevel meter;
    double level = 0; // the smoothed value, written on the main executor only
};

MicrophoneMeter::MicrophoneMeter(Listener listener)
    : m_state(std::make_shared<State>())
{
    m_state->listener = std::move(listener);
}

MicrophoneMeter::~MicrophoneMeter()
{
    stop();
}

void MicrophoneMeter::start()
{
    int generation = 0;
    {
        std::lock_guard guard(m_state->lock);
        if (m_state->capture || m_state->opening)
            return;
        m_state->opening = true;
        m_state->facts = {};
        m_state->meter = {};
        generation = m_state->generation;
    }
    const std::weak_ptr<State> weak = m_state;
    pool().post([weak, generation] {
        std::unique_ptr<platform::MicrophoneCapture> capture =
            platform::microphone().open(QString());
        const auto onBuffer = [weak, generation](platform::AudioBuffer buffer) {
            const auto state = weak.lock();
            if (!state)
                return;
            double raw = 0;
            bool first = false;
            {
                std::lock_guard guard(state->lock);
                if (state->generation != generation)
                    return;
                raw = state->meter.read(firstChannel(buffer));
                first = !state->facts.delivered;
                state->facts.delivered = true;
            }
            mainExecutor().post([weak, raw, first] {
                const auto state = weak.lock();
                if (!state)
                    return;
                state->level = MeterLevel::smooth(state->level, raw);
                if (first && state->listener.factsChanged)
                    state->listener.factsChanged();
                if (state->listener.level)
                    state->listener.level(state->level);
            });
        };
        const bool started = capture && capture->start(onBuffer, [](const QString&) {});
        const auto state = weak.lock();
        if (!state) {
            if (capture)
                capture->stop();
            return;
        }
        std::unique_lock guard(state->lock);
        if (state->generation == generation)
            state->opening = false;
        if (state->generation != generation || !started) {
            if (!started)
                state->facts.failed = state->generation == generation;
            guard.unlock();
            if (capture)
                capture->stop();
        } else {
            state->capture = std::move(capture);
            return;
        }
        mainExecutor().post([weak] {
            if (const auto state = weak.lock(); state && state->listener.factsChanged)
                state->listener.factsChanged();
        });
    });
}

void MicrophoneMeter::stop()
{
    std::unique_ptr<platform::MicrophoneCapture> capture;
    {
        std::lock_guard guard(m_state->lock);
        ++m_state->generation;
        m_state->opening = false; // an open still under way finds its generation gone
        capture = std::move(m_state->capture);
        m_state->facts = {};
        m_state->level = 0;
    }
    if (capture)
        capture->stop();
}

bool MicrophoneMeter::running() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->capture || m_state->opening;
}

CaptureFacts MicrophoneMeter::facts() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->facts;
}

} // namespace quillon::onboarding
