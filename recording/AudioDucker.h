#pragma once
// Lowers or mutes the default output while a dictation records, and puts it back afterwards.
// Acts only when another process plays sound (where the desktop can tell). Survives a crash: the
// state that undoes a duck is stored before the device is touched, and a duck that cannot be
// undone now (device gone, unreadable, or a write-back that did not take) is kept and retried
// when devices come and go. The user wins: a volume or mute they change meanwhile is left alone.
//
// Each instance works on one executor: its timers run there and every call comes from there. Every
// call waits on the sound server, which may stall, so the program's ducker lives on a queue of
// its own ("quillon.ducker"); the diagnostics make theirs on the main executor.

#include "core/Timer.h"
#include "platform/AudioOutputs.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillon {

class AudioDucker
{
public:
    enum class Mode { Auto, Off, Lower, Mute };
    enum class Action { Lower, Mute };
    enum class Playing { Yes, No, Unknown };
    enum class Undo { Restored, Changed, Unreadable };

    // One duck in effect; stored under "duckSaved".
    struct Saved
    {
        QString uid;
        float original = 0;
        float current = 0;
        bool muted = false;
        friend bool operator==(const Saved&, const Saved&) = default;
    };
    // A duck that could not be undone yet; the list is stored under "duckRestoreLater".
    struct Later
    {
        Saved saved;
        double at = 0; // seconds since 1970
    };

    struct Route
    {
        std::optional<platform::FourCharCode> dataSource;
        platform::FourCharCode transport = platform::Transport::kUnknown;
        bool sameAsMicrophone = false;
    };
    struct RouteChoice
    {
        Action action;
        QString reason;
    };

    static constexpr double kRampInterval = 0.025;
    static constexpr int kRampSteps = 10;
    static constexpr float kLoweredFraction = 0.25f;
    static constexpr float kLowestVolume = 0.01f;
    // A volume further than this from the ducker's own last value was changed by someone else.
    static constexpr float kUserChangeTolerance = 0.03f;
    static constexpr int kWriteBackAttempts = 3;
    static constexpr int kLaterLimit = 20;
    static constexpr double kLaterLifetime = 604800; // 7 days
    static constexpr double kRetryAfterDeviceChange = 3.0;
    static constexpr char kQueueLabel[] = "quillon.ducker";

    // The ducker in place (the application's services own one, or a test's scope); it works on
    // a queue of its own, where every call to it is posted.
    static AudioDucker& shared();
    explicit AudioDucker(Executor& executor = mainExecutor());
    ~AudioDucker();
    AudioDucker(const AudioDucker&) = delete;
    AudioDucker& operator=(const AudioDucker&) = delete;

    // Schedules a duck after the delay (the recording start passes 0.1 s).
    void duck(double afterSeconds);
    // Cancels what is scheduled or running, undoes the duck in effect (from memory, else from
    // the stored record) and retries the ducks put aside.
    void restore();

    // Where every call to this ducker comes from.
    Executor& executor() const { return m_executor; }

    // One duck now.
    void apply(Mode mode, bool checkPlaying);
    static RouteChoice routeRule(const Route& route);
    // The processes playing, when asked for, are written to `playing`.
    Playing otherAudioPlaying(std::vector<platform::PlayingProcess>* playing = nullptr);
    Route routeOf(const platform::AudioDevice& device);
    std::optional<platform::AudioDevice> microphoneDevice();
    void retryRestoreLater();

    // The setting "duckOtherAudio": missing or unknown reads as auto.
    static Mode mode();
    static Mode modeFrom(const std::optional<QString>& stored);
    static QString rawValue(Mode mode);
    static void saveMode(Mode mode);

    // For the diagnostics: the duck in memory, and forgetting it as a crash would.
    std::optional<Saved> saved() const { return m_saved; }
    void dropSavedInMemory() { m_saved.reset(); }
    bool isActive() const { return m_active; }
    bool rampRunning() const { return m_ramp.isActive(); }
    static std::optional<Saved> storedSaved();
    static std::vector<Later> storedLater();

private:
    void store(const Saved& saved);
    void startRamp(float from, float to);
    void rampStep(float from, float to);
    Undo undo(const Saved& saved);
    void putAside(const Saved& saved);
    void storeLater(const std::vector<Later>& later);
    void installListener();
    void removeListener();
    std::optional<platform::AudioDevice> deviceWithUid(const QString& uid);

    // Every member belongs to m_executor.
    Executor& m_executor;
    std::optional<Saved> m_saved;
    Timer m_pending;
    Timer m_ramp;
    int m_rampStep = 0;
    Timer m_retryAfterChange;
    std::optional<int> m_listener;
    bool m_active = false;
};

} // namespace quillon
