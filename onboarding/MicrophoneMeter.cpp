#include "onboarding/MicrophoneMeter.h"

#include "core/Executor.h"
#include "onboarding/MeterLevel.h"
#include "platform/Microphone.h"

#include <array>
#include <mutex>
#include <utility>

namespace quillon::onboarding {

namespace {

// Sample `frame` of the buffer's first channel.
float firstChannelSample(const platform::AudioBuffer& buffer, std::int64_t frame)
{
    const std::int64_t at = frame * buffer.format.channels;
    if (buffer.format.sampleType == platform::SampleType::Float32)
        return reinterpret_cast<const float*>(buffer.data.constData())[at];
    constexpr float kInt16Scale = 1.0f / 32768.0f;
    return float(reinterpret_cast<const std::int16_t*>(buffer.data.constData())[at]) * kInt16Scale;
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
    // The capture's buffers come in sizes of its own: the meter reads whole blocks of
    // kBufferFrames, gathered here without allocating.
    std::array<float, MeterLevel::kBufferFrames> block{};
    std::size_t blockFrames = 0;
    bool levelTold = false; // the first reading also tells that audio arrives
    double level = 0; // the smoothed value, written on the main executor only

    // On the main executor: a reading of the capture of that generation, unless it was stopped
    // since (a stopped meter stays at 0).
    void tell(int ofGeneration, double raw, bool firstReading)
    {
        {
            std::lock_guard guard(lock);
            if (generation != ofGeneration)
                return;
        }
        level = MeterLevel::smooth(level, raw);
        if (firstReading && listener.factsChanged)
            listener.factsChanged();
        if (listener.level)
            listener.level(level);
    }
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
        // A start after a failure keeps it told until it hears audio or fails again.
        m_state->facts.delivered = false;
        m_state->meter = {};
        m_state->blockFrames = 0;
        m_state->levelTold = false;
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
            std::lock_guard guard(state->lock);
            if (state->generation != generation)
                return;
            state->facts = {.delivered = true, .failed = false};
            for (std::int64_t frame = 0; frame < buffer.frameCount(); ++frame) {
                state->block[state->blockFrames++] = firstChannelSample(buffer, frame);
                if (state->blockFrames < state->block.size())
                    continue;
                state->blockFrames = 0;
                const double raw = state->meter.read(state->block);
                const bool first = !std::exchange(state->levelTold, true);
                mainExecutor().post([weak, generation, raw, first] {
                    if (const auto state = weak.lock())
                        state->tell(generation, raw, first);
                });
            }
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
