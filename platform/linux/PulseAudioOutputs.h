#pragma once
// The audio devices through libpulse (PulseAudio, or PipeWire's PulseAudio server): sinks are the
// outputs and sources the inputs, by their names; the route comes from the device properties
// (bus, form factor) and the active port; playing processes are the uncorked sink inputs.
// Every request waits at most two seconds for the server, on the caller's thread: callers keep
// off the main thread, as the server may stall. A write given up on may still take effect once the
// server answers again. Listening waits for nothing. The one libpulse connection of the
// process: the microphone's device observers are told through its listeners too.

#include "core/SharedResult.h"
#include "platform/AudioOutputs.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;

namespace quillon::platform {

class PulseAudioOutputs : public AudioOutputs
{
public:
    PulseAudioOutputs();
    ~PulseAudioOutputs() override;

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

    struct SinkState;
    // Called from the server's thread when a sink or source comes or goes, or the server's
    // defaults change, and once when the server's notices start. A burst of events before the
    // main thread runs is told once.
    void devicesChanged();
    // Called from the server's thread when the connection became ready or failed.
    void connectionSettled(bool ready);

private:
    // Starts connecting once; the answer comes on the server's thread.
    void startConnecting();
    // Waits for the connection started on first use; false when there is no server.
    bool connected();
    // The default sink and source names; none without a server or an answer.
    std::optional<std::pair<QString, QString>> serverDefaults();
    // Waits for the operation with the main loop locked; false on a timeout or failure.
    bool await(pa_operation* operation);
    std::optional<SinkState> sink(const QString& uid);

    // m_connectLock guards the connection's creation (m_started, m_loop, m_context); libpulse
    // calls go under the main loop's own lock.
    std::mutex m_connectLock;
    bool m_started = false;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    // Whether the connection became ready; settled once, on the server's thread.
    SharedResult<bool> m_ready;

    // Shared with the work posted to the main thread, which holds it weakly: a post still
    // pending when this instance is destroyed finds it gone and does nothing.
    struct Listeners;
    const std::shared_ptr<Listeners> m_listeners;
};

} // namespace quillon::platform
