#pragma once
// The microphones through Qt Multimedia (PulseAudio or PipeWire underneath): devices by their Qt
// id, and captures through a libpulse connection of their own (PulseAudioCapture.h), which open
// again once a sound server that went away is back. Device
// changes come from libpulse through the audio devices facility: Qt 6.4's QMediaDevices never
// signals them on PulseAudio. The device list is read on a thread of its own: Qt's first word with
// the sound server waits for it without a bound, and the list is read on the main thread. For the
// same reason the end of the device lists waits for its thread only up to a bound; a thread still
// waiting on the server then is left to end by itself.

#include "platform/Microphone.h"

#include <memory>

namespace quillon::platform {

class QtMicrophone : public Microphone
{
public:
    std::vector<MicrophoneDevice> devices() override;
    std::optional<MicrophoneDevice> defaultDevice() override;
    std::unique_ptr<MicrophoneCapture> open(const QString& uniqueId) override;
    // Observers are called on the main thread.
    int addDevicesObserver(DevicesObserver observer) override;
    void removeDevicesObserver(int token) override;

    QtMicrophone();
    ~QtMicrophone() override;

private:
    std::function<void()> tellObservers() const;

    // Both held weakly by the audio devices' listener, which outlives this instance (it is not
    // removed: the audio devices facility may be gone first, at exit).
    struct Observers;
    const std::shared_ptr<Observers> m_observers;
    struct DeviceLists;
    const std::shared_ptr<DeviceLists> m_lists;
};

} // namespace quillon::platform
