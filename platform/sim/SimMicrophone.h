#pragma once
// Scriptable microphones: a list of devices, each playing a WAV file (silence once it ends, or
// when none is set) in buffers of 10 ms on the process clock, so in real or in virtual time.

#include "platform/Microphone.h"

#include <QHash>

#include <map>
#include <mutex>

namespace quillon::platform::sim {

class SimMicrophone : public Microphone
{
public:
    // One device "sim-mic" named "Sim Microphone", the default, playing silence at 48 kHz mono.
    SimMicrophone();

    // Tells the devices observers, as a connection or disconnection would.
    void setDevices(std::vector<MicrophoneDevice> devices, QString defaultId);
    // What the device plays; an unreadable file plays silence.
    void setWav(const QString& uniqueId, const QString& path);
    // The silence of devices without a file, and the format of every device's buffers when no
    // file is set.
    void setSilenceFormat(AudioFormat format);
    // Captures of the device fail after this many seconds (as when it is unplugged).
    void failAfter(const QString& uniqueId, double seconds);
    // The next start of any capture is refused.
    void refuseNextStart();
    // Every start is refused while set, as while another program holds the device.
    void setRefusingStarts(bool refusing);
    // Captures hand their first buffer over within start(), as a device that already runs.
    void setFirstBufferWithinStart(bool within);
    // How many captures were opened.
    int openCount() const;

    std::vector<MicrophoneDevice> devices() override;
    std::optional<MicrophoneDevice> defaultDevice() override;
    std::unique_ptr<MicrophoneCapture> open(const QString& uniqueId) override;
    int addDevicesObserver(DevicesObserver observer) override;
    void removeDevicesObserver(int token) override;

    struct Script
    {
        QString wavPath;
        AudioFormat silenceFormat;
        std::optional<double> failAfter;
        bool refuseStart = false;
        bool firstBufferWithinStart = false;
    };

private:
    mutable std::mutex m_lock;
    std::vector<MicrophoneDevice> m_devices;
    QString m_defaultId;
    QHash<QString, QString> m_wavs;
    QHash<QString, double> m_failures;
    AudioFormat m_silenceFormat{48000, 1, SampleType::Float32};
    bool m_refuseNextStart = false;
    bool m_refusingStarts = false;
    bool m_firstBufferWithinStart = false;
    int m_opens = 0;
    std::map<int, DevicesObserver> m_devicesObservers;
    int m_nextObserver = 1;
};

} // namespace quillon::platform::sim
