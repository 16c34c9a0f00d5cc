#pragma once
// A capture of one microphone through a libpulse connection of its own, made for the capture and
// closed with it. Qt Multimedia 6.4 speaks to the sound server through one connection for the
// whole process, and once that connection is lost while the server is down for longer than its
// one retry, no capture opens again until the program restarts: a capture with a connection of
// its own opens as soon as the server is back. Buffers come on the connection's thread as 48 kHz
// mono float samples; every wait on the server is bounded.

#include "platform/Microphone.h"

#include <memory>

namespace quillon::platform {

class PulseAudioCapture : public MicrophoneCapture
{
public:
    // `sourceName` is the sound server's name of the source (Qt's device id on PulseAudio).
    PulseAudioCapture(QByteArray sourceName, MicrophoneDevice device);
    ~PulseAudioCapture() override;

    bool start(BufferHandler onBuffer, FailureHandler onFailure) override;
    void stop() override;
    MicrophoneDevice device() const override { return m_device; }

    struct Connection;

private:
    const QByteArray m_sourceName;
    const MicrophoneDevice m_device;
    std::unique_ptr<Connection> m_connection;
};

} // namespace quillon::platform
