/*
 * Asks the PulseAudio server about outputs, inputs and playing programs, and sets the volume and
 * mute of a sink. One connection, opened at first need, serves all calls, and its callbacks run on
 * libpulse's own thread. A query waits for the connection, takes the main loop's lock, starts an
 * operation and hands it to await(), while the callbacks fill a Gathered on the caller's stack.
 * Notices of changed devices go the other way: onEvent() calls devicesChanged(), which posts to
 * the main thread, where the listeners run. When the server cannot be reached, queries give an
 * empty result and changes give false.
 */
#include "platform/linux/PulseAudioOutputs.h"

#include "core/Executor.h"
#include "core/SharedResult.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <utility>

namespace quillon::platform {

namespace {

// Applies to each wait on its own: devices() waits for the connection and for two lists, so it can
// take up to 6 seconds.
constexpr Seconds kServerLimit{2.0};

QString property(const pa_proplist* properties, const char* key)
{
    // A missing list and a missing key both give an empty string, which the callers treat as not
    // known.
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

FourCharCode transportOf(const pa_proplist* properties, const char* activePort)
{
    const QString port = QString::fromUtf8(activePort ? activePort : "").toLower();
    // The port is looked at before the bus because a graphics card's sound sits on the PCI bus
    // too: port "hdmi-output-0" on bus "pci" is HDMI, not built in.
    if (port.contains(QLatin1String("hdmi")))
        return Transport::kHdmi;
    if (port.contains(QLatin1String("displayport")))
        return Transport::kDisplayPort;
    const QString bus = property(properties, PA_PROP_DEVICE_BUS);
    if (bus == QLatin1String("usb"))
        return Transport::kUsb;
    if (bus == QLatin1String("bluetooth"))
        return Transport::kBluetooth;
    if (bus == QLatin1String("firewire"))
        return Transport::kFireWire;
    if (bus == QLatin1String("pci") || bus == QLatin1String("isa"))
        return Transport::kBuiltIn;
    // No bus at all: a sink made by a module (null, combine, remap) rather than hardware.
    if (bus.isEmpty())
        return property(properties, "device.class") == QLatin1String("sound") ? Transport::kUnknown
                                                                              : Transport::kVirtual;
    return Transport::kUnknown;
}

std::optional<FourCharCode> dataSourceOf(const pa_proplist* properties, const char* activePort)
{
    const QString port = QString::fromUtf8(activePort ? activePort : "").toLower();
    const QString formFactor = property(properties, PA_PROP_DEVICE_FORM_FACTOR);
    // Headphones are tested first: a built-in card with form factor "internal" whose active port
    // is "analog-output-headphones" plays to the headphones, not to the speaker.
    if (port.contains(QLatin1String("headphone")) || formFactor == QLatin1String("headphone") ||
        formFactor == QLatin1String("headset"))
        return DataSource::kHeadphones;
    if (port.contains(QLatin1String("speaker")) || formFactor == QLatin1String("internal"))
        return DataSource::kInternalSpeaker;
    if (port.contains(QLatin1String("lineout")) || port.contains(QLatin1String("line-out")))
        return DataSource::kLineOut;
    return std::nullopt;
}

QString hardwareOf(const pa_proplist* properties, std::uint32_t card)
{
    // The sink and the source of one card get the same text (card 3 gives "card-3" for both),
    // which shows that a headset's output and microphone belong together. Without a card the bus
    // path serves, and it may be empty.
    if (card != PA_INVALID_INDEX)
        return QStringLiteral("card-%1").arg(card);
    return property(properties, PA_PROP_DEVICE_BUS_PATH);
}

} // namespace

struct PulseAudioOutputs::SinkState
{
    QString name;
    pa_cvolume volume{};
    bool muted = false;
};

namespace {

// What the callbacks collect for one call. They write it on the server's thread while the caller
// waits in await(), which keeps it valid until the operation has ended or is cancelled.
struct Gathered
{
    std::vector<AudioDevice> devices;
    std::vector<PulseAudioOutputs::SinkState> sinks;
    std::vector<PlayingProcess> playing;
    QString defaultSink;
    QString defaultSource;
    bool succeeded = true;
};

// Called once for each sink with eol 0, then once more with a positive eol and no info. A negative
// eol is an error, such as a name the server does not know.
void onSink(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* gathered = static_cast<Gathered*>(data);
    if (eol < 0)
        gathered->succeeded = false;
    if (eol != 0 || !info)
        return;
    // Sinks without ports, as modules make them, have no active port.
    const char* port = info->active_port ? info->active_port->name : nullptr;
    gathered->devices.push_back({.uid = QString::fromUtf8(info->name),
                                 .name = QString::fromUtf8(info->description),
                                 .hardwareId = hardwareOf(info->proplist, info->card),
                                 .hasOutput = true,
                                 .transport = transportOf(info->proplist, port),
                                 .dataSource = dataSourceOf(info->proplist, port)});
    gathered->sinks.push_back({QString::fromUtf8(info->name), info->volume, info->mute != 0});
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* gathered = static_cast<Gathered*>(data);
    if (eol < 0)
        gathered->succeeded = false;
    // Monitors of outputs are not microphones.
    if (eol != 0 || !info || info->monitor_of_sink != PA_INVALID_INDEX)
        return;
    const char* port = info->active_port ? info->active_port->name : nullptr;
    // Unlike an output, an input carries its mute state in the device itself, and it gets no data
    // source.
    gathered->devices.push_back({.uid = QString::fromUtf8(info->name),
                                 .name = QString::fromUtf8(info->description),
                                 .hardwareId = hardwareOf(info->proplist, info->card),
                                 .hasInput = true,
                                 .transport = transportOf(info->proplist, port),
                                 .inputMuted = info->mute != 0});
}

void onServer(pa_context*, const pa_server_info* info, void* data)
{
    auto* gathered = static_cast<Gathered*>(data);
    if (!info) {
        gathered->succeeded = false;
        return;
    }
    // The server may have no default; the empty text kept here is turned into none by
    // unlessEmpty().
    gathered->defaultSink =
        QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
    gathered->defaultSource =
        QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
}

void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* data)
{
    auto* gathered = static_cast<Gathered*>(data);
    if (eol < 0)
        gathered->succeeded = false;
    // A corked stream is paused, so its program does not count as playing.
    if (eol != 0 || !info || info->corked)
        return;
    // There is one entry for each stream, so a program with two streams is listed twice. A stream
    // that names no process gets the id 0 and an empty binary.
    gathered->playing.push_back(
        {property(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(),
         property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY)});
}

void onSuccess(pa_context*, int success, void* data)
{
    *static_cast<bool*>(data) = success != 0;
}

void onEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* data)
{
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // A server change is a new default sink or source (or a renamed host, rare enough to tell).
    const bool deviceCameOrWent =
        kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE;
    if (deviceCameOrWent || facility == PA_SUBSCRIPTION_EVENT_SERVER)
        static_cast<PulseAudioOutputs*>(data)->devicesChanged();
}

} // namespace

// Held apart from PulseAudioOutputs so that a posted notification can refer to it weakly and find
// it gone when the object is.
struct PulseAudioOutputs::Listeners
{
    // lock guards entries and nextToken.
    std::mutex lock;
    std::map<int, DevicesListener> entries;
    int nextToken = 1;
    // Set while a notification is posted and not yet run.
    std::atomic<bool> pending = false;
};

PulseAudioOutputs::PulseAudioOutputs()
    : m_listeners(std::make_shared<Listeners>())
{
}

PulseAudioOutputs::~PulseAudioOutputs()
{
    if (!m_loop)
        return;
    // Stopping comes first: it waits for the loop's thread to end, so no callback can reach this
    // object any more and the context can be taken down without the lock.
    pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        // Disconnecting changes the context's state, which would otherwise call back into an
        // object being destroyed.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_free(m_loop);
}

namespace {

// On the server's thread. The listeners came before the server's notices did: a device that
// came or went in between is told now, as the notices cannot tell it any more.
void onSubscribed(pa_context*, int success, void* data)
{
    if (success)
        static_cast<PulseAudioOutputs*>(data)->devicesChanged();
}

// On the server's thread, under the main loop's lock.
void onContextState(pa_context* context, void* data)
{
    auto* outputs = static_cast<PulseAudioOutputs*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        const auto events = pa_subscription_mask_t(
            PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
        // Dropping the reference does not cancel the request; onSubscribed() still gets the
        // answer. Streams are not in the mask, so a program that starts playing raises no notice.
        if (pa_operation* subscribing =
                pa_context_subscribe(context, events, onSubscribed, outputs))
            pa_operation_unref(subscribing);
    }
    // Steps on the way, such as connecting or authorising, settle nothing, and callers of
    // connected() go on waiting.
    if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
        outputs->connectionSettled(state == PA_CONTEXT_READY);
}

void onOperationState(pa_operation* operation, void* data)
{
    // Settled for a cancelled operation as well as a finished one; await() tells them apart by the
    // state.
    if (pa_operation_get_state(operation) != PA_OPERATION_RUNNING)
        static_cast<SharedResult<void>*>(data)->succeed();
}

} // namespace

void PulseAudioOutputs::startConnecting()
{
    std::lock_guard guard(m_connectLock);
    // Only the first caller connects. Later ones return at once, whatever came of it, and learn
    // the outcome from m_ready.
    if (std::exchange(m_started, true))
        return;
    m_loop = pa_threaded_mainloop_new();
    m_context = m_loop ? pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Quillon") : nullptr;
    if (!m_context) {
        m_ready.succeed(false);
        return;
    }
    // Set before the loop runs: the callbacks come on its thread.
    pa_context_set_state_callback(m_context, onContextState, this);
    pa_context_set_subscribe_callback(m_context, onEvent, this);
    // The loop is not running yet, so no lock is needed here. NOAUTOSPAWN means that a server
    // which is not running is not launched.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(m_loop) < 0)
        m_ready.succeed(false);
}

// Must not be called on the server's thread, which would then wait for an answer it has to deliver
// itself. A timeout is not remembered: when the server settles m_ready later, the next call gets
// that result.
bool PulseAudioOutputs::connected()
{
    startConnecting();
    return m_ready.waitFor(kServerLimit).value_or(false);
}

// The caller holds the main loop's lock, taken once, and holds it again on return. The operation's
// reference is used up here, so the caller must not unref it. True means that the operation ran to
// its end, not that the server granted the request: that is in what the callbacks wrote.
bool PulseAudioOutputs::await(pa_operation* operation)
{
    if (!operation)
        return false;
    // The server's answer settles this on the server's thread, under the main loop's lock; the
    // wait gives the lock up, so the answer can come.
    SharedResult<void> finished;
    pa_operation_set_state_callback(operation, onOperationState, &finished);
    // The state callback tells only of changes after it is set, so an operation that has already
    // ended is settled by hand.
    if (pa_operation_get_state(operation) != PA_OPERATION_RUNNING)
        finished.succeed();
    pa_threaded_mainloop_unlock(m_loop);
    const bool answered = finished.waitFor(kServerLimit);
    pa_threaded_mainloop_lock(m_loop);
    // `finished` is on this stack frame, so the callback that points to it is removed under the
    // lock before the function returns.
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    // A late answer would write into the caller's Gathered or bool after they are gone; cancelling
    // keeps the callbacks from being called. A cancelled operation is not DONE, so a timeout gives
    // false.
    if (!answered)
        pa_operation_cancel(operation);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

std::vector<AudioDevice> PulseAudioOutputs::devices()
{
    if (!connected())
        return {};
    Gathered gathered;
    pa_threaded_mainloop_lock(m_loop);
    // The lock is given up during each wait, so the two lists are not one snapshot. If one goes
    // unanswered, the other is still returned.
    await(pa_context_get_sink_info_list(m_context, onSink, &gathered));
    await(pa_context_get_source_info_list(m_context, onSource, &gathered));
    pa_threaded_mainloop_unlock(m_loop);
    return gathered.devices;
}

std::optional<std::pair<QString, QString>> PulseAudioOutputs::serverDefaults()
{
    if (!connected())
        return std::nullopt;
    Gathered gathered;
    pa_threaded_mainloop_lock(m_loop);
    const bool answered = await(pa_context_get_server_info(m_context, onServer, &gathered));
    pa_threaded_mainloop_unlock(m_loop);
    if (!answered)
        return std::nullopt;
    // The output comes first and the input second; the two callers below rely on that order.
    return std::pair{gathered.defaultSink, gathered.defaultSource};
}

namespace {

std::optional<QString> unlessEmpty(const QString& uid)
{
    return uid.isEmpty() ? std::nullopt : std::optional(uid);
}

} // namespace

std::optional<QString> PulseAudioOutputs::defaultOutputUid()
{
    const auto defaults = serverDefaults();
    return defaults ? unlessEmpty(defaults->first) : std::nullopt;
}

std::optional<QString> PulseAudioOutputs::defaultInputUid()
{
    const auto defaults = serverDefaults();
    return defaults ? unlessEmpty(defaults->second) : std::nullopt;
}

std::optional<PulseAudioOutputs::SinkState> PulseAudioOutputs::sink(const QString& uid)
{
    if (!connected())
        return std::nullopt;
    Gathered gathered;
    const QByteArray name = uid.toUtf8();
    pa_threaded_mainloop_lock(m_loop);
    const bool answered =
        await(pa_context_get_sink_info_by_name(m_context, name.constData(), onSink, &gathered));
    pa_threaded_mainloop_unlock(m_loop);
    // For an unknown name the operation still ends as DONE, so the answer alone proves nothing:
    // onSink() has then cleared `succeeded`.
    if (!answered || !gathered.succeeded || gathered.sinks.empty())
        return std::nullopt;
    return gathered.sinks.front();
}

std::optional<float> PulseAudioOutputs::volume(const QString& uid)
{
    const auto state = sink(uid);
    if (!state || state->volume.channels == 0)
        return std::nullopt;
    // PA_VOLUME_NORM (65536) is 100%. Channels at 65536 and 32768 average 49152, which gives 0.75.
    // A sink amplified beyond 100% gives more than 1.
    return float(pa_cvolume_avg(&state->volume)) / float(PA_VOLUME_NORM);
}

bool PulseAudioOutputs::volumeSettable(const QString& uid)
{
    // PulseAudio scales in software where the hardware cannot: every sink has a volume.
    return sink(uid).has_value();
}

bool PulseAudioOutputs::setVolume(const QString& uid, float volume)
{
    // Asked first for the number of channels, which the new volume must match.
    const auto state = sink(uid);
    if (!state || state->volume.channels == 0)
        return false;
    pa_cvolume target;
    // Each channel gets the same value, so a difference between left and right is evened out.
    // Input is held to 0 to 1, and the 0.5 rounds to the nearest step: 0.3 * 65536 = 19660.8
    // becomes 19661.
    pa_cvolume_set(&target, state->volume.channels,
                   pa_volume_t(std::clamp(volume, 0.0f, 1.0f) * float(PA_VOLUME_NORM) + 0.5f));
    bool success = false;
    const QByteArray name = uid.toUtf8();
    pa_threaded_mainloop_lock(m_loop);
    const bool answered = await(pa_context_set_sink_volume_by_name(m_context, name.constData(),
                                                                   &target, onSuccess, &success));
    pa_threaded_mainloop_unlock(m_loop);
    // Both are needed: the server may answer in time and still refuse.
    return answered && success;
}

std::optional<bool> PulseAudioOutputs::muted(const QString& uid)
{
    const auto state = sink(uid);
    if (!state)
        return std::nullopt;
    return state->muted;
}

// The server can mute any sink it knows, so it is enough that the sink exists.
bool PulseAudioOutputs::muteSettable(const QString& uid)
{
    return sink(uid).has_value();
}

bool PulseAudioOutputs::setMuted(const QString& uid, bool muted)
{
    if (!connected())
        return false;
    bool success = false;
    const QByteArray name = uid.toUtf8();
    pa_threaded_mainloop_lock(m_loop);
    // No look at the sink beforehand, as no channel count is needed; for an unknown name the
    // server reports no success and the result is false.
    const bool answered = await(pa_context_set_sink_mute_by_name(
        m_context, name.constData(), muted ? 1 : 0, onSuccess, &success));
    pa_threaded_mainloop_unlock(m_loop);
    return answered && success;
}

std::optional<std::vector<PlayingProcess>> PulseAudioOutputs::playingProcesses()
{
    if (!connected())
        return std::nullopt;
    Gathered gathered;
    pa_threaded_mainloop_lock(m_loop);
    const bool answered =
        await(pa_context_get_sink_input_info_list(m_context, onSinkInput, &gathered));
    pa_threaded_mainloop_unlock(m_loop);
    // None means that the server could not be asked; an empty list means that nothing is playing.
    if (!answered || !gathered.succeeded)
        return std::nullopt;
    return gathered.playing;
}

int PulseAudioOutputs::addDevicesListener(DevicesListener listener)
{
    int token = 0;
    {
        std::lock_guard guard(m_listeners->lock);
        // Tokens rise from 1 and the map is sorted by them, so listeners are told in the order
        // they were added.
        token = m_listeners->nextToken++;
        m_listeners->entries.emplace(token, std::move(listener));
    }
    // Listening needs the connection, not an answer: nothing here waits on the server. Started
    // once the listener is in, so that a caller off the main thread hears of the notices' start.
    startConnecting();
    return token;
}

void PulseAudioOutputs::removeDevicesListener(int token)
{
    std::lock_guard guard(m_listeners->lock);
    m_listeners->entries.erase(token);
}

void PulseAudioOutputs::connectionSettled(bool ready)
{
    m_ready.succeed(ready);
}

void PulseAudioOutputs::devicesChanged()
{
    // A burst of events posts one task. A headset plugged in may raise a new sink, a new source
    // and a new default; if all three come before the task runs, the listeners are told once.
    if (m_listeners->pending.exchange(true))
        return;
    // The listeners are looked up on the main thread, so one removed meanwhile is not called.
    mainExecutor().post([weakListeners = std::weak_ptr(m_listeners)] {
        const std::shared_ptr<Listeners> listeners = weakListeners.lock();
        if (!listeners)
            return;
        // Cleared before the listeners read the devices: an event during their reads is told
        // again.
        listeners->pending = false;
        // Copied so that the listeners run without the lock and may add or remove listeners
        // themselves, which would otherwise lock the mutex twice. One removed by an earlier
        // listener in the same round is still called.
        std::vector<DevicesListener> toTell;
        {
            std::lock_guard guard(listeners->lock);
            for (const auto& [token, listener] : listeners->entries)
                toTell.push_back(listener);
        }
        for (const DevicesListener& listener : toTell)
            listener();
    });
}

} // namespace quillon::platform
