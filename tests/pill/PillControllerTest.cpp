/*
 * Drives the pill through its phases, notices, drags and result card, and reads the outcome from
 * its model. Notices that cannot show at once wait in a queue, which is looked at again when the
 * pill becomes idle or a shown text runs out. Timers run on virtual time, so the tests step to
 * just before and just after a limit. Settings are replaced before a pill is made where the stored
 * dock matters, because the pill reads it when it is created.
 */
#include "pill/PillController.h"

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

class Pill : public ::testing::Test
{
protected:
    VirtualTime m_time;
    std::shared_ptr<PillController> m_pill = PillController::make();

    // Each notice lasts six seconds, which the steps of 6.1 seconds in the tests rely on. The tag
    // is optional and identifies a notice for replacing it or asking about it.
    PillNotice notice(const QString& text, std::optional<std::int64_t> tag = std::nullopt)
    {
        PillNotice made;
        made.text = text;
        made.tag = tag;
        made.seconds = 6;
        return made;
    }
    PillPhase phase() const { return m_pill->model().phase; }
};

TEST_F(Pill, RecordingAgainLeavesTheLevelsAlone)
{
    m_pill->setPhase(PillPhase::recording());
    m_pill->pushLevel(0.7);
    // Entering the phase the pill is already in must not reset the levels, or the 0.7 would be
    // lost.
    m_pill->setPhase(PillPhase::recording());
    EXPECT_EQ(m_pill->model().levels.back(), 0.7);
    EXPECT_EQ(m_pill->model().levels.size(), size_t(kLevelCount));
    m_pill->setPhase(PillPhase::processing("p"));
    // A level pushed outside a recording is ignored, so the last one stays 0.7.
    m_pill->pushLevel(0.9);
    EXPECT_EQ(m_pill->model().levels.back(), 0.7);
}

TEST_F(Pill, ANewDoneTextGetsItsFullTime)
{
    m_pill->showDone("first", 2.5);
    m_time.advance(2);
    // The second text appears at 2 seconds and is due to end at 4.5. It must survive the moment at
    // 2.5 when the first would have ended, so it is checked at 4 and again at 4.6.
    m_pill->showDone("second", 2.5);
    m_time.advance(2);
    EXPECT_EQ(phase(), PillPhase::done("second"));
    m_time.advance(0.6);
    EXPECT_EQ(phase(), PillPhase::idle());
}

TEST_F(Pill, ANoticeShownWhenADictationStartsComesBackAfterItUnlessItDropsOnRecording)
{
    m_pill->showNotice(notice("ordinary"));
    m_pill->setPhase(PillPhase::starting());
    // The start took the notice off the pill but put it back in the queue, where it waits through
    // the recording and the done label.
    EXPECT_EQ(m_pill->pendingNotices().size(), 1u);
    m_pill->setPhase(PillPhase::recording());
    m_pill->showDone("Pasted", 2.5);
    EXPECT_EQ(phase(), PillPhase::done("Pasted"));
    m_time.advance(2.6);
    EXPECT_EQ(phase(), PillPhase::notice("ordinary"));
}

TEST_F(Pill, IdleWhileANoticeShowsKeepsTheNoticeAndTwoPendingShowOneByOne)
{
    m_pill->setPhase(PillPhase::processing("p"));
    m_pill->showNotice(notice("one"));
    m_pill->showNotice(notice("two"));
    m_pill->setPhase(PillPhase::idle());
    EXPECT_EQ(phase(), PillPhase::notice("one"));
    // Asking for idle again must neither dismiss the shown notice nor move on to the next one.
    // Only its own time running out does that.
    m_pill->setPhase(PillPhase::idle());
    EXPECT_EQ(phase(), PillPhase::notice("one"));
    m_time.advance(6.1);
    EXPECT_EQ(phase(), PillPhase::notice("two"));
}

TEST_F(Pill, ASameTagReplacesTheShownNoticeAtOnce)
{
    m_pill->showNotice(notice("old", 5));
    m_pill->showNotice(notice("waiting", 6));
    // The new notice shares tag 5 with the one on show and takes its place without queuing. The
    // notice with tag 6 keeps waiting, which leaves one pending.
    m_pill->showNotice(notice("new", 5));
    EXPECT_EQ(phase(), PillPhase::notice("new"));
    EXPECT_EQ(m_pill->pendingNotices().size(), 1u);
}

TEST_F(Pill, AnUrgentNoticeInterruptsAndTheOtherComesBackWithItsFullTime)
{
    m_pill->showNotice(notice("ordinary"));
    // The ordinary notice has used five of its six seconds when it is interrupted. It comes back
    // at 11 seconds with all six again, so it still shows at 16.6 and is gone at 17.2. With only
    // its remaining second it would have ended by 12.
    m_time.advance(5);
    m_pill->showNotice(notice("urgent"), true);
    EXPECT_EQ(phase(), PillPhase::notice("urgent"));
    m_time.advance(6.1);
    EXPECT_EQ(phase(), PillPhase::notice("ordinary"));
    m_time.advance(5.5);
    EXPECT_EQ(phase(), PillPhase::notice("ordinary"));
    m_time.advance(0.6);
    EXPECT_EQ(phase(), PillPhase::idle());
}

// Only an idle pill (or another notice) gives way to an urgent notice at once: over a done label
// or a dictation under way it waits at the head of the queue, ahead of an ordinary one queued
// before it.
TEST_F(Pill, AnUrgentNoticeWaitsAtTheHeadWhileThePillIsBusy)
{
    struct Case
    {
        const char* label;
        std::function<void(PillController&)> before;
        bool urgent;
        bool shownAtOnce;
    };
    const auto pasted = [](PillController& pill) { pill.showDone("Pasted", 2.5); };
    const auto recording = [](PillController& pill) { pill.setPhase(PillPhase::recording()); };
    const auto processing = [](PillController& pill) {
        pill.setPhase(PillPhase::processing("p"));
    };
    const auto idle = [](PillController&) {};
    const std::vector<Case> cases = {
        {"urgent over a shown notice", idle, true, true},
        {"urgent over the done label", pasted, true, false},
        {"ordinary over the done label", pasted, false, false},
        {"urgent while recording", recording, true, false},
        {"urgent while processing", processing, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh pill for each case keeps notices and timers of the case before out of this one.
        m_pill = PillController::make();
        c.before(*m_pill);
        // The phase is taken before any notice is sent, since a busy pill is expected to keep
        // exactly this one.
        const PillPhase was = phase();
        m_pill->showNotice(notice("earlier"), false);
        m_pill->showNotice(notice("news"), c.urgent);
        EXPECT_EQ(phase(), c.shownAtOnce ? PillPhase::notice("news") : was);
        // Going idle releases the queue. In the first case the news is already on show, and the
        // call leaves it there.
        m_pill->setPhase(PillPhase::idle());
        EXPECT_EQ(phase(), PillPhase::notice(c.urgent ? "news" : "earlier"))
            << "the wrong notice showed once idle";
    }
}

TEST_F(Pill, APendingNoticeIsPresentButNotShownWhileRecording)
{
    m_pill->setPhase(PillPhase::recording());
    m_pill->showNotice(notice("later", 9));
    // hasNotice also finds a notice that is still waiting, while isShowingNotice asks only about
    // the one on the pill.
    EXPECT_TRUE(m_pill->hasNotice(9));
    EXPECT_FALSE(m_pill->isShowingNotice(9));
}

TEST_F(Pill, TheActionAnswerShowsAsDoneText)
{
    PillNotice asking = notice("question", 3);
    asking.ask = true;
    asking.action = "Add";
    asking.perform = [] { return QStringLiteral("Added"); };
    m_pill->showNotice(asking);
    // The model's callback is called directly, as a press on the notice's button. The string that
    // perform returns becomes the done text, which is still there after 1.7 seconds and gone after
    // 1.9.
    m_pill->model().onNoticeAction();
    EXPECT_EQ(phase(), PillPhase::done("Added"));
    m_time.advance(1.7);
    EXPECT_EQ(phase(), PillPhase::done("Added"));
    m_time.advance(0.2);
    EXPECT_EQ(phase(), PillPhase::idle());
}

TEST_F(Pill, NoticeWidths)
{
    EXPECT_EQ(noticeWidth(200, std::nullopt, false), 272);
    // This call and the next differ only in the last flag, which makes the result 476 instead of
    // 636 for the same first two values.
    EXPECT_EQ(noticeWidth(500, 40, true), 476);
    EXPECT_EQ(noticeWidth(500, 40, false), 636);
}

TEST_F(Pill, TimeTextAndDocks)
{
    PillModel model;
    // Minutes are not carried into hours, so 3600 seconds read as 60:00, and seconds are padded to
    // two digits.
    for (const auto& [seconds, text] :
         std::vector<std::pair<int, QString>>{{0, "0:00"}, {75, "1:15"}, {3600, "60:00"}}) {
        model.elapsed = seconds;
        EXPECT_EQ(model.timeText(), text);
    }
    EXPECT_EQ(dockFromName("left"), PillDock::left);
    EXPECT_EQ(dockFromName("right"), PillDock::right);
    // A name that is neither side falls back to the bottom.
    EXPECT_EQ(dockFromName("top"), PillDock::bottom);
}

} // namespace
} // namespace quillon::pill

namespace quillon::pill {
namespace {

TEST(PillDrag, TheDropIsStoredAndTheButtonsWaitAMomentAfterIt)
{
    VirtualTime time;
    auto store = std::make_shared<platform::MemoryDefaults>();
    // This has to stand before the first pill is made, so that the pill reads its dock from this
    // store.
    platform::ScopedSettings useIt(store);
    store->setString("pillDock", "sideways");
    // An unknown stored name falls back to the bottom without stopping the pill from being made.
    // The next value is stored before another pill is created, which then picks it up.
    EXPECT_EQ(PillController::make()->model().dock, PillDock::bottom);
    store->setString("pillDock", "right");
    auto pill = PillController::make();
    EXPECT_EQ(pill->model().dock, PillDock::right);

    pill->beginDrag();
    EXPECT_TRUE(pill->model().suppressTap);
    pill->endDrag(PillDock::left);
    EXPECT_EQ(store->string("pillDock"), QString("left"));
    EXPECT_EQ(pill->model().dock, PillDock::left);
    // Taps stay suppressed for a moment after the drop, so the release that ends a drag does not
    // also press a button: still at 0.3 seconds, no longer at 0.4.
    time.advance(0.3);
    EXPECT_TRUE(pill->model().suppressTap);
    time.advance(0.1);
    EXPECT_FALSE(pill->model().suppressTap);

    pill->beginDrag();
    pill->endDrag(std::nullopt);
    EXPECT_EQ(store->string("pillDock"), QString("left")) << "no screen: the last dock stays";
}

} // namespace
} // namespace quillon::pill

namespace quillon::pill {
namespace {

// A dictation start learns from the card's edits a second later, a drag at once.
TEST(PillResultCard, ADictationStartOrADragClosesTheOpenCardOnce)
{
    VirtualTime time;
    auto pill = PillController::make();
    std::vector<double> closedLearningAfter;
    // The closer records the delay it is given, so the length of the list also tells how often a
    // card was closed.
    pill->setResultCardCloser(
        [&](Seconds learnAfter) { closedLearningAfter.push_back(learnAfter.count()); });
    pill->showResultCard("Text", "/sessions/a");
    pill->setPhase(PillPhase::starting());
    EXPECT_EQ(closedLearningAfter, std::vector<double>{1.0});
    // Closing also forgets the session, which is why the move to recording below finds no card and
    // calls the closer no second time.
    EXPECT_FALSE(pill->resultCardSession().has_value());
    pill->setPhase(PillPhase::recording());
    EXPECT_EQ(closedLearningAfter.size(), 1u) << "no card, nothing more to close";
    pill->setPhase(PillPhase::idle());
    pill->showResultCard("Text", "/sessions/b");
    pill->beginDrag();
    // The drag adds a delay of 0 to the 1 second that the dictation start passed.
    EXPECT_EQ(closedLearningAfter, (std::vector<double>{1.0, 0.0}));
    pill->endDrag(std::nullopt);
}

} // namespace
} // namespace quillon::pill
