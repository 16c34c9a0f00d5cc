#pragma once
// The microphones: the devices there are, and a capture of one of them that hands its buffers to
// a callback while it runs.

#include "platform/AudioBuffer.h"
#include "platform/Facility.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::platform {

struct MicrophoneDevice
{
    QString uniqueId;
    QString name;
};

class MicrophoneCapture
{
public:
    // Called on a thread of the capture's choosing, in order; it must return quickly.
    using BufferHandler = std::function<void(AudioBuffer buffer)>;
    // Called once when the device goes away or fails during the capture.
    using FailureHandler = std::function<void(const QString& reason)>;

    virtual ~MicrophoneCapture() = default;
    // Returns once buffers flow or the start failed (false); it waits at most a few seconds.
    virtual bool start(BufferHandler onBuffer, FailureHandler onFailure) = 0;
    // No buffer is delivered once stop() has returned; it waits at most a few seconds for the
    // device to close.
    virtual void stop() = 0;
    virtual MicrophoneDevice device() const = 0;
};

// How long a reader of the device list waits for a sound server that does not answer; it then
// hears of no device.
constexpr double kMicrophoneListDeadlineSeconds = 1;

class Microphone
{
public:
    virtual ~Microphone() = default;
    // Both return at once once the list has been read; the first reading waits at most
    // kMicrophoneListDeadlineSeconds. They may be called on any thread.
    virtual std::vector<MicrophoneDevice> devices() = 0;
    virtual std::optional<MicrophoneDevice> defaultDevice() = 0;
    // A capture of the device with that id, else of the default device; none when there is no
    // microphone at all. The capture prefers 48 kHz mono float samples but may deliver others.
    virtual std::unique_ptr<MicrophoneCapture> open(const QString& uniqueId) = 0;

    // Told on the main executor when a microphone is connected or disconnected, or the default
    // input changes.
    using DevicesObserver = std::function<void()>;
    virtual int addDevicesObserver(DevicesObserver observer) = 0;
    virtual void removeDevicesObserver(int token) = 0;
};

// The selected desktop's microphones.
Microphone& microphone();

// Test hook: puts microphones in place for one scope.
using ScopedMicrophone = ScopedFacility<Microphone>;

} // namespace quillon::platform
