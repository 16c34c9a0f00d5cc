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

QString iso(WallTime time)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

class TypingNudgeTest : public ::testing::Test
{
protected:
    LocalisationHooks localisation;
    VirtualTime time;
    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings useStore{store};
    std::shared_ptr<PillController> pill = PillController::make();
    FrontApplication front{kWriterPid, QStringLiteral("org.example.Writer")};
    bool secure = false;
    bool addressable = true;
    std::optional<WallTime> lastDictation;
    std::function<void(const TypingKey&)> monitor;
    int removed = 0;
    std::shared_ptr<TypingNudge> nudge;

    void SetUp() override
    {
        localisation.preferredLanguages = QStringList{"en"};
        store->setBool("onboardingDone", true);
        TypingNudgeDesktop desktop;
        desktop.frontApplication = [this] { return std::optional(front); };
        desktop.ownPid = kOwnPid;
        desktop.secureFieldFocused = [this] { return secure; };
        desktop.focusIsAnotherApplicationsTextInput = [this] { return addressable; };
        desktop.lastDictation = [this] { return lastDictation; };
        desktop.talkShortcutText = [] { return QStringLiteral("Right Ctrl"); };
        desktop.installKeyMonitor = [this](std::function<void(const TypingKey&)> handler) {
            monitor = std::move(handler);
            return std::optional(7);
        };
        desktop.removeKeyMonitor = [this](int) {
            monitor = nullptr;
            ++removed;
        };
        nudge = TypingNudge::make(std::move(desktop), pill);
        nudge->start();
    }
    void type(int keys, const TypingKey& key = kLetter)
    {
        for (int i = 0; i < keys; ++i) {
            monitor(key);
            time.advance(0.1);
        }
    }
    bool nudged() const { return pill->isShowingNotice(kTypingNudgeTag); }
    void withdraw() { pill->dropNotice(kTypingNudgeTag); }
};

TEST_F(TypingNudgeTest, FortyTypedKeysInOneBurstBringTheNoticeAndAPauseStartsAgain)
{
    type(39);
    time.advance(3.1);
    type(1);
    EXPECT_FALSE(nudged()) << "a pause over 3 s starts a new burst";
    type(38);
    EXPECT_FALSE(nudged());
    type(1);
    EXPECT_TRUE(nudged());
    EXPECT_EQ(pill->model().phase.text, L("nudge.typing", {"Right Ctrl"}));
    EXPECT_EQ(store->integer("typingNudgeCount"), 1);
}

TEST_F(TypingNudgeTest, SubmitKeysResetAndOtherNonTypingKeysAreIgnored)
{
    struct Case
    {
        const char* name;
        TypingKey key;
        bool resets;
    };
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
        store->remove("typingNudgeLast");
        store->remove("typingNudgeDay");
        time.advance(5);
        type(30);
        type(1, c.key);
        EXPECT_EQ(nudge->count(), c.resets ? 0 : 30);
        type(10);
        EXPECT_EQ(nudged(), !c.resets);
    }
}

TEST_F(TypingNudgeTest, APasswordFieldStopsTheBurstAndAStaleAnswerIsDropped)
{
    secure = true;
    type(80);
    EXPECT_FALSE(nudged());
    EXPECT_EQ(nudge->count(), 0);
    secure = false;
    time.advance(4);
    type(40);
    EXPECT_TRUE(nudged()) << "the next burst counts again";
}

TEST_F(TypingNudgeTest, TheConditionsKeepItRare)
{
    const WallTime start = time.wallTime();
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        bool nudges;
    };
    const std::vector<Case> cases{
        {"all conditions hold", [] {}, true},
        {"onboarding not done", [&] { store->setBool("onboardingDone", false); }, false},
        {"busy dictating", [&] { nudge->isBusy = [] { return true; }; }, false},
        {"a code editor in front", [&] { front.bundleId = "com.microsoft.VSCode"; }, false},
        {"its Linux id", [&] { front.bundleId = "code"; }, false},
        {"this very program in front", [&] { front.pid = kOwnPid; }, false},
        {"a nudge 2 hours ago",
         [&] { store->setString("typingNudgeLast", iso(start - std::chrono::hours(2))); }, false},
        {"a last nudge stored in the future",
         [&] { store->setString("typingNudgeLast", iso(start + std::chrono::hours(2))); }, false},
        {"a last nudge of the wrong type counts as none",
         [&] { store->setInteger("typingNudgeLast", 5); }, true},
        {"two nudges today already",
         [&] {
             store->setString("typingNudgeDay", TypingNudge::dayKey(time.wallTime()));
             store->setInteger("typingNudgeCount", 2);
         },
         false},
        {"two nudges on another day",
         [&] {
             store->setString("typingNudgeDay", "2001-1-1");
             store->setInteger("typingNudgeCount", 2);
         },
         true},
        {"a dictation 10 minutes ago",
         [&] { lastDictation = time.wallTime() - std::chrono::minutes(10); }, false},
        {"a dictation 21 minutes ago",
         [&] { lastDictation = time.wallTime() - std::chrono::minutes(21); }, true},
        {"the focus is no text input", [&] { addressable = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withdraw();
        for (const char* key : {"typingNudgeLast", "typingNudgeDay", "typingNudgeCount"})
            store->remove(key);
        store->setBool("onboardingDone", true);
        nudge->isBusy = [] { return false; };
        front = {kWriterPid, QStringLiteral("org.example.Writer")};
        lastDictation.reset();
        addressable = true;
        c.arrange();
        time.advance(4);
        type(40);
        EXPECT_EQ(nudged(), c.nudges);
    }
}

TEST_F(TypingNudgeTest, TheSecondNudgeOfADayWaitsThreeHoursAndThereIsNoThird)
{
    type(40);
    ASSERT_TRUE(nudged());
    withdraw();
    time.advance(3600);
    type(40);
    EXPECT_FALSE(nudged());
    time.advance(3 * 3600);
    type(40);
    EXPECT_TRUE(nudged());
    EXPECT_EQ(store->integer("typingNudgeCount"), 2);
    withdraw();
    time.advance(3 * 3600 + 10);
    type(40);
    EXPECT_EQ(nudged(), store->string("typingNudgeDay") != TypingNudge::dayKey(time.wallTime()))
        << "a third comes only on a new day";
}

TEST_F(TypingNudgeTest, TheButtonTurnsTheNudgeOff)
{
    type(40);
    ASSERT_TRUE(nudged());
    pill->runNoticeAction();
    EXPECT_EQ(pill->model().phase, PillPhase::done(L("nudge.off")));
    EXPECT_EQ(store->object("typingNudge"), QVariant(false));
    EXPECT_FALSE(nudge->monitoring());
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(TypingNudge::enabled());
}

TEST(TypingNudgeDay, TheDayKeyHasNoLeadingZeros)
{
    const QDateTime local(QDate(2026, 1, 5), QTime(12, 0));
    EXPECT_EQ(TypingNudge::dayKey(WallTime(std::chrono::milliseconds(local.toMSecsSinceEpoch()))),
              QString("2026-1-5"));
}

} // namespace
} // namespace quillon::pill
