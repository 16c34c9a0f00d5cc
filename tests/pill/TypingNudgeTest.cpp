/*
 * Types simulated keys into a TypingNudge and checks when it puts its notice on the pill. The
 * fixture keeps the key handler that the nudge installs at start, and each simulated key goes
 * through it. The nudge asks about the desktop through callbacks that read the fixture's fields,
 * so a test changes a field and the next question gets the new answer. Time is virtual and the
 * settings live in memory, which lets hours pass at once and lets tests plant or read the stored
 * nudge history.
 */
#include "pill/TypingNudge.h"

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

constexpr qint64 kWriterPid = 500;
constexpr qint64 kOwnPid = 42;
const TypingKey kLetter{0, 0, QStringLiteral("a")};

// Gives UTC text with milliseconds, the form in which these tests plant a last nudge: the epoch
// itself becomes 1970-01-01T00:00:00.000Z.
QString iso(WallTime time)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

class TypingNudgeTest : public ::testing::Test
{
protected:
    LocalisationHooks m_localisation;
    VirtualTime m_time;
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_useStore{m_store};
    std::shared_ptr<PillController> m_pill = PillController::make();
    FrontApplication m_front{kWriterPid, QStringLiteral("org.example.Writer")};
    bool m_secure = false;
    bool m_addressable = true;
    std::optional<WallTime> m_lastDictation;
    // Empty until start() installs a handler and again once the monitor is removed. Calling an
    // empty std::function throws, so type() must not be used after the nudge is turned off.
    std::function<void(const TypingKey&)> m_monitor;
    int m_removed = 0;
    // Declared last and so destroyed first, as its callbacks read the fields above through this.
    std::shared_ptr<TypingNudge> m_nudge;

    void SetUp() override
    {
        m_localisation.preferredLanguages = QStringList{"en"};
        m_store->setBool("onboardingDone", true);
        TypingNudgeDesktop desktop;
        desktop.frontApplication = [this] { return std::optional(m_front); };
        desktop.ownPid = kOwnPid;
        desktop.secureFieldFocused = [this] { return m_secure; };
        desktop.focusIsAnotherApplicationsTextInput = [this] { return m_addressable; };
        desktop.lastDictation = [this] { return m_lastDictation; };
        desktop.talkShortcutText = [] { return QStringLiteral("Right Ctrl"); };
        desktop.installKeyMonitor = [this](std::function<void(const TypingKey&)> handler) {
            m_monitor = std::move(handler);
            return std::optional(7);
        };
        desktop.removeKeyMonitor = [this](int) {
            m_monitor = nullptr;
            ++m_removed;
        };
        m_nudge = TypingNudge::make(std::move(desktop), m_pill);
        m_nudge->start();
    }
    // Each key is followed by 0.1 s, the last one too: 40 keys take 4 s, and an advance of 3.1 s
    // after a call leaves 3.2 s between two keys.
    void type(int keys, const TypingKey& key = kLetter)
    {
        for (int i = 0; i < keys; ++i) {
            m_monitor(key);
            m_time.advance(0.1);
        }
    }
    bool nudged() const { return m_pill->isShowingNotice(kTypingNudgeTag); }
    void withdraw() { m_pill->dropNotice(kTypingNudgeTag); }
};

TEST_F(TypingNudgeTest, FortyTypedKeysInOneBurstBringTheNoticeAndAPauseStartsAgain)
{
    type(39);
    m_time.advance(3.1);
    type(1);
    EXPECT_FALSE(nudged()) << "a pause over 3 s starts a new burst";
    // The key after the pause counted as 1, so these bring the burst to 39, one short of the
    // notice.
    type(38);
    EXPECT_FALSE(nudged());
    type(1);
    EXPECT_TRUE(nudged());
    EXPECT_EQ(m_pill->model().phase.text, L("nudge.typing", {"Right Ctrl"}));
    EXPECT_EQ(m_store->integer("typingNudgeCount"), 1);
}

TEST_F(TypingNudgeTest, SubmitKeysResetAndOtherNonTypingKeysAreIgnored)
{
    struct Case
    {
        const char* name;
        TypingKey key;
        bool resets;
    };
    // The submit keys reset the burst even with a modifier held: keypad Enter with command clears
    // it, while command-A merely goes uncounted.
    const std::vector<Case> cases{
        {"Return", {36, 0, QStringLiteral("\r")}, true},
        {"Tab with shift", {48, 0x20000, QStringLiteral("\t")}, true},
        {"keypad Enter with command", {76, 0x100000, QStringLiteral("\x03")}, true},
        {"command-A", {0, 0x100000, QStringLiteral("a")}, false},
        {"control-C", {8, 0x40000, QStringLiteral("c")}, false},
        {"an arrow key", {123, 0, QString(QChar(0xF702))}, false},
        {"Escape", {53, 0, QStringLiteral("\x1b")}, false},
        {"a key that types nothing", {63, 0, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withdraw();
        // Without these removals the nudge of one case would hold back the next. The stored count
        // stays: with no day beside it, it must not block, although the last five cases all nudge.
        m_store->remove("typingNudgeLast");
        m_store->remove("typingNudgeDay");
        m_time.advance(5);
        type(30);
        type(1, c.key);
        // A reset leaves 0, and the 10 letters that follow stay far below 40. An ignored key
        // leaves 30, and the same 10 letters reach 40 and bring the notice.
        EXPECT_EQ(m_nudge->count(), c.resets ? 0 : 30);
        type(10);
        EXPECT_EQ(nudged(), !c.resets);
    }
}

TEST_F(TypingNudgeTest, APasswordFieldStopsTheBurstAndAStaleAnswerIsDropped)
{
    m_secure = true;
    type(80);
    EXPECT_FALSE(nudged());
    EXPECT_EQ(m_nudge->count(), 0);
    m_secure = false;
    m_time.advance(4);
    type(40);
    EXPECT_TRUE(nudged()) << "the next burst counts again";
}

TEST_F(TypingNudgeTest, TheConditionsKeepItRare)
{
    // Taken once for the whole table. A case moves the clock by 4 s of pause and 4 s of typing, so
    // over the 14 cases the planted times shift by less than two minutes against their 2 hours.
    const WallTime start = m_time.wallTime();
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        bool nudges;
    };
    const std::vector<Case> cases{
        {"all conditions hold", [] {}, true},
        {"onboarding not done", [&] { m_store->setBool("onboardingDone", false); }, false},
        {"busy dictating", [&] { m_nudge->isBusy = [] { return true; }; }, false},
        {"a code editor in front", [&] { m_front.bundleId = "com.microsoft.VSCode"; }, false},
        {"its Linux id", [&] { m_front.bundleId = "code"; }, false},
        {"this very program in front", [&] { m_front.pid = kOwnPid; }, false},
        {"a nudge 2 hours ago",
         [&] { m_store->setString("typingNudgeLast", iso(start - std::chrono::hours(2))); }, false},
        {"a last nudge stored in the future",
         [&] { m_store->setString("typingNudgeLast", iso(start + std::chrono::hours(2))); }, false},
        {"a last nudge of the wrong type counts as none",
         [&] { m_store->setInteger("typingNudgeLast", 5); }, true},
        {"two nudges today already",
         [&] {
             m_store->setString("typingNudgeDay", TypingNudge::dayKey(m_time.wallTime()));
             m_store->setInteger("typingNudgeCount", 2);
         },
         false},
        {"two nudges on another day",
         [&] {
             m_store->setString("typingNudgeDay", "2001-1-1");
             m_store->setInteger("typingNudgeCount", 2);
         },
         true},
        {"a dictation 10 minutes ago",
         [&] { m_lastDictation = m_time.wallTime() - std::chrono::minutes(10); }, false},
        {"a dictation 21 minutes ago",
         [&] { m_lastDictation = m_time.wallTime() - std::chrono::minutes(21); }, true},
        {"the focus is no text input", [&] { m_addressable = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A notice left from the case before would make nudged() true. All conditions are put back
        // to favourable before arrange() spoils one, and the 4 s pause after it keeps earlier keys
        // out of the new burst.
        withdraw();
        for (const char* key : {"typingNudgeLast", "typingNudgeDay", "typingNudgeCount"})
            m_store->remove(key);
        m_store->setBool("onboardingDone", true);
        m_nudge->isBusy = [] { return false; };
        m_front = {kWriterPid, QStringLiteral("org.example.Writer")};
        m_lastDictation.reset();
        m_addressable = true;
        c.arrange();
        m_time.advance(4);
        type(40);
        EXPECT_EQ(nudged(), c.nudges);
    }
}

TEST_F(TypingNudgeTest, TheSecondNudgeOfADayWaitsThreeHoursAndThereIsNoThird)
{
    type(40);
    ASSERT_TRUE(nudged());
    withdraw();
    m_time.advance(3600);
    type(40);
    EXPECT_FALSE(nudged());
    m_time.advance(3 * 3600);
    type(40);
    EXPECT_TRUE(nudged());
    EXPECT_EQ(m_store->integer("typingNudgeCount"), 2);
    withdraw();
    // The 40th key comes about 10814 s after the second nudge, past the three hours (10800 s), so
    // the waiting time alone no longer holds a nudge back.
    m_time.advance(3 * 3600 + 10);
    type(40);
    EXPECT_EQ(nudged(), m_store->string("typingNudgeDay") != TypingNudge::dayKey(m_time.wallTime()))
        << "a third comes only on a new day";
}

TEST_F(TypingNudgeTest, TheButtonTurnsTheNudgeOff)
{
    type(40);
    ASSERT_TRUE(nudged());
    m_pill->runNoticeAction();
    EXPECT_EQ(m_pill->model().phase, PillPhase::done(L("nudge.off")));
    // Compares the stored object and not a plain bool, because a missing key would give an invalid
    // QVariant, which differs from a stored false.
    EXPECT_EQ(m_store->object("typingNudge"), QVariant(false));
    EXPECT_FALSE(m_nudge->monitoring());
    EXPECT_EQ(m_removed, 1);
    EXPECT_FALSE(TypingNudge::enabled());
}

TEST(TypingNudgeDay, TheDayKeyHasNoLeadingZeros)
{
    // Noon in local time, well away from a change of day. Month 1 and day 5 are single digits, so
    // padding would show up as 2026-01-05.
    const QDateTime local(QDate(2026, 1, 5), QTime(12, 0));
    EXPECT_EQ(TypingNudge::dayKey(WallTime(std::chrono::milliseconds(local.toMSecsSinceEpoch()))),
              QString("2026-1-5"));
}

} // namespace
} // namespace quillon::pill
