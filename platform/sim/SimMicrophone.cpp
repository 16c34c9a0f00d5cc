/*
 * Plays scripted audio through captures that a timer drives. SimMicrophone keeps the scripting
 * state under its mutex, and open() freezes it into a Script for one SimCapture, so later setter
 * calls reach only captures opened afterwards. The capture loads its samples on construction;
 * start() sets a repeating timer on a queue of its own, and deliver() hands over one buffer per
 * firing until stop(), destruction or the scripted failure ends it.
 */
#include "platform/sim/SimMicrophone.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "core/Timer.h"
#include "platform/sim/WavData.h"

namespace quillon::platform::sim {

namespace {

constexpr double kBufferSeconds = 0.01;

class SimCapture : public MicrophoneCapture
{
public:
    SimCapture(MicrophoneDevice device, SimMicrophone::Script script)
        : m_device(std::move(device))
        , m_script(std::move(script))
    {
        if (auto wav = readWav(m_script.wavPath)) {
            m_format = wav->format;
            m_samples = wav->samples;
        } else {
            m_format = m_script.silenceFormat;
        }
    }
    ~SimCapture() override { stop(); }

    bool start(BufferHandler onBuffer, FailureHandler onFailure) override
    {
        if (m_script.refuseStart)
            return false;
        std::lock_guard guard(m_lock);
        m_onBuffer = std::move(onBuffer);
        m_onFailure = std::move(onFailure);
        m_startedAt = currentClock().hostTime();
        m_queue = std::make_unique<SerialQueue>("quillon.sim.microphone");
        m_timer = Timer::repeating(*m_queue, Seconds(kBufferSeconds), [this] { deliver(); });
        // Set before the direct deliver() below, which would otherwise return without a buffer. A
        // firing on another thread waits on m_lock until start() is done.
        m_running = true;
        if (m_script.firstBufferWithinStart)
            deliver();
        return true;
    }

    void stop() override
    {
        std::lock_guard guard(m_lock);
        m_running = false;
        m_timer.cancel();
    }

    MicrophoneDevice device() const override { return m_device; }

private:
    void deliver()
    {
        std::lock_guard guard(m_lock);
        // A firing that was waiting for the lock while stop() ran ends here.
        if (!m_running)
            return;
        const double now = currentClock().hostTime();
        // Checked before a buffer is built, so the firing that reaches the limit reports the
        // failure in place of audio. With a limit of 0 and the first buffer due within start(),
        // the failure arrives inside start(), which still gives true.
        if (m_script.failAfter && now - m_startedAt >= *m_script.failAfter) {
            m_running = false;
            m_timer.cancel();
            if (m_onFailure)
                m_onFailure(QStringLiteral("the simulated microphone went away"));
            return;
        }
        // At 48 kHz mono Float32 this is 480 frames, or 1920 bytes. A recording of 2000 bytes
        // gives 1920, then 80 padded with 1840 zeros, then buffers of zeros alone.
        const qsizetype frames = qsizetype(m_format.sampleRate * kBufferSeconds);
        const qsizetype bytes = frames * m_format.bytesPerFrame();
        // The time stamp follows the frames handed over, not the moment of the firing, so a late
        // firing leaves no gap: the third buffer at 48 kHz is stamped 960 / 48000 = 0.02 s after
        // the start.
        AudioBuffer buffer{m_format, m_samples.mid(m_offset, bytes),
                           m_startedAt + double(m_delivered) / m_format.sampleRate};
        m_offset += buffer.data.size();
        buffer.data.append(QByteArray(bytes - buffer.data.size(), '\0'));
        m_delivered += frames;
        m_onBuffer(std::move(buffer));
    }

    const MicrophoneDevice m_device;
    const SimMicrophone::Script m_script;
    AudioFormat m_format;
    QByteArray m_samples;
    // m_lock guards everything below; it is held while a buffer is handed over, so stop()
    // returns only after the last delivery. Recursive: a handler may stop the capture.
    std::recursive_mutex m_lock;
    BufferHandler m_onBuffer;
    FailureHandler m_onFailure;
    // Declared before m_timer, so that the timer is destroyed first and does not outlive the queue
    // it was made on.
    std::unique_ptr<SerialQueue> m_queue;
    Timer m_timer;
    bool m_running = false;
    double m_startedAt = 0;
    qsizetype m_offset = 0;
    std::int64_t m_delivered = 0;
};

} // namespace

SimMicrophone::SimMicrophone()
    : m_devices{{QStringLiteral("sim-mic"), QStringLiteral("Sim Microphone")}}
    , m_defaultId(QStringLiteral("sim-mic"))
{
}

void SimMicrophone::setDevices(std::vector<MicrophoneDevice> devices, QString defaultId)
{
    std::vector<DevicesObserver> observers;
    {
        std::lock_guard guard(m_lock);
        m_devices = std::move(devices);
        m_defaultId = std::move(defaultId);
        // Copied so that the posts happen without m_lock; an observer removed after this point
        // still gets the news already under way.
        for (const auto& [token, observer] : m_devicesObservers)
            observers.push_back(observer);
    }
    // As on the desktop, the news arrives on the main executor.
    for (const auto& observer : observers)
        mainExecutor().post(observer);
}

int SimMicrophone::addDevicesObserver(DevicesObserver observer)
{
    std::lock_guard guard(m_lock);
    const int token = m_nextObserver++;
    m_devicesObservers.emplace(token, std::move(observer));
    return token;
}

void SimMicrophone::removeDevicesObserver(int token)
{
    std::lock_guard guard(m_lock);
    m_devicesObservers.erase(token);
}

void SimMicrophone::setWav(const QString& uniqueId, const QString& path)
{
    std::lock_guard guard(m_lock);
    m_wavs.insert(uniqueId, path);
}

void SimMicrophone::setSilenceFormat(AudioFormat format)
{
    std::lock_guard guard(m_lock);
    m_silenceFormat = format;
}

void SimMicrophone::failAfter(const QString& uniqueId, double seconds)
{
    std::lock_guard guard(m_lock);
    m_failures.insert(uniqueId, seconds);
}

void SimMicrophone::refuseNextStart()
{
    std::lock_guard guard(m_lock);
    m_refuseNextStart = true;
}

void SimMicrophone::setRefusingStarts(bool refusing)
{
    std::lock_guard guard(m_lock);
    m_refusingStarts = refusing;
}

void SimMicrophone::setFirstBufferWithinStart(bool within)
{
    std::lock_guard guard(m_lock);
    m_firstBufferWithinStart = within;
}

int SimMicrophone::openCount() const
{
    std::lock_guard guard(m_lock);
    return m_opens;
}

std::vector<MicrophoneDevice> SimMicrophone::devices()
{
    std::lock_guard guard(m_lock);
    return m_devices;
}

std::optional<MicrophoneDevice> SimMicrophone::defaultDevice()
{
    std::lock_guard guard(m_lock);
    for (const MicrophoneDevice& device : m_devices)
        if (device.uniqueId == m_defaultId)
            return device;
    return std::nullopt;
}

std::unique_ptr<MicrophoneCapture> SimMicrophone::open(const QString& uniqueId)
{
    std::optional<MicrophoneDevice> chosen;
    {
        std::lock_guard guard(m_lock);
        for (const MicrophoneDevice& device : m_devices)
            if (device.uniqueId == uniqueId)
                chosen = device;
    }
    // An unknown id falls back to the default device, whose own WAV and failure time then apply.
    // defaultDevice() takes the non-recursive m_lock itself, so the lookup above has to release it
    // first.
    if (!chosen)
        chosen = defaultDevice();
    if (!chosen)
        return nullptr;
    std::lock_guard guard(m_lock);
    ++m_opens;
    // The exchange stands first so that the one-shot refusal is used up even while
    // m_refusingStarts is set. It is spent at opening: the capture made here refuses every
    // start().
    Script script{m_wavs.value(chosen->uniqueId), m_silenceFormat, std::nullopt,
                  std::exchange(m_refuseNextStart, false) || m_refusingStarts,
                  m_firstBufferWithinStart};
    if (m_failures.contains(chosen->uniqueId))
        script.failAfter = m_failures.value(chosen->uniqueId);
    return std::make_unique<SimCapture>(*chosen, std::move(script));
}

} // namespace quillon::platform::sim
