#pragma once
// The typing nudge: after a long burst of typing into another application's text field, the pill
// suggests dictating instead. Rare by design: at most twice a day and three hours apart, never
// within twenty minutes of a dictation, never in terminals, code editors or password managers,
// never into a password field, never while dictating or before onboarding is done.
//
// It counts keys and notes times only: no character is ever stored, logged or sent. A key's
// characters are looked at only to tell typing keys from control and navigation keys.
// Main thread only; the accessibility checks run on the pool and come back to the main thread,
// where a result from a burst that has ended is dropped.

#include "core/Clock.h"
#include "pill/PillController.h"
#include "platform/ApplicationIds.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillon::pill {

inline constexpr std::int64_t kTypingNudgeTag = 32285;
inline constexpr double kNudgeNoticeSeconds = 7;
inline constexpr double kBurstGap = 3.0;
inline constexpr int kKeysPerDecision = 40;
inline constexpr int kKeysPerSecureCheck = 10;
inline constexpr double kNudgeSpacing = 10800; // three hours
inline constexpr int kNudgesPerDay = 2;
inline constexpr double kQuietAfterDictation = 1200; // twenty minutes

// One key-down the user sent to another application.
struct TypingKey
{
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;
    // What the key types ignoring modifiers; only its first character's class is looked at.
    std::optional<QString> characters;
};

struct FrontApplication
{
    qint64 pid = 0;
    QString bundleId;
};

// What the nudge reads of the rest of the system; the launch fills it with the real things.
struct TypingNudgeDesktop
{
    std::function<std::optional<FrontApplication>()> frontApplication = [] {
        return std::optional<FrontApplication>();
    };
    qint64 ownPid = 0;
    // Accessibility reads, made off the main thread.
    std::function<bool()> secureFieldFocused = [] { return false; };
    std::function<bool()> focusIsAnotherApplicationsTextInput = [] { return false; };
    std::function<std::optional<WallTime>()> lastDictation = [] {
        return std::optional<WallTime>();
    };
    std::function<bool()> onboardingWindowVisible = [] { return false; };
    std::function<bool()> yieldedToProductionBuild = [] { return false; };
    std::function<QString()> talkShortcutText = [] { return QString(); };
    // A global monitor of the user's key-downs sent to other applications (not the keystrokes
    // this program posts); none when the desktop has none.
    std::function<std::optional<int>(std::function<void(const TypingKey&)>)> installKeyMonitor =
        [](std::function<void(const TypingKey&)>) { return std::optional<int>(); };
    std::function<void(int)> removeKeyMonitor = [](int) {};
};

// The applications in whose windows the nudge never shows: terminals, code editors and password
// managers, with their Linux companions. Compared exactly.
const platform::ApplicationIdSet& typingNudgeExcludedApps();

class TypingNudge : public std::enable_shared_from_this<TypingNudge>
{
public:
    static std::shared_ptr<TypingNudge> make(TypingNudgeDesktop desktop,
                                             std::shared_ptr<PillController> pill);
    ~TypingNudge();

    // True while a dictation is not idle; set at launch.
    std::function<bool()> isBusy = [] { return false; };

    // The launch's wiring: from now on the monitor follows the switch.
    void start();
    // Installs the monitor when the switch is on, removes it when off.
    void refresh();
    // The notice's button: switches the feature off.
    void turnOff();
    static bool enabled();

    void handleKeyDown(const TypingKey& key);
    bool shouldNudge(WallTime now) const;
    // "2025-3-7": year, month and day in the local calendar, without leading zeros.
    static QString dayKey(WallTime time);

    int count() const { return m_count; }
    bool monitoring() const { return m_monitor.has_value(); }

private:
    TypingNudge(TypingNudgeDesktop desktop, std::shared_ptr<PillController> pill);
    void keyTyped();
    void checkSecure();
    void confirm(int burst, WallTime at);
    void showNudge(WallTime now);

    TypingNudgeDesktop m_desktop;
    std::shared_ptr<PillController> m_pill;
    std::optional<int> m_monitor;
    bool m_started = false;
    qint64 m_burstApp = 0;
    std::optional<WallTime> m_lastKey;
    int m_count = 0;
    int m_burst = 0;
    bool m_burstSecure = false;
};

} // namespace quillon::pill
