/*
 * Turns a stream of key-downs into a rare suggestion to dictate. Keys from the monitor are counted
 * in bursts, a burst being typing in one application without a long pause or a submit key. Enough
 * keys lead to a check of the stored limits, then to a focus check on the pool, then to the same
 * limits again before the notice goes to the pill. The burst number travels with each pool job, so
 * an answer that returns after a newer burst began is ignored. The dates and the daily count live
 * in the settings, so the limits outlast a restart.
 */
#include "pill/TypingNudge.h"

#include "core/Executor.h"
#include "paste/Clipboard.h"
#include "platform/Defaults.h"
#include "services/L.h"

#include <QDateTime>

namespace quillon::pill {

namespace {

// Any one of these bits rules a key out. Shift is not among them, so capitals count as typing.
constexpr std::uint64_t kCommandKeysMask = 0x1c0000; // control, option, command
constexpr std::uint16_t kTabKey = 48;
constexpr std::uint16_t kReturnKey = 36;
constexpr std::uint16_t kKeypadEnterKey = 76;
// Function, arrow and navigation keys type characters in this private-use range.
constexpr char16_t kFunctionKeysFirst = 0xF700;
constexpr char16_t kFunctionKeysLast = 0xF8FF;

const QString kEnabledKey = QStringLiteral("typingNudge");
const QString kLastKey = QStringLiteral("typingNudgeLast");
const QString kDayKey = QStringLiteral("typingNudgeDay");
const QString kCountKey = QStringLiteral("typingNudgeCount");
const QString kOnboardingDoneKey = QStringLiteral("onboardingDone");

bool isTypingKey(const TypingKey& key)
{
    if (key.modifiers & kCommandKeysMask)
        return false;
    if (!key.characters || key.characters->isEmpty())
        return false;
    // Decoding to UCS-4 joins a surrogate pair into one code point, so an emoji is not mistaken
    // for a key of the private-use range.
    const char32_t first = key.characters->toUcs4().value(0);
    if (QChar::category(first) == QChar::Other_Control)
        return false;
    return first < kFunctionKeysFirst || first > kFunctionKeysLast;
}

bool isSubmitKey(const TypingKey& key)
{
    return key.keyCode == kTabKey || key.keyCode == kReturnKey || key.keyCode == kKeypadEnterKey;
}

WallTime now()
{
    return currentClock().wallTime();
}

// Negative when `to` lies before `from`, as after the clock is set back.
double secondsBetween(WallTime from, WallTime to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A stored date: ISO 8601 text; anything else counts as absent.
std::optional<WallTime> storedDate(const QString& key)
{
    const std::optional<QString> text = platform::settings()->string(key);
    if (!text)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return WallTime(std::chrono::milliseconds(date.toMSecsSinceEpoch()));
}

// Written in UTC with milliseconds, the form storedDate reads back, so a change of time zone does
// not shift the stored moment.
QString dateText(WallTime time)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

const platform::ApplicationIdSet& typingNudgeExcludedApps()
{
    // Built once, on the first call; later calls return the same set.
    static const platform::ApplicationIdSet excluded = [] {
        platform::ApplicationIdSet apps = Clipboard::terminalApps();
        apps.unite({
            QStringLiteral("com.apple.dt.Xcode"),
            QStringLiteral("com.microsoft.VSCode"),
            QStringLiteral("com.microsoft.VSCodeInsiders"),
            QStringLiteral("com.todesktop.230313mzl4w4u92"),
            QStringLiteral("com.exafunction.windsurf"),
            QStringLiteral("dev.zed.Zed"),
            QStringLiteral("com.sublimetext.4"),
            QStringLiteral("com.panic.Nova"),
            QStringLiteral("com.vscodium"),
            QStringLiteral("com.1password.1password"),
            QStringLiteral("com.agilebits.onepassword7"),
            QStringLiteral("com.apple.Passwords"),
            QStringLiteral("com.bitwarden.desktop"),
        });
        // The same kinds of application by their Linux desktop ids.
        const QSet<QString> linuxIds = {
            QStringLiteral("code"),
            QStringLiteral("code-insiders"),
            QStringLiteral("cursor"),
            QStringLiteral("windsurf"),
            QStringLiteral("codium"),
            QStringLiteral("sublime_text"),
            QStringLiteral("1password"),
            QStringLiteral("bitwarden"),
            QStringLiteral("org.keepassxc.KeePassXC"),
            QStringLiteral("org.gnome.World.Secrets"),
        };
        apps.unite(platform::ApplicationIdSet({}, linuxIds));
        return apps;
    }();
    return excluded;
}

// The constructor is private because the callbacks use weak_from_this, which needs an object owned
// by a shared_ptr.
std::shared_ptr<TypingNudge> TypingNudge::make(TypingNudgeDesktop desktop,
                                               std::shared_ptr<PillController> pill)
{
    return std::shared_ptr<TypingNudge>(new TypingNudge(std::move(desktop), std::move(pill)));
}

TypingNudge::TypingNudge(TypingNudgeDesktop desktop, std::shared_ptr<PillController> pill)
    : m_desktop(std::move(desktop))
    , m_pill(std::move(pill))
{
}

TypingNudge::~TypingNudge()
{
    if (m_monitor)
        m_desktop.removeKeyMonitor(*m_monitor);
}

// On by default: an absent value, or one that is not a boolean, counts as on.
bool TypingNudge::enabled()
{
    const QVariant stored = platform::settings()->object(kEnabledKey);
    return stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
}

void TypingNudge::start()
{
    m_started = true;
    refresh();
}

// Safe to call repeatedly: a monitor is installed only when none is held and removed only when one
// is. If the desktop gives none, m_monitor stays empty and the next call tries again.
void TypingNudge::refresh()
{
    if (!m_started)
        return;
    if (enabled() && !m_monitor) {
        m_monitor = m_desktop.installKeyMonitor([self = weak_from_this()](const TypingKey& key) {
            if (auto nudge = self.lock())
                nudge->handleKeyDown(key);
        });
    } else if (!enabled() && m_monitor) {
        m_desktop.removeKeyMonitor(*m_monitor);
        m_monitor.reset();
        m_count = 0;
    }
}

void TypingNudge::turnOff()
{
    platform::settings()->setBool(kEnabledKey, false);
    refresh();
}

// Other keys, such as arrows and command shortcuts, neither count nor end the burst.
void TypingNudge::handleKeyDown(const TypingKey& key)
{
    if (isSubmitKey(key)) {
        // With the application cleared, the next key typed into a process with a non-zero pid
        // opens a new burst: after 35 keys and Return, it counts as 1.
        m_burstApp = 0;
        m_count = 0;
    } else if (isTypingKey(key)) {
        keyTyped();
    }
}

void TypingNudge::keyTyped()
{
    // The switch is read at each key, so turning it off takes effect even before refresh removes
    // the monitor.
    if (!enabled()) {
        m_count = 0;
        return;
    }
    const WallTime at = now();
    const std::optional<FrontApplication> front = m_desktop.frontApplication();
    const qint64 pid = front ? front->pid : 0;
    // A pause of exactly 3.0 seconds still continues the burst; a longer one starts another.
    if (pid != m_burstApp || !m_lastKey || secondsBetween(*m_lastKey, at) > kBurstGap) {
        m_burstApp = pid;
        m_count = 0;
        ++m_burst;
        m_burstSecure = false;
        checkSecure();
    }
    // Noted before the secure test, so that steady typing in a password field stays one burst and
    // keeps its flag.
    m_lastKey = at;
    if (m_burstSecure)
        return;
    ++m_count;
    // Asked again at 10, 20, 30 and 40 keys, because focus can move into a password field without
    // starting a new burst.
    if (m_count % kKeysPerSecureCheck == 0)
        checkSecure();
    if (m_count >= kKeysPerDecision) {
        // Cleared whatever the decision, so a refusal costs another 40 keys before the next try.
        m_count = 0;
        if (shouldNudge(at))
            confirm(m_burst, at);
    }
}

void TypingNudge::checkSecure()
{
    const int burst = m_burst;
    // The job takes its own copy of the read function and only a weak pointer, so it neither
    // touches the nudge off the main thread nor keeps it alive.
    pool().post([self = weak_from_this(), burst, read = m_desktop.secureFieldFocused] {
        const bool secure = read();
        mainExecutor().post([self, burst, secure] {
            auto nudge = self.lock();
            // Only a positive answer acts; a negative one never clears the flag within a burst.
            if (!nudge || !secure || nudge->m_burst != burst)
                return;
            nudge->m_burstSecure = true;
            nudge->m_count = 0;
        });
    });
}

bool TypingNudge::shouldNudge(WallTime at) const
{
    if (!platform::settings()->boolValue(kOnboardingDoneKey))
        return false;
    if (m_desktop.onboardingWindowVisible() || isBusy() || m_desktop.yieldedToProductionBuild())
        return false;
    const std::optional<FrontApplication> front = m_desktop.frontApplication();
    if (!front || front->pid == m_desktop.ownPid)
        return false;
    if (typingNudgeExcludedApps().contains(front->bundleId))
        return false;
    // A last nudge in the future (a clock set back) blocks too.
    if (const std::optional<WallTime> last = storedDate(kLastKey);
        last && secondsBetween(*last, at) < kNudgeSpacing)
        return false;
    // With two already shown today, 2 > 1 blocks; with one, 1 > 1 lets the second through. A count
    // stored under another day is ignored.
    if (platform::settings()->string(kDayKey) == dayKey(at) &&
        platform::settings()->integer(kCountKey) > kNudgesPerDay - 1)
        return false;
    if (const std::optional<WallTime> dictated = m_desktop.lastDictation();
        dictated && secondsBetween(*dictated, at) < kQuietAfterDictation)
        return false;
    return true;
}

void TypingNudge::confirm(int burst, WallTime at)
{
    pool().post([self = weak_from_this(), burst, at, secure = m_desktop.secureFieldFocused,
                 addressable = m_desktop.focusIsAnotherApplicationsTextInput] {
        // A password field settles the answer, and the second read is then skipped.
        const bool qualifies = !secure() && addressable();
        mainExecutor().post([self, burst, at, qualifies] {
            auto nudge = self.lock();
            if (!nudge || !qualifies || nudge->m_burst != burst)
                return;
            // Asked again because a dictation may have begun or the front application changed
            // while the pool was reading.
            if (nudge->shouldNudge(at))
                nudge->showNudge(at);
        });
    });
}

void TypingNudge::showNudge(WallTime at)
{
    const std::shared_ptr<platform::Defaults> settings = platform::settings();
    settings->setString(kLastKey, dateText(at));
    const QString day = dayKey(at);
    // The stored day must be read before it is overwritten below. With "2025-3-7" and 1 stored, a
    // nudge that day stores 2, and one on "2025-3-8" stores 1.
    const qint64 shown = settings->string(kDayKey) == day ? settings->integer(kCountKey) + 1 : 1;
    settings->setInteger(kCountKey, shown);
    settings->setString(kDayKey, day);

    PillNotice notice;
    notice.text = L(QStringLiteral("nudge.typing"), {m_desktop.talkShortcutText()});
    notice.tag = kTypingNudgeTag;
    notice.action = L(QStringLiteral("nudge.never"));
    notice.perform = [self = weak_from_this()] {
        if (auto nudge = self.lock())
            nudge->turnOff();
        return L(QStringLiteral("nudge.off"));
    };
    notice.icon = QStringLiteral("mic.fill");
    notice.seconds = kNudgeNoticeSeconds;
    m_pill->showNotice(std::move(notice));
}

QString TypingNudge::dayKey(WallTime time)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Local time makes the daily limit start afresh at the user's own midnight.
    const QDate date = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

} // namespace quillon::pill
