#include "platform/sim/SimAudioOutputs.h"

namespace quillon::platform::sim {

SimAudioOutputs::SimAudioOutputs()
    : m_devices{{.info = {.uid = QStringLiteral("sim-speakers"),
                          .name = QStringLiteral("Sim Speakers"),
                          .hasOutput = true,
                          .transport = Transport::kBuiltIn,
                          .dataSource = DataSource::kInternalSpeaker}}}
    , m_defaultOutput(QStringLiteral("sim-speakers"))
    , m_playing(std::vector<PlayingProcess>{{4242, QStringLiteral("org.example.player")}})
{
}

void SimAudioOutputs::setDevices(std::vector<Device> devices)
{
    std::lock_guard guard(m_lock);
    m_devices = std::move(devices);
}

void SimAudioOutputs::addDevice(Device device)
{
    {
        std::lock_guard guard(m_lock);
        m_devices.push_back(std::move(device));
    }
    notifyDevicesChanged();
}

void SimAudioOutputs::unplug(const QString& uid)
{
    {
        std::lock_guard guard(m_lock);
        std::erase_if(m_devices, [&uid](const Device& each) { return each.info.uid == uid; });
    }
    notifyDevicesChanged();
}

void SimAudioOutputs::setDefaultOutput(std::optional<QString> uid)
{
    std::lock_guard guard(m_lock);
    m_defaultOutput = std::move(uid);
}

void SimAudioOutputs::setDefaultInput(std::optional<QString> uid)
{
    std::lock_guard guard(m_lock);
    m_defaultInput = std::move(uid);
}

void SimAudioOutputs::setPlaying(std::optional<std::vector<PlayingProcess>> playing)
{
    std::lock_guard guard(m_lock);
    m_playing = std::move(playing);
}

void SimAudioOutputs::userSetVolume(const QString& uid, float volume)
{
    std::lock_guard guard(m_lock);
    if (Device* device = find(uid))
        device->volume = volume;
}

void SimAudioOutputs::userSetMuted(const QString& uid, bool muted)
{
    std::lock_guard guard(m_lock);
    if (Device* device = find(uid))
        device->muted = muted;
}

std::optional<SimAudioOutputs::Device> SimAudioOutputs::device(const QString& uid) const
{
    std::lock_guard guard(m_lock);
    for (const Device& each : m_devices)
        if (each.info.uid == uid)
            return each;
    return std::nullopt;
}

std::vector<std::pair<QString, float>> SimAudioOutputs::writes() const
{
    std::lock_guard guard(m_lock);
    return m_writes;
}

int SimAudioOutputs::listenerCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_listeners.size());
}

void SimAudioOutputs::notifyDevicesChanged()
{
    std::vector<DevicesListener> listeners;
    {
        std::lock_guard guard(m_lock);
        for (const auto& [token, listener] : m_listeners)
            listeners.push_back(listener);
    }
    for (const DevicesListener& listener : listeners)
        listener();
}

SimAudioOutputs::Device* SimAudioOutputs::find(const QString& uid)
{
    for (Device& each : m_devices)
        if (each.info.uid == uid)
            return &each;
    return nullptr;
}

std::vector<AudioDevice> SimAudioOutputs::devices()
{
    std::lock_guard guard(m_lock);
    std::vector<AudioDevice> result;
    for (const Device& each : m_devices)
        result.push_back(each.info);
    return result;
}

std::optional<QString> SimAudioOutputs::defaultOutputUid()
{
    std::lock_guard guard(m_lock);
    return m_defaultOutput;
}

std::optional<QString> SimAudioOutputs::defaultInputUid()
{
    std::lock_guard guard(m_lock);
    return m_defaultInput;
}

std::optional<float> SimAudioOutputs::volume(const QString& uid)
{
    std::lock_guard guard(m_lock);
    Device* device = find(uid);
    return device ? device->volume : std::nullopt;
}

bool SimAudioOutputs::volumeSettable(const QString& uid)
{
    std::lock_guard guard(m_lock);
    Device* device = find(uid);
    return device && device->volume && device->volumeSettable;
}

bool SimAudioOutputs::setVolume(const QString& uid, float volume)
{
    std::lock_guard guard(m_lock);
    Device* device = find(uid);
    if (!device || !device->volume || !device->volumeSettable)
        return false;
    m_writes.emplace_back(QStringLiteral("volume"), volume);
    if (!device->ignoresWrites)
        device->volume = volume;
    return true;
}

std::optional<bool> SimAudioOutputs::muted(const QString& uid)
{
    std::lock_guard guard(m_lock);
    Device* device = find(uid);
    return device ? device->muted : std::nullopt;
}

bool SimAudioOutputs::muteSettable(const QString& uid)
{
    std::lock_guard guard(m_lock);
    Device* device = find(uid);
    return device && device->muted && device->muteSettable;
}

bool SimAudioOutputs::setMuted(const QString& uid, bool muted)
{
    std::lock_guard guard(m_lock);
    Device* device = find(uid);
    if (!device || !device->muted || !device->muteSettable)
        return false;
    m_writes.emplace_back(QStringLiteral("mute"), muted ? 1.0f : 0.0f);
    if (!device->ignoresWrites)
        device->muted = muted;
    return true;
}

std::optional<std::vector<PlayingProcess>> SimAudioOutputs::playingProcesses()
{
    std::lock_guard guard(m_lock);
    return m_playing;
}

int SimAudioOutputs::addDevicesListener(DevicesListener listener)
{
    std::lock_guard guard(m_lock);
    const int token = m_nextListener++;
    m_listeners.emplace(token, std::move(listener));
    return token;
}

void SimAudioOutputs::removeDevicesListener(int token)
{
    std::lock_guard guard(m_lock);
    m_listeners.erase(token);
}

} // namespace quillon::platform::sim
