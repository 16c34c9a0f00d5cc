#pragma once
// The microphones through Qt Multimedia (PulseAudio or PipeWire underneath): devices by their Qt
// id, and captures whose QAudioSource lives on a thread of its own with an event loop.

#include "platform/Microphone.h"

#include <map>
#include <memory>
#include <mutex>

class QMediaDevices;

namespace quillon::platform {

class QtMicrophone : public Microphone
{
public:
    std::vector<MicrophoneDevice> devices() override;
    std::optional<MicrophoneDevice> defaultDevice() override;
    std::unique_ptr<MicrophoneCapture> open(const QString& uniqueId) override;
    // The first observer is added on the main thread: Qt's device list lives there.
    int addDevicesObserver(DevicesObserver observer) override;
    void removeDevicesObserver(int token) override;

    QtMicrophone();
    ~QtMicrophone() override;

private:
    void devicesChanged();

    // Guards the members below; observers run with it released.
    std::mutex m_lock;
    std::unique_ptr<QMediaDevices> m_mediaDevices;
    std::map<int, DevicesObserver> m_observers;
    int m_nextToken = 1;
};

} // namespace quillon::platform
