/*
 * Ducking runs in two halves. duck() sets a timer for apply(), which picks an action, records the
 * output's state with store() and then mutes or starts a volume ramp; restore() stops both timers
 * and hands the record to undo(). A record that cannot be undone moves to the stored later list,
 * which retryRestoreLater() works through after a restore or a device change. m_saved mirrors the
 * stored record, and m_active holds retries back between duck() and restore().
 */
#include "recording/AudioDucker.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "core/ScopedOverride.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unistd.h>

namespace quillon {

using platform::AudioDevice;
using platform::audioOutputs;
namespace Transport = platform::Transport;
namespace DataSource = platform::DataSource;

namespace {

const QString kModeKey = QStringLiteral("duckOtherAudio");
const QString kSavedKey = QStringLiteral("duckSaved");
const QString kLaterKey = QStringLiteral("duckRestoreLater");
const QString kMicrophoneKey = QStringLiteral("microphoneID");
const QString kHeadphoneDeviceUid = QStringLiteral("BuiltInHeadphoneOutputDevice");

// The system's own speech processes are not "other audio".
const char* const kSystemSpeechPrefixes[] = {"com.apple.CoreSpeech", "com.apple.corespeech",
                                              "com.apple.siri"};

JsonValue savedToJson(const AudioDucker::Saved& saved)
{
    return JsonObject{{QStringLiteral("uid"), saved.uid},
                      {QStringLiteral("original"), double(saved.original)},
                      {QStringLiteral("current"), double(saved.current)},
                      {QStringLiteral("muted"), saved.muted}};
}

std::optional<AudioDucker::Saved> savedFromJson(const JsonValue& value)
{
    const JsonObject& object = value.toObject();
    const JsonValue* uid = object.find(QStringLiteral("uid"));
    const JsonValue* original = object.find(QStringLiteral("original"));
    const JsonValue* current = object.find(QStringLiteral("current"));
    const JsonValue* muted = object.find(QStringLiteral("muted"));
    // All four fields are required: `muted` selects the branch undo() takes, and the volumes
    // decide whether the user has stepped in.
    if (!uid || !uid->isString() || !original || !original->isNumber() || !current
        || !current->isNumber() || !muted || !muted->isBool())
        return std::nullopt;
    return AudioDucker::Saved{uid->toString(), float(original->toDouble()),
                              float(current->toDouble()), muted->toBool()};
}

// A missing key and data that does not parse look the same to callers: nullopt.
std::optional<JsonValue> storedJson(const QString& key)
{
    const std::optional<QByteArray> data = platform::settings()->data(key);
    if (!data)
        return std::nullopt;
    Result<JsonValue> parsed = parseJson(*data);
    return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
}

// Wall time, because these stamps are stored and compared by later runs of the program.
double secondsSince1970()
{
    return std::chrono::duration<double>(currentClock().wallTime().time_since_epoch()).count();
}

} // namespace

AudioDucker& AudioDucker::shared()
{
    return ScopedOverride<AudioDucker>::required("audio ducker");
}

AudioDucker::AudioDucker(Executor& executor)
    : m_executor(executor)
{
}

// Does not undo a duck in effect: its stored record stays behind for a later restore() to find.
// The listener has to go because its callback captures this object.
AudioDucker::~AudioDucker()
{
    removeListener();
}

// An empty optional equals none of the strings, so a missing setting falls through to Auto.
AudioDucker::Mode AudioDucker::modeFrom(const std::optional<QString>& stored)
{
    if (stored == QLatin1String("off"))
        return Mode::Off;
    if (stored == QLatin1String("lower"))
        return Mode::Lower;
    if (stored == QLatin1String("mute"))
        return Mode::Mute;
    return Mode::Auto;
}

AudioDucker::Mode AudioDucker::mode()
{
    return modeFrom(platform::settings()->string(kModeKey));
}

QString AudioDucker::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::Off:
        return QStringLiteral("off");
    case Mode::Lower:
        return QStringLiteral("lower");
    case Mode::Mute:
        return QStringLiteral("mute");
    case Mode::Auto:
        break;
    }
    return QStringLiteral("auto");
}

void AudioDucker::saveMode(Mode mode)
{
    platform::settings()->setString(kModeKey, rawValue(mode));
}

std::optional<AudioDucker::Saved> AudioDucker::storedSaved()
{
    const auto json = storedJson(kSavedKey);
    return json ? savedFromJson(*json) : std::nullopt;
}

std::vector<AudioDucker::Later> AudioDucker::storedLater()
{
    const auto json = storedJson(kLaterKey);
    std::vector<Later> later;
    if (!json || !json->isArray())
        return later;
    for (const JsonValue& entry : json->toArray()) {
        const auto saved = savedFromJson(entry[QStringLiteral("saved")]);
        const JsonValue& at = entry[QStringLiteral("at")];
        if (!saved || !at.isNumber())
            return {}; // one bad entry: the list does not decode
        later.push_back({*saved, at.toDouble()});
    }
    return later;
}

void AudioDucker::store(const Saved& saved)
{
    m_saved = saved;
    platform::settings()->setObject(kSavedKey, writeJson(savedToJson(saved)));
}

void AudioDucker::storeLater(const std::vector<Later>& later)
{
    // An empty list is stored as no key at all, which storedLater() reads back as empty.
    if (later.empty()) {
        platform::settings()->remove(kLaterKey);
        return;
    }
    JsonArray array;
    for (const Later& entry : later)
        array.push_back(JsonObject{{QStringLiteral("saved"), savedToJson(entry.saved)},
                                   {QStringLiteral("at"), entry.at}});
    platform::settings()->setObject(kLaterKey, writeJson(array));
}

void AudioDucker::duck(double afterSeconds)
{
    m_pending.cancel();
    // Set even when the mode is Off, so retries wait for restore() in that case too.
    m_active = true;
    if (mode() == Mode::Off)
        return;
    // An outstanding duck, even one left in the settings by an earlier run, blocks a new one.
    // Otherwise a volume already lowered from 0.8 to 0.2 would be recorded as the original, and
    // 0.8 would be lost.
    if (m_saved || storedSaved())
        return;
    // The mode is fixed here; changing the setting during the delay does not affect this duck.
    const Mode chosen = mode();
    m_pending = Timer::once(m_executor, Seconds(afterSeconds),
                            [this, chosen] { apply(chosen, true); });
}

// The first match wins: data source, then transport, then the microphone. Headphones on the
// built-in transport are therefore lowered, although kBuiltIn by itself means mute. An empty Route
// passes every test and ends at Mute.
AudioDucker::RouteChoice AudioDucker::routeRule(const Route& route)
{
    if (route.dataSource == DataSource::kHeadphones)
        return {Action::Lower, QStringLiteral("数据源是耳机")};
    if (route.dataSource == DataSource::kInternalSpeaker)
        return {Action::Mute, QStringLiteral("数据源是内置扬声器")};
    switch (route.transport) {
    case Transport::kAirPlay:
        return {Action::Mute, QStringLiteral("AirPlay")};
    case Transport::kBluetoothLE:
    case Transport::kBluetooth:
        return {Action::Lower, QStringLiteral("蓝牙，当耳机")};
    case Transport::kBuiltIn:
        return {Action::Mute, QStringLiteral("Mac 自带的输出，不是耳机孔")};
    case Transport::kDisplayPort:
    case Transport::kHdmi:
        return {Action::Mute, QStringLiteral("显示器 / 电视")};
    default:
        break;
    }
    if (route.sameAsMicrophone)
        return {Action::Lower, QStringLiteral("和麦克风是同一个设备（耳麦）")};
    return {Action::Mute, QStringLiteral("和麦克风不是同一个设备")};
}

// Also serves as the test for whether a device is present: nullopt means the current device list
// lacks it.
std::optional<AudioDevice> AudioDucker::deviceWithUid(const QString& uid)
{
    for (const AudioDevice& device : audioOutputs().devices())
        if (device.uid == uid)
            return device;
    return std::nullopt;
}

std::optional<AudioDevice> AudioDucker::microphoneDevice()
{
    // A chosen microphone that is not listed falls back to the default input, which must be in the
    // device list as well.
    if (const auto chosen = platform::settings()->string(kMicrophoneKey))
        if (auto device = deviceWithUid(*chosen))
            return device;
    if (const auto uid = audioOutputs().defaultInputUid())
        return deviceWithUid(*uid);
    return std::nullopt;
}

AudioDucker::Route AudioDucker::routeOf(const AudioDevice& device)
{
    Route route{device.dataSource, device.transport, false};
    // Without a reported data source, the headphone output is still recognised by its UID;
    // otherwise its transport would decide.
    if (!route.dataSource && device.uid == kHeadphoneDeviceUid)
        route.dataSource = DataSource::kHeadphones;
    if (const auto microphone = microphoneDevice()) {
        // The two sides of a headset may have different UIDs but share a hardware ID. Empty IDs
        // are excluded, or two devices without one would count as the same.
        route.sameAsMicrophone = microphone->uid == device.uid
                                 || (!device.hardwareId.isEmpty()
                                     && microphone->hardwareId == device.hardwareId);
    }
    return route;
}

// Appends to `playing` without clearing it. The list includes system speech processes, which do
// not count towards the result, so the loop runs to the end instead of stopping at the first
// match.
AudioDucker::Playing AudioDucker::otherAudioPlaying(std::vector<platform::PlayingProcess>* playing)
{
    const auto processes = audioOutputs().playingProcesses();
    if (!processes)
        return Playing::Unknown;
    const std::int64_t self = getpid();
    bool other = false;
    for (const platform::PlayingProcess& process : *processes) {
        if (process.pid == self)
            continue;
        if (playing)
            playing->push_back(process);
        const bool systemSpeech = std::any_of(
            std::begin(kSystemSpeechPrefixes), std::end(kSystemSpeechPrefixes),
            [&process](const char* prefix) {
                return process.bundleId.startsWith(QLatin1String(prefix));
            });
        // A process without a bundle ID cannot be identified as system speech, so it counts as
        // other audio.
        other = other || process.bundleId.isEmpty() || !systemSpeech;
    }
    return other ? Playing::Yes : Playing::No;
}

void AudioDucker::apply(Mode mode, bool checkPlaying)
{
    // A direct call replaces a scheduled duck, so the two cannot both run.
    m_pending.cancel();
    if (mode == Mode::Off)
        return;
    platform::AudioOutputs& outputs = audioOutputs();
    const std::optional<QString> uid = outputs.defaultOutputUid();
    if (!uid || uid->isEmpty())
        return;
    // An unreadable mute state is not equal to true, so the duck goes ahead.
    if (outputs.muted(*uid) == true)
        return; // the user muted it: leave it alone
    // Unknown does not stop the duck; a definite No does.
    if (checkPlaying && otherAudioPlaying() == Playing::No)
        return;
    Action action = mode == Mode::Lower ? Action::Lower : Action::Mute;
    if (mode == Mode::Auto) {
        const auto device = deviceWithUid(*uid);
        // A default output missing from the device list gets an empty Route, which the rule
        // answers with Mute.
        action = routeRule(device ? routeOf(*device) : Route{}).action;
    }
    const std::optional<float> volume = outputs.volume(*uid);
    // An unreadable volume does not prevent muting: undo() ignores both volumes when `muted` is
    // set, so the 0 recorded in its place is never written to the device.
    if (action == Action::Mute && outputs.muteSettable(*uid)) {
        // Stored before the switch: a mute the server did not answer in time may still land once
        // it resumes, and must find its record to be undone. The fade is then no fallback, or a
        // late mute would stay behind a record of the volume alone.
        const float original = volume.value_or(0);
        store({*uid, original, original, true});
        outputs.setMuted(*uid, true);
        return;
    }
    // Lowering, or fading to silence where the device cannot mute.
    if (!volume || *volume <= kLowestVolume || !outputs.volumeSettable(*uid))
        return;
    // Volume 0.8 goes to 0.2. Volume 0.02 would go to 0.005 but is held at 0.01, so lowering never
    // reaches silence.
    const float target =
        action == Action::Lower ? std::max(kLoweredFraction * *volume, kLowestVolume) : 0.0f;
    // `current` starts equal to the original, so the first rampStep() sees no change by the user.
    store({*uid, *volume, *volume, false});
    startRamp(*volume, target);
}

void AudioDucker::startRamp(float from, float to)
{
    m_ramp.cancel();
    m_rampStep = 0;
    // Ten steps 0.025 s apart make a fade of about a quarter of a second.
    m_ramp = Timer::repeating(m_executor, Seconds(kRampInterval),
                              [this, from, to] { rampStep(from, to); });
}

void AudioDucker::rampStep(float from, float to)
{
    // Without a record there is nothing to compare or undo, so the ramp ends and leaves the volume
    // where it is.
    if (!m_saved) {
        m_ramp.cancel();
        return;
    }
    platform::AudioOutputs& outputs = audioOutputs();
    const std::optional<float> now = outputs.volume(m_saved->uid);
    // The comparison is with the last value read back, not the start of the ramp: one step from
    // 0.8 to 0.2 is 0.06, already beyond the tolerance of 0.03. The record stays, and undo() later
    // makes the same comparison before writing anything.
    if (now && std::abs(*now - m_saved->current) > kUserChangeTolerance) {
        m_ramp.cancel(); // the user moved it: theirs now
        return;
    }
    ++m_rampStep;
    // Computed from the end points on each tick, so rounding by the device does not build up. From
    // 0.8 to 0.2, step 5 gives 0.5.
    const float level = std::clamp(from + (to - from) * float(m_rampStep) / kRampSteps, 0.0f, 1.0f);
    outputs.setVolume(m_saved->uid, level);
    Saved updated = *m_saved;
    // The device may settle on a level other than the one asked for, so the read-back is recorded;
    // using the requested level could make the next tick mistake the difference for the user's
    // hand. If the read fails, the previous value stands.
    updated.current = outputs.volume(updated.uid).value_or(updated.current);
    store(updated);
    if (m_rampStep >= kRampSteps)
        m_ramp.cancel();
}

// The result tells callers what to do with the record: Restored and Changed finish it, Unreadable
// means keep it and try again.
AudioDucker::Undo AudioDucker::undo(const Saved& saved)
{
    platform::AudioOutputs& outputs = audioOutputs();
    if (!saved.muted) {
        const std::optional<float> now = outputs.volume(saved.uid);
        if (!now)
            return Undo::Unreadable;
        // With 0.2 recorded, a reading of 0.22 is still the ducker's own, while 0.3 belongs to the
        // user and stays.
        if (std::abs(*now - saved.current) > kUserChangeTolerance)
            return Undo::Changed;
        const float original = std::clamp(saved.original, 0.0f, 1.0f);
        // Each write waits for the server's answer, so the read-back sees it; no pause between
        // attempts is needed.
        for (int attempt = 0; attempt < kWriteBackAttempts; ++attempt) {
            outputs.setVolume(saved.uid, original);
            const std::optional<float> back = outputs.volume(saved.uid);
            // An unreadable volume after the write ends the attempts and counts as restored; a
            // readable value that is off by more than the tolerance leads to another attempt.
            if (!back || std::abs(*back - original) <= kUserChangeTolerance)
                return Undo::Restored;
        }
    } else {
        const std::optional<bool> now = outputs.muted(saved.uid);
        if (!now)
            return Undo::Unreadable;
        // Already unmuted, so someone else has ended the duck and nothing is written.
        if (!*now)
            return Undo::Changed;
        for (int attempt = 0; attempt < kWriteBackAttempts; ++attempt) {
            outputs.setMuted(saved.uid, false);
            if (outputs.muted(saved.uid) == false)
                return Undo::Restored;
        }
    }
    // The device did not take the write-back: kept for a retry rather than counted as done,
    // so the user's output is never left lowered without a record.
    platform::debugLog(QStringLiteral("AudioDucker: restore didn't take effect"));
    return Undo::Unreadable;
}

void AudioDucker::restore()
{
    m_pending.cancel();
    // Must be cleared before retryRestoreLater() below, which returns at once while a recording is
    // active.
    m_active = false;
    // The ramp has to stop before undo() runs, or its next tick would lower the volume again.
    m_ramp.cancel();
    // Memory holds no record after a restart, and then the stored one takes over.
    std::optional<Saved> saved = m_saved ? m_saved : storedSaved();
    if (saved) {
        m_saved.reset();
        platform::settings()->remove(kSavedKey);
        // Both failures end in the later list. A Changed result is dropped, because the output is
        // the user's now.
        if (!deviceWithUid(saved->uid))
            putAside(*saved);
        else if (undo(*saved) == Undo::Unreadable)
            putAside(*saved);
    }
    // Includes a record put aside a moment ago, so a present device that failed above gets a
    // second round here.
    retryRestoreLater();
}

void AudioDucker::putAside(const Saved& saved)
{
    std::vector<Later> later = storedLater();
    later.push_back({saved, secondsSince1970()});
    // Entries are appended, so the front holds the oldest: with 21 entries, the first one goes.
    if (later.size() > std::size_t(kLaterLimit))
        later.erase(later.begin(), later.end() - kLaterLimit);
    storeLater(later);
    installListener();
}

void AudioDucker::retryRestoreLater()
{
    if (m_active)
        return;
    std::vector<Later> later = storedLater();
    if (later.empty()) {
        removeListener();
        return;
    }
    enum class Memo { Changed, Keep };
    // Remembers the outcome per device, so older records follow the newer one's fate without more
    // calls to the sound server.
    QHash<QString, Memo> memo;
    const double now = secondsSince1970();
    std::vector<bool> keep(later.size(), false);
    // Newest first, to unwind ducks stacked on one device. If one duck took 0.8 to 0.2 and the
    // next took 0.2 to 0.05, undoing the second brings back 0.2, which matches the first record's
    // `current` and lets it restore 0.8. Oldest first, 0.05 would look like a change by the user.
    for (std::size_t i = later.size(); i-- > 0;) {
        const Later& entry = later[i];
        // Expired records are dropped without touching the device; `keep` is already false.
        if (now - entry.at >= kLaterLifetime)
            continue;
        if (auto found = memo.find(entry.saved.uid); found != memo.end()) {
            // After Changed the older records are dropped too; after Keep they wait, since the
            // newer duck must be undone before theirs.
            keep[i] = *found == Memo::Keep;
            continue;
        }
        if (!deviceWithUid(entry.saved.uid)) {
            memo.insert(entry.saved.uid, Memo::Keep);
            keep[i] = true;
            continue;
        }
        switch (undo(entry.saved)) {
        case Undo::Restored:
            // No memo here: an older record for this device may still need undoing.
            break;
        case Undo::Changed:
            memo.insert(entry.saved.uid, Memo::Changed);
            break;
        case Undo::Unreadable:
            memo.insert(entry.saved.uid, Memo::Keep);
            keep[i] = true;
            break;
        }
    }
    // Rebuilt in the original order, which the trimming in putAside() relies on.
    std::vector<Later> kept;
    for (std::size_t i = 0; i < later.size(); ++i)
        if (keep[i])
            kept.push_back(later[i]);
    storeLater(kept);
    // The listener exists for as long as something is waiting to be restored.
    if (kept.empty())
        removeListener();
    else
        installListener();
}

void AudioDucker::installListener()
{
    // Adding a second listener would overwrite the first one's ID, and removeListener() could no
    // longer remove it.
    if (m_listener)
        return;
    // Listeners are told on the main thread: the retry is set on the ducker's own executor.
    m_listener = audioOutputs().addDevicesListener([this] {
        m_executor.post([this] {
            // When the timer fires, the retry checks m_active and loads the list afresh, so a
            // recording begun during the 3 s wait is left undisturbed.
            m_retryAfterChange = Timer::once(m_executor, Seconds(kRetryAfterDeviceChange),
                                             [this] { retryRestoreLater(); });
        });
    });
}

void AudioDucker::removeListener()
{
    if (!m_listener)
        return;
    audioOutputs().removeDevicesListener(*m_listener);
    // Clearing the ID lets installListener() register again later.
    m_listener.reset();
}

} // namespace quillon
