/*
 * Feeds the cache of event screenshots hand-made events and explicit times, so nothing waits on a
 * real clock. A captureRecent pass stores shots for the events that are due, taking the frame from
 * a noted press or from the capture callback. Recognition and compression are queued and run when
 * a test calls runPending; until then a shot holds its plain image, afterwards a JPEG and the
 * recognised lines.
 */
#include "pointing/LiveShots.h"
#include "core/VirtualTime.h"
#include "platform/sim/SimTextRecognizer.h"

#include <gtest/gtest.h>

using namespace quillon;
using Kind = InputEvent::Kind;

namespace {

InputEvent event(Kind kind, double t, std::optional<double> endT = {})
{
    InputEvent e;
    e.kind = kind;
    e.t = t;
    e.endT = endT;
    return e;
}

QImage frame(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class LiveShotsTest : public ::testing::Test
{
protected:
    VirtualTime m_time;
    platform::sim::SimTextRecognizer m_recognizer;
    platform::ScopedTextRecognizer m_scopedRecognizer{m_recognizer};
    std::shared_ptr<LiveShots> m_shots = LiveShots::make();
    int m_captures = 0;
    QImage m_next = frame(Qt::blue);
    // Counts the call even when m_next is null, and reads m_next at that moment, so a test can
    // swap the frame between passes.
    LiveShots::Capture m_capture = [this](double) {
        ++m_captures;
        return m_next;
    };
};

} // namespace

TEST_F(LiveShotsTest, AnEventIsCapturedOnlyInTheWindowAfterItEnds)
{
    const InputEvent drag = event(Kind::drag, 9.0, 10.0);
    struct Case
    {
        double now;
        bool captured;
    };
    // The captured case has to come last: a stored shot stays, so a later row expecting none would
    // find it. With the end at 10.0, a pass 0.10 s later is too early, 0.56 s too late, and 0.15 s
    // inside the window.
    for (const Case& each : {Case{10.10, false}, Case{10.56, false}, Case{10.15, true}}) {
        SCOPED_TRACE(each.now);
        m_shots->captureRecent({drag}, m_capture, each.now);
        EXPECT_EQ(m_shots->shot(LiveShots::key(drag)).has_value(), each.captured);
    }
    EXPECT_EQ(LiveShots::key(drag), QStringLiteral("drag@9000"));
    // Already captured: the next pass takes nothing.
    m_shots->captureRecent({drag}, m_capture, 10.2);
    EXPECT_EQ(m_captures, 1);
}

TEST_F(LiveShotsTest, OneCapturePerPassAndAClickUsesItsPressFrame)
{
    const InputEvent click = event(Kind::click, 5.0);
    const InputEvent point = event(Kind::point, 4.0, 5.1);
    const InputEvent scroll = event(Kind::scroll, 5.05);
    m_shots->notePress(frame(Qt::red), 5.0);
    // The click takes the red frame noted at its own time, 5.0, while the point and the scroll
    // share the single blue capture.
    m_shots->captureRecent({point, click, scroll}, m_capture, 5.2);
    EXPECT_EQ(m_captures, 1);
    EXPECT_EQ(m_shots->pressCount(), 0u);
    EXPECT_EQ(m_shots->shot(LiveShots::key(click))->image->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(m_shots->shot(LiveShots::key(point))->image->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(m_shots->shot(LiveShots::key(scroll)));

    // No frame yet: the pass ends; events on other displays never get one.
    InputEvent elsewhere = event(Kind::click, 7.0);
    elsewhere.screen = QStringLiteral("LG");
    m_next = QImage();
    m_shots->captureRecent({event(Kind::click, 7.0), elsewhere}, m_capture, 7.1);
    EXPECT_FALSE(m_shots->shot(QStringLiteral("click@7000")));
}

TEST_F(LiveShotsTest, AtMostEightPressFramesTheLatestKept)
{
    for (int i = 0; i < 9; ++i)
        m_shots->notePress(frame(Qt::green), 1.0 + i);
    EXPECT_EQ(m_shots->pressCount(), 8u);
    m_shots->captureRecent({event(Kind::click, 1.0)}, m_capture, 1.1);
    EXPECT_EQ(m_captures, 1); // the first press's frame was dropped
}

TEST_F(LiveShotsTest, BackgroundWorkRecognisesAndCompressesAndAMovedPointIsTakenAgain)
{
    m_recognizer.setLines({{"Hello", QRectF(0, 0, 20, 10), 0.9}});
    InputEvent point = event(Kind::point, 1.0, 2.0);
    m_shots->captureRecent({point}, m_capture, 2.1);
    point.endT = 2.2; // the gesture went on
    // The start is unchanged, so the key is still point@1000 and the new shot replaces the old
    // one. Its captureT is the event's end, 2.2, not the time of the pass, 2.3.
    m_shots->captureRecent({point}, m_capture, 2.3);
    EXPECT_EQ(m_captures, 2);
    m_time.runPending();
    const std::optional<LiveShots::Shot> shot = m_shots->shot(LiveShots::key(point));
    ASSERT_TRUE(shot && shot->jpeg && shot->ocr);
    EXPECT_DOUBLE_EQ(shot->captureT, 2.2);
    EXPECT_FALSE(shot->image);
    const std::optional<LiveShots::Recognized> read = m_shots->recognizeText(point);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->image.size(), QSize(40, 30));
    ASSERT_EQ(read->lines.size(), 1u);
    EXPECT_EQ(read->lines[0].text, QStringLiteral("Hello"));
    // The older end no longer finds a shot.
    point.endT = 2.0;
    EXPECT_FALSE(m_shots->recognizeText(point));
}

TEST_F(LiveShotsTest, AfterTheStopNothingIsCapturedAndStoredShotsAreRead)
{
    const InputEvent click = event(Kind::click, 3.0);
    m_shots->captureRecent({click}, m_capture, 3.1);
    m_shots->stop();
    m_time.runPending(); // the queued work finds the cache stopped
    m_shots->captureRecent({event(Kind::click, 3.2)}, m_capture, 3.3);
    EXPECT_EQ(m_captures, 1);
    // The recognizer was given no lines, so an empty list is its proper answer; what counts is
    // that the shot taken before the stop is still found.
    const std::optional<LiveShots::Recognized> read = m_shots->recognizeText(click);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->lines.empty());
}

// After a quit the background work leaves a shot as it was: its recognition gave up, so it is
// neither given those empty lines nor compressed while the process ends. (A child process: the
// quit cannot be taken back.)
TEST_F(LiveShotsTest, AfterAQuitTheBackgroundWorkLeavesTheShot)
{
    // This style starts the test binary again for the child, so the set-up before EXPECT_EXIT runs
    // there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    m_recognizer.setLines({{"Hello", QRectF(0, 0, 20, 10), 0.9}});
    const InputEvent click = event(Kind::click, 3.0);
    // The order matters: the capture queues the work, the quit comes next, and only then is the
    // queue run. The child reports its verdict as the exit code.
    EXPECT_EXIT(
        {
            m_shots->captureRecent({click}, m_capture, 3.1);
            platform::abandonTextRecognition();
            m_time.runPending();
            const std::optional<LiveShots::Shot> shot = m_shots->shot(LiveShots::key(click));
            std::exit(shot && shot->image && !shot->jpeg && !shot->ocr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
