#pragma once
// Scriptable audio devices: each with its route, volume and mute (either of which may be
// missing, unsettable, or ignore writes), processes playing sound, and device-list changes.

#include "platform/AudioOutputs.h"

#include <map>
#include <mutex>

namespace quillon::platform::sim {

class SimAudioOutputs : public AudioOutputs
{
public:
    struct Device
    {
        AudioDevice info;
        std::optional<float> volume = 0.5f; // none: no volume property
        bool volumeSettable = true;
        std::optional<bool> muted = false;  // none: no mute property
        bool muteSettable = true;
        bool ignoresWrites = false;         // takes writes but keeps its old values
    };

    // One output "sim-speakers" (built-in, internal speaker), the default output.
    SimAudioOutputs();

    void setDevices(std::vector<Device> devices);
    void addDevice(Device device);
    // Removes the device and tells the listeners, as an unplugging does.
    void unplug(const QString& uid);
    void setDefaultOutput(std::optional<QString> uid);
    void setDefaultInput(std::optional<QString> uid);
    void setPlaying(std::optional<std::vector<PlayingProcess>> playing);
    // The user's own change, bypassing the write log.
    void userSetVolume(const QString& uid, float volume);
    void userSetMuted(const QString& uid, bool muted);
    std::optional<Device> device(const QString& uid) const;
    // Every volume and mute write, in order: ("volume", value) or ("mute", 0/1).
    std::vector<std::pair<QString, float>> writes() const;
    int listenerCount() const;
    void notifyDevicesChanged();

    std::vector<AudioDevice> devices() override;
    std::optional<QString> defaultOutputUid() override;
    std::optional<QString> defaultInputUid() override;
    std::optional<float> volume(const QString& uid) override;
    bool volumeSettable(const QString& uid) override;
    bool setVolume(const QString& uid, float volume) override;
    std::optional<bool> muted(const QString& uid) override;
    bool muteSettable(const QString& uid) override;
    bool setMuted(const QString& uid, bool muted) override;
    std::optional<std::vector<PlayingProcess>> playingProcesses() override;
    int addDevicesListener(DevicesListener listener) override;
    void removeDevicesListener(int token) override;

private:
    Device* find(const QString& uid);

    mutable std::mutex m_lock;
    std::vector<Device> m_devices;
    std::optional<QString> m_defaultOutput;
    std::optional<QString> m_defaultInput;
    std::optional<std::vector<PlayingProcess>> m_playing;
    std::vector<std::pair<QString, float>> m_writes;
    std::map<int, DevicesListener> m_listeners;
    int m_nextListener = 1;
};

} // namespace quillon::platform::sim
