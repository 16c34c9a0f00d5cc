// The watch of a pasted field in virtual time, the field played by the test-field hook: when it
// is read, how a burst of typing and a Return are read, how a watch ends and which version of the
// field counts as the user's, confirmed or not.
#include "learning/learner/CorrectionLearner.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimWorkspace.h"
#include "tests/vocabulary/VocabularyFixture.h"
#include "vocabulary/Vocabulary.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

const QString kPasted = QStringLiteral("please ask the team about the budget plan today");
const QString kEdited = QStringLiteral("please ask the team about the Budgetly plan today");
const QString kOther = QStringLiteral("an unrelated page with none of the dictated words");

// Keeps what the watch hands over, as the settling receives it.
struct RecordedSettling : WatchSettling
{
    std::vector<WatchVersion> versions;
    std::vector<std::optional<WatchVersion>> quits;
    void settleWatch(const WatchVersion& version) override { versions.push_back(version); }
    void settleAllAtQuit(const std::optional<WatchVersion>& current) override
    {
        quits.push_back(current);
    }
    std::vector<WatchVersion> finals() const
    {
        std::vector<WatchVersion> out;
        for (const WatchVersion& v : versions)
            if (v.isFinal())
                out.push_back(v);
        return out;
    }
};

class FieldWatch : public ::testing::Test
{
protected:
    FieldWatch()
    {
        m_hooks.testField = [this]() -> std::optional<QString> {
            m_readTimes.push_back(m_time.now());
            if (m_duringRead)
                std::exchange(m_duringRead, {})();
            return m_field;
        };
        m_hooks.trace = [this](const QString& line) { m_trace.append(line); };
    }

    // Pastes, lets the watch find the paste at 1.0 s and forgets the reads so far.
    void pasteAndFind(const std::optional<QString>& folder = QStringLiteral("/sessions/abcd"))
    {
        m_learner->startWatching(kPasted + "\n", folder);
        m_field = kPasted;
        m_time.advance(1.0);
        ASSERT_TRUE(m_learner->isTracking());
        m_readTimes.clear();
    }
    QStringList traced(const QString& prefix) const
    {
        QStringList lines;
        for (const QString& line : m_trace)
            if (line.startsWith(prefix))
                lines.append(line);
        return lines;
    }

    VirtualTime m_time;
    quillon::testing::InstalledVocabulary m_vocabulary;
    platform::sim::SimInputEvents m_events;
    platform::ScopedInputEvents m_scopedEvents{m_events};
    platform::sim::SimWorkspace m_workspace;
    platform::ScopedWorkspace m_scopedWorkspace{m_workspace};
    LearnerHooks m_hooks;
    std::optional<QString> m_field;
    std::function<void()> m_duringRead;
    std::vector<double> m_readTimes;
    QStringList m_trace;
    std::shared_ptr<RecordedSettling> m_settling = std::make_shared<RecordedSettling>();
    std::shared_ptr<CorrectionLearner> m_learner =
        std::make_shared<CorrectionLearner>(CorrectionLearner::Collaborators{m_settling, {}});
};

void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "read " << i;
}

} // namespace

TEST_F(FieldWatch, LooksForThePasteThreeTimesThenGivesUp)
{
    m_learner->startWatching(kPasted, QStringLiteral("/sessions/abcd"));
    m_field = kOther;
    m_time.advance(10);
    expectTimes(m_readTimes, {1.0, 2.2, 3.4});
    EXPECT_FALSE(m_learner->isTracking());
    m_learner->settle(false);
    m_time.advance(5);
    EXPECT_TRUE(m_settling->versions.empty()); // never found: nothing to learn, no record
}

TEST_F(FieldWatch, PollsEveryPointSevenSecondsOnceThePasteIsFound)
{
    m_learner->startWatching(kPasted, std::nullopt);
    m_field = QStringLiteral("older text. ") + kPasted; // a field that held text already
    m_time.advance(1.0);
    ASSERT_TRUE(m_learner->isTracking());
    m_time.advance(2.2);
    expectTimes(m_readTimes, {1.0, 1.7, 2.4, 3.1});
}

TEST_F(FieldWatch, ABurstOfTypingIsReadOnce)
{
    pasteAndFind();
    m_time.advance(0.1); // 1.1: the next timer read is at 1.7
    for (int key = 0; key < 4; ++key) {
        m_learner->keyPressed(false);
        m_time.advance(0.05);
    }
    m_time.advance(0.45); // 1.75
    ASSERT_EQ(traced("按键后补读").size(), 1);
    EXPECT_TRUE(traced("按键后补读")[0].endsWith("seq一致=true"));
    expectTimes(m_readTimes, {1.1 + 0.15 + 0.15, 1.7}); // 0.15 s after the last key
}

TEST_F(FieldWatch, AReturnReportedTwiceIsReadOnce)
{
    pasteAndFind();
    m_time.advance(0.2);        // 1.2
    m_learner->returnPressed(); // the talk-key tap
    m_time.advance(0.2);
    m_learner->keyPressed(true); // the key monitor, 0.2 s later: the same Return
    m_time.advance(0.1);         // 1.5, before the timer read
    expectTimes(m_readTimes, {1.2});
    m_learner->keyPressed(true); // 0.3 s after the first: a new Return
    m_time.advance(0.01);
    EXPECT_EQ(m_readTimes.size(), 2u);
}

TEST_F(FieldWatch, OurOwnKeysAndRepeatedReturnsAreNotTheUsers)
{
    pasteAndFind();
    m_time.advance(0.1);
    m_events.postKey({.keyCode = keycode::kV, .origin = platform::KeyEvent::Origin::thisProcess});
    m_events.postKey({.keyCode = 51, .origin = platform::KeyEvent::Origin::thisProcess});
    m_events.postKey({.keyCode = keycode::kReturnKey, .isRepeat = true});
    m_events.postKey({.keyCode = keycode::kKeypadEnter, .isRepeat = true});
    m_time.advance(0.3);
    EXPECT_TRUE(traced("按键后补读").isEmpty());
    expectTimes(m_readTimes, {}); // no key read, no urgent read; the timer reads at 1.7
    m_events.postKey({.keyCode = 0});
    m_time.advance(0.2);
    EXPECT_EQ(traced("按键后补读").size(), 1);
}

TEST_F(FieldWatch, KeysInOurOwnWindowDoNotCount)
{
    pasteAndFind();
    m_workspace.launch({.bundleId = "org.quillon.app", .pid = QCoreApplication::applicationPid()});
    m_workspace.setFront(QCoreApplication::applicationPid());
    m_events.postKey({.keyCode = 0});
    m_time.advance(0.3);
    EXPECT_TRUE(traced("按键后补读").isEmpty());
}

TEST_F(FieldWatch, AReadOvertakenByAKeyIsDropped)
{
    pasteAndFind();
    m_field = kEdited;
    m_duringRead = [this] { m_learner->keyPressed(false); }; // the timer read at 1.7
    m_time.advance(0.7);
    ASSERT_EQ(m_readTimes.size(), 1u);
    // The field stops answering before the key's own read: the overtaken read never counted,
    // so the last version is still the paste.
    m_field = std::nullopt;
    m_learner->settle(false);
    m_time.advance(0.1);
    ASSERT_EQ(m_settling->finals().size(), 1u);
    EXPECT_EQ(m_settling->finals()[0].text, kPasted);
    EXPECT_TRUE(traced("按键后补读").isEmpty()); // the watch ended before the key's read
}

TEST_F(FieldWatch, AnEditLeftAloneIsEvaluatedLiveOnce)
{
    pasteAndFind();
    m_field = kEdited;
    m_learner->keyPressed(false);
    m_time.advance(1.7);
    ASSERT_EQ(m_settling->versions.size(), 1u);
    const WatchVersion& live = m_settling->versions[0];
    EXPECT_FALSE(live.isFinal());
    EXPECT_TRUE(live.confirmed);
    EXPECT_EQ(live.baseline, kPasted);
    EXPECT_EQ(live.text, kEdited);
    EXPECT_FALSE(live.record);
    m_time.advance(5);
    EXPECT_EQ(m_settling->versions.size(), 1u); // the same version is not judged again
    m_field = kPasted; // back to the paste: judged again, so words learned from it go back
    m_learner->keyPressed(false);
    m_time.advance(2.0);
    ASSERT_EQ(m_settling->versions.size(), 2u);
    EXPECT_EQ(m_settling->versions[1].text, kPasted);
}

TEST_F(FieldWatch, EndsAfterThreeMinutes)
{
    pasteAndFind();
    m_time.advance(CorrectionLearner::kMaxSeconds);
    ASSERT_EQ(m_settling->finals().size(), 1u);
    const WatchVersion last = m_settling->finals()[0];
    ASSERT_TRUE(last.record);
    EXPECT_EQ(last.record->settledBy, "timeout");
    EXPECT_EQ(last.record->dir, "/sessions/abcd");
    EXPECT_TRUE(last.confirmed);
    EXPECT_FALSE(m_learner->isTracking());
    const std::size_t reads = m_readTimes.size();
    m_time.advance(10);
    EXPECT_EQ(m_readTimes.size(), reads); // the poll stopped
}

TEST_F(FieldWatch, TwoMissesInARowEndTheWatch)
{
    struct Case
    {
        const char* name;
        std::optional<QString> field;
        QString reason;
    } cases[] = {
        {"the field emptied", QString(), "cleared"},
        {"the field only blank", QStringLiteral(" \n "), "cleared"},
        {"another text in the field", kOther, "unreadable"},
        {"the field does not answer", std::nullopt, "unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_settling->versions.clear();
        pasteAndFind();
        m_field = c.field;
        m_time.advance(0.7);
        EXPECT_TRUE(m_learner->isTracking()); // one miss is not enough
        m_time.advance(0.7);
        ASSERT_EQ(m_settling->finals().size(), 1u);
        EXPECT_EQ(m_settling->finals()[0].record->settledBy, c.reason);
        EXPECT_EQ(m_settling->finals()[0].text, kPasted); // no final read: the last good one
        EXPECT_EQ(m_readTimes.size(), 2u);
    }
}

TEST_F(FieldWatch, WhichFinalVersionIsConfirmed)
{
    // Each case types the edit at 1.0 s after the find, then does what it says; the watch is then
    // settled (or ends by itself) and the final version judged.
    struct Case
    {
        const char* name;
        std::function<void()> act;
        QString text;
        bool confirmed;
    } cases[] = {
        {"a Return 0.25 s after typing, then the chat empties the field",
         [this] {
             m_time.advance(0.25);
             m_learner->returnPressed();
             m_time.advance(0.01);
             m_field = QString();
             m_time.advance(3);
         },
         kEdited, true},
        {"a Return 0.05 s after typing, then the field empties at once",
         [this] {
             m_time.advance(0.05);
             m_learner->returnPressed();
             m_time.advance(0.01);
             m_field = QString();
             m_time.advance(3);
         },
         kEdited, false},
        {"settled while the user still types",
         [this] {
             m_time.advance(0.5);
             m_learner->settle(false);
             m_time.advance(0.1);
         },
         kEdited, false},
        {"settled with the field left alone for a second",
         [this] {
             m_time.advance(1.0);
             m_learner->settle(false);
             m_time.advance(0.1);
         },
         kEdited, true},
        {"left alone 1.3 s, then the field stops answering",
         [this] {
             m_time.advance(2.5); // read unchanged at 1.7, 2.4 and 3.1 after the find
             m_field = std::nullopt;
             m_time.advance(1.5);
         },
         kEdited, true},
        {"left alone under 1.3 s before it stops answering",
         [this] {
             m_time.advance(0.2);
             m_field = std::nullopt;
             m_time.advance(1.6);
         },
         kEdited, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_settling->versions.clear();
        pasteAndFind();
        m_time.advance(0.05); // off the timer's beat
        m_field = kEdited;
        m_learner->keyPressed(false);
        c.act();
        const auto finals = m_settling->finals();
        ASSERT_EQ(finals.size(), 1u);
        EXPECT_EQ(finals[0].text, c.text);
        EXPECT_EQ(finals[0].confirmed, c.confirmed);
        m_learner->settle(false);
        m_time.advance(2);
    }
}

TEST_F(FieldWatch, ASettleForANewRecordingWaitsOneSecond)
{
    pasteAndFind();
    m_learner->settle(true);
    m_time.advance(0.5);
    EXPECT_TRUE(m_settling->versions.empty());
    EXPECT_FALSE(m_learner->isTracking()); // the final read happened at once
    m_time.advance(0.6);
    ASSERT_EQ(m_settling->finals().size(), 1u);
    EXPECT_EQ(m_settling->finals()[0].record->settledBy, "next_recording");
}

TEST_F(FieldWatch, ANewPasteSettlesTheWatchBefore)
{
    pasteAndFind(std::nullopt);
    m_learner->startWatching(kOther, std::nullopt);
    m_time.advance(0.1);
    ASSERT_EQ(m_settling->finals().size(), 1u);
    EXPECT_FALSE(m_settling->finals()[0].record); // no session folder, no record
}

TEST_F(FieldWatch, QuitHandsOverTheWatchAsItStands)
{
    pasteAndFind();
    m_field = kEdited;
    m_learner->keyPressed(false);
    m_time.advance(0.2);
    m_learner->settleAllAtQuit();
    ASSERT_EQ(m_settling->quits.size(), 1u);
    ASSERT_TRUE(m_settling->quits[0]);
    EXPECT_EQ(m_settling->quits[0]->text, kEdited); // the last read, no final read
    EXPECT_FALSE(m_settling->quits[0]->confirmed);
    EXPECT_EQ(m_settling->quits[0]->record->settledBy, "quit");
    m_time.advance(5);
    EXPECT_TRUE(m_settling->versions.empty());
}

TEST_F(FieldWatch, LearningOffWatchesOnlyWithConsent)
{
    m_vocabulary.settings->setBool("vocabularyAutoLearn", false);
    m_learner->startWatching(kPasted, std::nullopt);
    m_field = kPasted;
    m_time.advance(1.0);
    EXPECT_FALSE(m_learner->isTracking());
    m_hooks.consentOverride = true;
    m_learner->startWatching(kPasted, std::nullopt);
    m_time.advance(1.0);
    EXPECT_TRUE(m_learner->isTracking());
}
