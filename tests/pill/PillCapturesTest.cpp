/*
 * Feeds windows of input events to the pill and follows its capture count, pulse and caption. Each
 * call to noteCapture hands over the whole current window again, so the pill has to recognise by
 * id what it has already counted. Virtual time drives the caption's collapse, while the events
 * carry times of their own that are compared only with the start of the window.
 */
#include "pill/PillController.h"

#include "core/VirtualTime.h"
#include "services/L.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillon::pill {
namespace {

using Kind = InputEvent::Kind;
const QRectF kScreen(0, 0, 1512, 982);
// As the start of a window, minus infinity lies before every event, so none is too old.
constexpr double kAllTime = -std::numeric_limits<double>::infinity();

InputEvent action(Kind kind, double t, double x, std::int64_t id)
{
    InputEvent e;
    e.kind = kind;
    e.t = t;
    e.x = x;
    e.y = 0.5;
    e.id = id;
    if (kind == Kind::click) {
        e.button = QStringLiteral("left");
        e.clickCount = 1;
    }
    // A pointing lasts a second here, so one that starts at 30 ends at 31.
    if (kind == Kind::point)
        e.endT = t + 1;
    return e;
}

class PillCaptures : public ::testing::Test
{
protected:
    LocalisationHooks m_localisation;
    // Members are built in this order and destroyed in reverse, so the virtual clock exists before
    // the pill and outlives it.
    VirtualTime m_time;
    std::shared_ptr<PillController> m_pill = PillController::make();

    void SetUp() override
    {
        m_localisation.preferredLanguages = QStringList{"en"};
        m_pill->setPhase(PillPhase::recording());
    }
    const PillModel& model() const { return m_pill->model(); }
    void note(const std::vector<InputEvent>& window, double since = kAllTime)
    {
        m_pill->noteCapture(window, since, kScreen);
    }
};

TEST_F(PillCaptures, ACaptureCountsAndPulsesOnceAndItsNameFillsTheCaptionInPlace)
{
    std::vector<InputEvent> window{action(Kind::point, 1, 0.4, 1)};
    note(window);
    EXPECT_EQ(model().captures, 1);
    EXPECT_EQ(model().capturePulse, 1);
    EXPECT_EQ(model().captureCaption, L("act.pointPlain"));
    // The same id again is no new capture: the count and the pulse stay at 1.
    note(window);
    EXPECT_EQ(model().capturePulse, 1);

    window[0].element = QStringLiteral("text「Invalid email」");
    note(window);
    EXPECT_EQ(model().captureCaption, L("act.point", {L("capture.quote", {"Invalid email"})}));
    EXPECT_EQ(model().capturePulse, 1);

    // The caption still stands 1.4 seconds after the capture and is gone at 1.6. The name filled
    // in above came at once, so it did not lengthen that time visibly.
    m_time.advance(1.4);
    EXPECT_TRUE(model().captureCaption.has_value());
    m_time.advance(0.2);
    EXPECT_FALSE(model().captureCaption.has_value());
    window[0].element = QStringLiteral("text「Later」");
    note(window);
    EXPECT_FALSE(model().captureCaption.has_value()) << "a collapsed caption never comes back";
}

TEST_F(PillCaptures, ANameReadLateKeepsTheCaptionAtLeastASecondMore)
{
    std::vector<InputEvent> window{action(Kind::click, 4, 0.9, 7)};
    note(window);
    // The name arrives 1.2 seconds after the capture. The caption would have collapsed before 1.6,
    // but it still stands at 1.8 and is gone at 2.3, which fits one more second from the name.
    m_time.advance(1.2);
    window[0].element = QStringLiteral("button「Late」");
    note(window);
    m_time.advance(0.6);
    EXPECT_TRUE(model().captureCaption.has_value()) << "1.8 s after the capture";
    m_time.advance(0.5);
    EXPECT_FALSE(model().captureCaption.has_value());
}

TEST_F(PillCaptures, AClickRightAfterAPointingTakesItsPlaceAndEventsThatLeaveSettleByTheirTime)
{
    note({action(Kind::point, 30, 0.5, 13)}, 21);
    // The click comes half a second after the pointing ended, at the same place. It replaces the
    // pointing, so the count stays at 1, yet it pulses again as a new capture.
    note({action(Kind::point, 30, 0.5, 13), action(Kind::click, 31.5, 0.5, 14)}, 21.5);
    EXPECT_EQ(model().captures, 1);
    EXPECT_EQ(model().capturePulse, 2);
    // The replaced pointing leaves the window while newer than its start: forgotten.
    note({action(Kind::click, 31.5, 0.5, 14)}, 30.5);
    EXPECT_EQ(model().captures, 1);
    // The click leaves it older than the start: it stays counted.
    note({action(Kind::click, 50, 0.1, 15)}, 40);
    EXPECT_EQ(model().captures, 2);
    // Noting the same window again adds nothing: one settled click and one still in the window
    // make 2.
    note({action(Kind::click, 50, 0.1, 15)}, 40);
    EXPECT_EQ(model().captures, 2);
}

TEST_F(PillCaptures, OnlyARecordingOfARealDisplayCountsAndANewOneStartsFromZero)
{
    // This goes to the pill directly because the helper always passes a full screen. A screen of
    // zero width gives no count.
    m_pill->noteCapture({action(Kind::click, 1, 0.1, 1)}, kAllTime, QRectF(0, 0, 0, 982));
    EXPECT_EQ(model().captures, 0);
    note({action(Kind::click, 1, 0.1, 1)});
    EXPECT_EQ(model().captures, 1);
    m_pill->setPhase(PillPhase::processing("…"));
    EXPECT_FALSE(model().captureCaption.has_value());
    // The second click arrives while the pill is processing, so it is not counted and the total of
    // the recording stays.
    note({action(Kind::click, 1, 0.1, 1), action(Kind::click, 12, 0.9, 2)});
    EXPECT_EQ(model().captures, 1);
    m_pill->setPhase(PillPhase::idle());
    m_pill->setPhase(PillPhase::starting());
    // The count is cleared when the next dictation starts, not when the pill goes idle or begins
    // to record. The pulse is not cleared, so it reaches 2 below.
    EXPECT_EQ(model().captures, 0);
    m_pill->setPhase(PillPhase::recording());
    note({action(Kind::click, 1, 0.1, 1)});
    EXPECT_EQ(model().captures, 1);
    EXPECT_EQ(model().capturePulse, 2) << "the same id pulses again in a new dictation";
}

} // namespace
} // namespace quillon::pill
