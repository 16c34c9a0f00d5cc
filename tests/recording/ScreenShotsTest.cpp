/*
 * Checks how ScreenShots names, captures, reuses and deletes pictures of the displays other than
 * the recorded one. Simulated displays stand in for hardware and captures run on virtual time: a
 * capture asked for stays pending until a test runs or advances the clock, so the tests can stop,
 * cancel or fail it in between. Two kinds of picture share the session folder: "press" captures,
 * which are kept, and "lit" captures, which are temporary, limited to ten, and can serve a press
 * under an alias. Results are judged by which files exist, what is pending and which write
 * failures are reported.
 */
#include "recording/ScreenShots.h"

#include "core/Files.h"
#include "core/VirtualTime.h"
#include "platform/sim/SimDisplays.h"
#include "services/SessionFiles.h"
#include "tests/support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::DisplayInfo;

// The name is the prefix, a dash and the time in whole milliseconds: 1.2345 s is 1234.5 ms and
// becomes 1235, while 2.0004999 s is 2000.4999 ms and stays 2000.
TEST(ShotName, RoundsMillisecondsHalvesAwayFromZero)
{
    EXPECT_EQ(ScreenShots::shotName(QStringLiteral("press"), 1.2345), QStringLiteral("press-1235"));
    EXPECT_EQ(ScreenShots::shotName(QStringLiteral("press"), 0.0005), QStringLiteral("press-1"));
    EXPECT_EQ(ScreenShots::shotName(QStringLiteral("press"), 2.0004999),
              QStringLiteral("press-2000"));
    EXPECT_EQ(ScreenShots::shotName(QStringLiteral("lit"), 0), QStringLiteral("lit-0"));
    // Decimal halves that binary stores a hair under still round up.
    EXPECT_EQ(ScreenShots::shotName(QStringLiteral("press"), 1.0005), QStringLiteral("press-1001"));
    // Away from zero also holds below it: -1000.5 ms goes to -1001, where rounding halves up would
    // give -1000.
    EXPECT_EQ(ScreenShots::milliseconds(-1.0005), -1001);
}

class ScreenShotsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_displays.setDisplays({
            {.id = 1,
             .name = QStringLiteral("Main"),
             .bounds = QRectF(0, 0, 800, 600),
             .isMain = true},
            {.id = 2, .name = QStringLiteral("Side"), .bounds = QRectF(800, 0, 640, 480)},
        });
        // The argument is the id of the display to leave out, so this yields "Side", 640×480. The
        // displays must be set first, since front() needs a non-empty list.
        m_other = OtherScreen::list(1).front();
    }
    std::shared_ptr<ScreenShots> make() { return ScreenShots::make(m_dir.path(), {m_other}); }
    bool exists(const std::shared_ptr<ScreenShots>& shots, const QString& name)
    {
        return QFile::exists(shots->fileOf(name));
    }

    // The order of these members matters: m_useDisplays holds on to m_displays, so it has to be
    // built after it and destroyed before it.
    VirtualTime m_time;
    QTemporaryDir m_dir;
    platform::sim::SimDisplays m_displays;
    platform::ScopedDisplays m_useDisplays{m_displays};
    OtherScreen m_other;
};

// Covers four rules of the list at once: the display whose id is passed (5) is left out, so is one
// with infinite bounds (4), the rest are sorted by their left edge (-1920, 0, 1470), and names
// that occur twice get numbers in that order.
TEST_F(ScreenShotsTest, ListsTheOtherDisplaysLeftToRightWithNumberedNames)
{
    m_displays.setDisplays({
        {.id = 1,
         .name = QStringLiteral("Dell"),
         .bounds = QRectF(1470, 0, 1920, 1080),
         .isMain = true},
        {.id = 2, .name = QStringLiteral("Dell"), .bounds = QRectF(-1920, 0, 1920, 1080)},
        {.id = 3,
         .name = QStringLiteral("Built-in"),
         .bounds = QRectF(0, 0, 1470, 956),
         .scale = 2},
        {.id = 4, .name = QStringLiteral("Ghost"), .bounds = QRectF(0, 2000, qInf(), 10)},
        {.id = 5, .name = QStringLiteral("Recorded"), .bounds = QRectF(5000, 0, 100, 100)},
    });
    const auto screens = OtherScreen::list(5);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0].name, QStringLiteral("Dell 1"));
    EXPECT_EQ(screens[1].name, QStringLiteral("Built-in"));
    // 1470×956 at scale 2 is 2940×1912 real pixels. The picture is reduced to roughly the same
    // shape with even sides, while the 1920×1080 displays keep their size.
    EXPECT_EQ(screens[1].pixelSize, QSize(1918, 1248));
    EXPECT_EQ(screens[2].name, QStringLiteral("Dell 2"));
    EXPECT_EQ(screens[2].pixelSize, QSize(1920, 1080));
}

TEST_F(ScreenShotsTest, CapturesAJpegOfTheDisplay)
{
    auto shots = make();
    // The third argument is a delay in seconds, the fourth forces the capture even after a stop.
    shots->capture(QStringLiteral("press-1000"), m_other, 0, false);
    EXPECT_EQ(shots->pending(), 1);
    m_time.runPending();
    EXPECT_EQ(shots->pending(), 0);
    const QImage image(shots->fileOf(QStringLiteral("press-1000")));
    // A missing or unreadable file loads as a null image of size 0×0, so this one check covers
    // both that the file exists and that it shows the 640×480 display.
    EXPECT_EQ(image.size(), QSize(640, 480));
}

TEST_F(ScreenShotsTest, AFileThatCannotBeWrittenIsReported)
{
    // A file where the captures' folder should be: nothing can be written into it.
    QFile blocker(QDir(m_dir.path()).filePath(QStringLiteral(".screens")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Made only once the blocker is in place, so the captures' folder cannot exist by the time the
    // picture is to be written.
    auto shots = make();
    shots->capture(QStringLiteral("press-1000"), m_other, 0, false);
    m_time.runPending();
    const QStringList failures = shots->writeFailures();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("press-1000: ")));
    // A capture of an unplugged display is no write failure.
    m_displays.setUnplugged(2, true);
    shots->capture(QStringLiteral("press-2000"), m_other, 0, false);
    m_time.runPending();
    // Still the one failure from before: reading the list does not empty it, and the failed
    // capture of display 2 adds nothing.
    EXPECT_EQ(shots->writeFailures().size(), 1);
}

// A lit capture can serve an event that came up to 20 ms before it. The one taken at 1.0 s is 10
// ms after the event at 0.99 s, which is accepted, and 30 ms after the one at 0.97 s, which is
// refused.
TEST_F(ScreenShotsTest, TheReuseWindowIsTwentyMillisecondsAfterTheEvent)
{
    auto shots = make();
    shots->captureLit(m_other, 1.0);
    m_time.runPending();
    EXPECT_TRUE(shots->reuseLit(QStringLiteral("press-990"), m_other, 0.99));
    // No clock run is needed here: the lit capture is already written, so the alias exists as soon
    // as reuseLit returns.
    EXPECT_TRUE(exists(shots, QStringLiteral("press-990")));
    EXPECT_FALSE(shots->reuseLit(QStringLiteral("press-970"), m_other, 0.97));
}

TEST_F(ScreenShotsTest, AFailedNewestLitCaptureIsNotReused)
{
    auto shots = make();
    shots->captureLit(m_other, 1.0);
    m_time.runPending();
    // Set after the first capture has run, so that only the second fails. The good one from 1.0 s
    // must not be offered for 1.5 s in its place.
    m_displays.failNextCaptures(1);
    shots->captureLit(m_other, 1.5);
    m_time.runPending();
    EXPECT_FALSE(shots->reuseLit(QStringLiteral("press-1500"), m_other, 1.5));
}

TEST_F(ScreenShotsTest, AnAliasIsServedWhenTheLitCaptureIsWrittenOrCapturedOnItsOwn)
{
    auto shots = make();
    shots->captureLit(m_other, 1.0);
    // True here is a promise, not a finished file: the lit capture is still in flight, and the
    // alias is made when it has been written.
    EXPECT_TRUE(shots->reuseLit(QStringLiteral("press-1000"), m_other, 1.0));
    m_time.runPending();
    EXPECT_TRUE(exists(shots, QStringLiteral("press-1000")));

    // The lit capture fails after the stop: the press is captured on its own, forced.
    shots->captureLit(m_other, 2.0);
    EXPECT_TRUE(shots->reuseLit(QStringLiteral("press-2000"), m_other, 2.0));
    // The stop comes before the failure on purpose. The replacement capture starts after it and
    // would be refused if it were not forced.
    shots->stop();
    // Only one capture fails, so the lit one is lost and the press's own capture, run within the
    // same runPending(), succeeds.
    m_displays.failNextCaptures(1);
    m_time.runPending();
    EXPECT_FALSE(exists(shots, QStringLiteral("lit-2000")));
    EXPECT_TRUE(exists(shots, QStringLiteral("press-2000")));
    EXPECT_EQ(shots->pending(), 0);
}

TEST_F(ScreenShotsTest, TheEleventhLitCaptureDropsTheOldest)
{
    auto shots = make();
    // Fills the limit of ten with lit-0, lit-100 and so on up to lit-900.
    for (int i = 0; i < 10; ++i)
        shots->captureLit(m_other, i * 0.1);
    m_time.runPending();
    EXPECT_TRUE(exists(shots, QStringLiteral("lit-0")));
    shots->captureLit(m_other, 1.0);
    // Written and nobody waits on it: deleted at once.
    EXPECT_FALSE(exists(shots, QStringLiteral("lit-0")));
    m_time.runPending();
    // Takes the session folder rather than an object, so it can clear lit files with no
    // ScreenShots at hand.
    ScreenShots::removeLitFiles(m_dir.path());
    EXPECT_FALSE(exists(shots, QStringLiteral("lit-1000")));
}

// The file behind the link is named just like a lit capture, so only noticing that the folder is a
// link keeps it from being deleted.
TEST_F(ScreenShotsTest, ALinkedScreensFolderIsNotEmptiedThroughTheLink)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("lit-5.jpg"));
    ASSERT_TRUE(writeAtomically(outside, "someone else's file"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), m_dir.filePath(SessionFiles::kStillScreens)));
    ScreenShots::removeLitFiles(m_dir.path());
    EXPECT_TRUE(QFile::exists(outside));
}

// All eleven captures are asked for before any has run, so lit-0 is dropped while in flight and
// with press-0 waiting on it. The order has to be write, serve the alias, then delete: deleting
// first would lose the press. The ten that remain start at lit-100.
TEST_F(ScreenShotsTest, ADroppedLitCaptureInFlightIsDeletedOnceWrittenAfterItsAliases)
{
    auto shots = make();
    shots->captureLit(m_other, 0);
    EXPECT_TRUE(shots->reuseLit(QStringLiteral("press-0"), m_other, 0));
    for (int i = 1; i <= 10; ++i)
        shots->captureLit(m_other, i * 0.1);
    m_time.runPending();
    EXPECT_FALSE(exists(shots, QStringLiteral("lit-0")));
    EXPECT_TRUE(exists(shots, QStringLiteral("press-0")));
    EXPECT_TRUE(exists(shots, QStringLiteral("lit-100")));
}

TEST_F(ScreenShotsTest, CapturesAfterTheStopAreIgnoredUnlessForced)
{
    auto shots = make();
    shots->stop();
    shots->capture(QStringLiteral("press-5"), m_other, 0, false);
    shots->captureLit(m_other, 0.5);
    // The refusal happens at the call, before the clock runs: nothing was queued by either
    // capture.
    EXPECT_EQ(shots->pending(), 0);
    shots->capture(QStringLiteral("press-6"), m_other, 0, true);
    m_time.runPending();
    EXPECT_FALSE(exists(shots, QStringLiteral("press-5")));
    EXPECT_TRUE(exists(shots, QStringLiteral("press-6")));
}

TEST_F(ScreenShotsTest, ADelayedCaptureWaits)
{
    auto shots = make();
    shots->capture(QStringLiteral("press-1"), m_other, 0.15, false);
    m_time.advance(0.1);
    EXPECT_FALSE(exists(shots, QStringLiteral("press-1")));
    // 0.2 s have now passed in all, beyond the 0.15 s delay; after the first step only 0.1 s had.
    m_time.advance(0.1);
    EXPECT_TRUE(exists(shots, QStringLiteral("press-1")));
}

TEST_F(ScreenShotsTest, WithoutScreensNothingIsMadeAndCapturesFail)
{
    auto shots = ScreenShots::make(m_dir.path(), {});
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral(".screens"))).exists());
    shots->capture(QStringLiteral("press-1"), m_other, 0, false);
    m_time.runPending();
    EXPECT_FALSE(exists(shots, QStringLiteral("press-1")));
    // A capture that fails still leaves the pending count, or whoever waits for it to reach zero
    // would wait in vain.
    EXPECT_EQ(shots->pending(), 0);
}

TEST_F(ScreenShotsTest, ACancelRefusesLaterCapturesAndTakesTheLitCapturesAlone)
{
    auto shots = make();
    shots->captureLit(m_other, 0.1);
    shots->capture(QStringLiteral("press-100"), m_other, 0, false);
    m_time.runPending();
    shots->cancel();
    EXPECT_TRUE(shots->isStopped());
    EXPECT_FALSE(exists(shots, QStringLiteral("lit-100")));
    EXPECT_TRUE(exists(shots, QStringLiteral("press-100")));
}

// finish() returns when the last capture is done or after three seconds, whichever is first: a
// delay of 1 s ends it at 1, a delay of 5 s at 3, and with nothing in flight it ends at once. It
// also deletes the lit captures.
TEST_F(ScreenShotsTest, AFinishWaitsUpToThreeSecondsForTheCapturesInFlight)
{
    struct Case
    {
        const char* name;
        std::optional<double> captureDelay; // none: nothing in flight
        double endsAt;
    };
    const Case cases[] = {
        {"nothing in flight", std::nullopt, 0},
        {"a capture due in a second", 1.0, 1.0},
        {"a capture due in five seconds", 5.0, 3.0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir folder;
        auto shots = ScreenShots::make(folder.path(), {m_other});
        shots->captureLit(m_other, 0);
        m_time.runPending();
        if (each.captureDelay)
            shots->capture(QStringLiteral("press-1"), m_other, *each.captureDelay, false);
        const double start = m_time.now();
        // The lambda needs a name: a coroutine reaches its captures through the closure object,
        // which therefore has to outlive the task. A temporary one would leave them dangling.
        const auto finished = [&]() -> Task<double> {
            co_await shots->finish();
            co_return m_time.now() - start;
        };
        const auto outcome = quillon::testing::runInVirtualTime(m_time, finished(), 10, 0.05);
        ASSERT_TRUE(outcome->done);
        EXPECT_NEAR(*outcome->value, each.endsAt, 0.06);
        EXPECT_FALSE(exists(shots, QStringLiteral("lit-0")));
        // Lets the five-second capture, still due two seconds after finish() gave up, come due
        // while its folder exists and before the next case measures its time.
        m_time.advance(5);
    }
}

} // namespace
} // namespace quillon
