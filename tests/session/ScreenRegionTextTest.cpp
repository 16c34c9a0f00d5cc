/*
 * Checks which part of the screen is chosen for reading from the focus and window rectangles, and
 * when the text recognised there is returned or refused. The rectangle cases are a plain table.
 * The recognition cases first load lines and windows into a simulated desktop, then call ocrLines
 * with a region and a deadline given as a point in time. Where nothing may be captured, the
 * capture count is checked beside the empty result.
 */
#include "session/ScreenRegionText.h"

#include "core/VirtualTime.h"
#include "platform/Process.h"
#include "tests/support/SimScreenDesktop.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(ScreenRegionText, TheRegionAboveTheFocus)
{
    struct Case
    {
        const char* label;
        std::optional<QRectF> focus;
        std::optional<QRectF> window;
        std::optional<QRectF> expected;
    };
    const QRectF window(0, 0, 1200, 900);
    // A region ends at the focus's top, reaches 600 points up and is 40 wider on each side: a
    // field at x 400, y 800, width 600 gives x 360, y 200, width 680. With only a window of 1200
    // by 900, it runs from x 384 to the right edge and from y 60 to 675.
    const Case cases[] = {
        {"above a one-line field", QRectF(400, 800, 600, 40), window, QRectF(360, 200, 680, 600)},
        {"a tall editor is its own region", QRectF(100, 100, 800, 700), window,
         QRectF(100, 100, 800, 700)},
        {"window only", std::nullopt, window, QRectF(384, 60, 816, 615)},
        {"too close to the window's top", QRectF(400, 20, 600, 30), window, std::nullopt},
        {"no window: 600 points up", QRectF(400, 100, 600, 40), std::nullopt,
         QRectF(360, -500, 680, 600)},
        {"nothing to go by", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(ScreenContext::ocrRect(each.focus, each.window), each.expected);
    }
}

class RegionRecognition : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    VirtualTime m_time;
    // Spans x 100 to 500 and y 100 to 300; the window bounds in the tests are chosen to overlap or
    // miss it.
    const QRectF m_region{100, 100, 400, 200};
};

TEST_F(RegionRecognition, TheRegionsLinesComeBackInReadingOrder)
{
    // Given lower line first, so the expected order can only come from the positions.
    recognizer.setLines(
        {{"second", QRectF(0, 50, 100, 20), 0.9}, {"first", QRectF(0, 0, 100, 20), 0.9}});
    listWindows({{.pid = 4242, .owner = "Chat", .bounds = QRectF(0, 0, 800, 600)}});
    EXPECT_EQ(ScreenContext::ocrLines(m_region, m_time.now() + 1.0),
              (QStringList{"first", "second"}));
}

TEST_F(RegionRecognition, OwnAndPasswordManagerWindowsOverTheRegionRefuseIt)
{
    recognizer.setLines({{"secret", QRectF(0, 0, 100, 20), 0.9}});
    const testing::ListedWindow cases[] = {
        {.pid = platform::process::currentPid(),
         .owner = "Quillon",
         .bounds = QRectF(150, 150, 50, 50),
         .layer = 1000},
        {.pid = 4343, .owner = "KeePassXC", .bounds = QRectF(0, 0, 300, 300)},
    };
    for (const testing::ListedWindow& over : cases) {
        listWindows({over});
        EXPECT_TRUE(ScreenContext::ocrLines(m_region, m_time.now() + 1.0).isEmpty());
    }
    // Read after both refusals and before the permitted call below, so zero proves that neither
    // window let a capture start.
    EXPECT_EQ(displays.captureCount(), 0);
    // Beside the region they do not matter.
    listWindows({{.pid = 4343, .owner = "KeePassXC", .bounds = QRectF(900, 900, 100, 100)}});
    EXPECT_EQ(ScreenContext::ocrLines(m_region, m_time.now() + 1.0), QStringList{"secret"});
}

TEST_F(RegionRecognition, NoTimeLeftNoCapture)
{
    recognizer.setLines({{"late", QRectF(0, 0, 100, 20), 0.9}});
    // A deadline equal to the present moment already counts as passed.
    EXPECT_TRUE(ScreenContext::ocrLines(m_region, m_time.now()).isEmpty());
    EXPECT_EQ(displays.captureCount(), 0);
    // A region off every display is cut to nothing.
    EXPECT_TRUE(ScreenContext::ocrLines(QRectF(5000, 5000, 400, 200), m_time.now() + 1).isEmpty());
}

// The deadline bounds the start of the recognition, not its end: a recognition started in time
// that ends past the deadline still gives its lines. On the real clock, since the recognition
// runs on the reading thread.
TEST(RegionRecognitionOnTheClock, ARecognitionStartedInTimeCountsWhenItEndsLate)
{
    testing::SimScreenDesktop desktop;
    const double deadline = currentClock().uptime() + 1.0;
    desktop.recognizer.setResponder([deadline](const QImage&) {
        // Holds the recognition until the clock is past the deadline, so it is certain to end
        // late.
        while (currentClock().uptime() <= deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::vector<platform::RecognizedLine>{{"late", QRectF(0, 0, 100, 20), 0.9}};
    });
    EXPECT_EQ(ScreenContext::ocrLines(QRectF(100, 100, 400, 200), deadline), QStringList{"late"});
    EXPECT_EQ(desktop.recognizer.recognitionCount(), 1);
}

} // namespace
} // namespace quillon
