#pragma once
// The microphones through Qt Multimedia (PulseAudio or PipeWire underneath): devices by their Qt
// id, and captures whose QAudioSource lives on a thread of its own with an event loop.

#include "platform/Microphone.h"

namespace quillon::platform {

class QtMicrophone : public Microphone
{
public:
    std::vector<MicrophoneDevice> devices() override;
    std::optional<MicrophoneDevice> defaultDevice() override;
    std::unique_ptr<MicrophoneCapture> open(const QString& uniqueId) override;
};

} // namespace quillon::platform
