// The paste keystroke and its follow-up steps in virtual time: the target application is a
// scripted reader that reads the pasteboard some time after each keystroke, or never.
#include "paste/PasteController.h"

#include "core/VirtualTime.h"
#include "paste/WebImageMemory.h"
#include "tests/support/SimPasteDesktop.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
namespace Type = platform::PasteboardType;
using Blindness = PasteController::Blindness;
using Mode = PasteController::Mode;

namespace {

const QString kSlack = "com.tinyspeck.slackmacgap";
const QString kChrome = "com.google.Chrome";
constexpr qint64 kFrontPid = 300;

// One pasteboard type as the application saw it. The time is the raw virtual clock, which starts
// its tests at 100, while m_posts has that start subtracted.
struct Reading
{
    double at;
    QString type;
    QByteArray bytes;
    Mode mode;
};

class PasteStepsTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the controller, made from
    // m_board, goes before the board and the clock.
    VirtualTime m_time;
    quillon::testing::SimPasteDesktop m_desktop;
    platform::sim::SimPasteboard& m_board = m_desktop.board;
    platform::sim::SimWorkspace& m_workspace = m_desktop.workspace;
    platform::sim::SimInputEvents& m_keys = m_desktop.events;
    // When each keystroke was posted, seconds after the start.
    std::vector<double> m_posts;
    QTemporaryDir m_folder;
    std::shared_ptr<PasteController> m_controller = PasteController::make(m_board);
    std::vector<Reading> m_readings;
    // Seconds after each keystroke at which the application reads; none: it never reads.
    std::vector<std::optional<double>> m_readDelays;

    void SetUp() override
    {
        // Each test gets its own file in the temporary folder, so no remembered image outcome
        // passes from one test to the next.
        WebImageMemory::useFile(m_folder.filePath("web-images.json"));
        // Pasting starts at 100 on the clock; the keystroke handler takes the same 100 off again.
        m_time.advance(100);
        m_workspace.launch({.bundleId = kSlack, .pid = kFrontPid});
        m_workspace.setFront(kFrontPid);
        m_time.runPending();
        // The position of a keystroke picks its delay. Past the end of m_readDelays the delay is
        // 0, so a test lists only the delays that matter, and an empty entry means no read at all.
        m_keys.setOnKeystroke([this](const platform::sim::SimInputEvents::Keystroke&) {
            m_posts.push_back(m_time.now() - 100);
            const std::size_t index = m_posts.size() - 1;
            const std::optional<double> delay =
                index < m_readDelays.size() ? m_readDelays[index] : std::optional<double>(0);
            if (!delay)
                return;
            // Even a delay of 0 goes through the executor, so the read is a task of its own and
            // not part of the controller's call that posts the key.
            mainExecutor().postAfter(Seconds(*delay), [this] { readAll(); });
        });
    }

    // Adds one reading for each type on the board except the transient marker. Reading under
    // kFrontPid makes it count as the target application's read. The mode is taken after the read,
    // and missing data is stored as empty bytes.
    void readAll()
    {
        for (const QString& type : m_board.types()) {
            if (type == Type::kTransient)
                continue;
            const auto bytes = m_board.readAs(type, kFrontPid);
            m_readings.push_back(
                {m_time.now(), type, bytes.value_or(QByteArray()), m_controller->mode()});
        }
    }

    std::vector<double> pasteTimes() const { return m_posts; }

    QString shot(const QString& name)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }

    PasteTarget slackTarget(QStringList files, std::vector<PasteStep> steps = {})
    {
        return PasteTarget{.name = "Slack",
                           .bundleIDs = {kSlack},
                           .text = "the text",
                           .files = std::move(files),
                           .steps = std::move(steps)};
    }

    // Puts a result with this single target on the board and runs the queued work, so that a
    // following paste starts from a settled state.
    void setTarget(const PasteTarget& target)
    {
        m_controller->set({.agentText = "agent text", .targets = {target}});
        m_time.runPending();
    }

    // Arms auto-pasting first, because the tests watch when the controller switches it off. The
    // key is expected to go to kFrontPid, the application SetUp brought to the front.
    bool paste(const PasteTarget& target, Blindness blindness = Blindness::normal)
    {
        m_controller->setAutoPasting(true);
        return m_controller->pressPaste(target, blindness, kFrontPid, std::nullopt);
    }
};

TEST_F(PasteStepsTest, AChatTargetsFilesFollowItsTextAndTheResultComesBack)
{
    const PasteTarget target = slackTarget({shot("1.jpg"), shot("2.jpg")});
    setTarget(target);
    ASSERT_TRUE(paste(target));
    // The read comes at 0 s and the files are due at 0.25 s, so at 0.2 s there must still be one
    // keystroke.
    m_time.advance(0.2);
    ASSERT_FALSE(m_readings.empty());
    EXPECT_EQ(m_readings[0].bytes, "the text");
    EXPECT_EQ(pasteTimes().size(), 1u);
    m_time.advance(0.06); // 0.25 s after the read
    ASSERT_EQ(pasteTimes().size(), 2u);
    EXPECT_NEAR(pasteTimes()[1], 0.25, 1e-9);
    EXPECT_EQ(m_controller->mode(), Mode::files("Slack"));
    // Each of the two files is a pasteboard item of its own.
    EXPECT_EQ(m_board.itemCount(), 2u);
    EXPECT_TRUE(m_controller->autoPasting());
    m_time.advance(1.0);
    EXPECT_EQ(m_controller->mode(), Mode::combined());
    EXPECT_FALSE(m_controller->autoPasting());
}

TEST_F(PasteStepsTest, StepsWaitForEachReadOrItsTimeout)
{
    const QString one = shot("1.jpg");
    const PasteTarget target =
        slackTarget({one}, {PasteStep::ofText("first"), PasteStep::ofText("second"),
                            PasteStep::ofFiles({one}), PasteStep::ofText("last")});
    setTarget(target);
    // The text is read at once, the second text at once, the files never, the last at once.
    m_readDelays = {0, 0, std::nullopt, 0};
    ASSERT_TRUE(paste(target));
    m_time.advance(10);
    const std::vector<double> times = pasteTimes();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_NEAR(times[1], 0.2, 1e-9) << "after the first read: the sequence delay";
    EXPECT_NEAR(times[2], 0.2 + 0.15, 1e-9) << "a text step settles 0.15 s after its read";
    EXPECT_NEAR(times[3], 0.35 + 1.2, 1e-9) << "an unread files step times out at 1.2 s";
    EXPECT_EQ(m_readings[0].bytes, "first");
    EXPECT_EQ(m_readings[1].bytes, "second");
    // Steps count from 0, so the second text is step 1.
    EXPECT_EQ(m_readings[1].mode, Mode::ofStep("Slack", 1));
    // The files step is never read and adds no reading, so the last entry belongs to the fourth
    // keystroke.
    EXPECT_EQ(m_readings.back().bytes, "last");
    EXPECT_EQ(m_controller->mode(), Mode::combined()) << "the whole result is back at the end";
    EXPECT_FALSE(m_controller->autoPasting());
}

TEST_F(PasteStepsTest, AFileStepReadLateStartsTheNextStepOnlyOnce)
{
    const QString one = shot("1.jpg");
    const PasteTarget target = slackTarget(
        {one}, {PasteStep::ofText("first"), PasteStep::ofFiles({one}), PasteStep::ofText("x")});
    setTarget(target);
    // The files are read 1.0 s after their key, inside the 1.2 s limit, but the settle time after
    // that read would end beyond it. The timeout therefore starts the last step, and the settle
    // ending later must not start it again: three keystrokes in ten seconds, not four.
    m_readDelays = {0, 1.0, 0};
    ASSERT_TRUE(paste(target));
    m_time.advance(10);
    const std::vector<double> times = pasteTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[2] - times[1], 1.2, 1e-9) << "the timeout beats the read plus its settle";
}

TEST_F(PasteStepsTest, ABlindPasteWaitsForALateReadUntilNinePointEightSeconds)
{
    const PasteTarget target = slackTarget({shot("1.jpg")});
    setTarget(target);
    // Later than the 1.8 s at which the controller stops waiting visibly, earlier than the 9.8 s
    // at which it stops listening.
    m_readDelays = {5.0};
    ASSERT_TRUE(paste(target, Blindness::blind));
    EXPECT_TRUE(m_controller->blindPending());
    m_time.advance(1.9);
    EXPECT_FALSE(m_controller->autoPasting()) << "given up at 1.8 s, still listening";
    m_time.advance(3.2); // the read at 5 s
    EXPECT_TRUE(m_controller->autoPasting());
    // The clock is now at 5.4 s, past the 5.25 s at which the files are due.
    m_time.advance(0.3);
    EXPECT_EQ(pasteTimes().size(), 2u) << "the files go 0.25 s after the late read";
    EXPECT_FALSE(m_controller->blindPending());
}

TEST_F(PasteStepsTest, ABlindReadAfterTheDeadlineContinuesNothing)
{
    const PasteTarget target = slackTarget({shot("1.jpg")});
    setTarget(target);
    m_readDelays = {10.0};
    ASSERT_TRUE(paste(target, Blindness::blind));
    // Between the deadline at 9.8 s and the read at 10 s, so the flag was cleared by time and not
    // by the read.
    m_time.advance(9.9);
    EXPECT_FALSE(m_controller->blindPending()) << "cleared at the deadline";
    // The read has happened by now, yet the files were not sent after it.
    m_time.advance(5);
    EXPECT_EQ(pasteTimes().size(), 1u);
}

TEST_F(PasteStepsTest, ANewDictationDropsTheOlderSequencesContinuations)
{
    const QString one = shot("1.jpg");
    const PasteTarget target =
        slackTarget({one}, {PasteStep::ofText("first"), PasteStep::ofText("second")});
    setTarget(target);
    m_readDelays = {0.1};
    ASSERT_TRUE(paste(target));
    // The read came at 0.1 s and the second text is due at 0.3 s, so the new dictation arrives
    // while that continuation is already waiting.
    m_time.advance(0.15); // read, waiting out its delay
    m_controller->set({.agentText = "newer dictation"});
    // Counted after the new result is written, so a later change could only come from the older
    // sequence.
    const qint64 count = m_board.changeCount();
    m_time.advance(5);
    EXPECT_EQ(pasteTimes().size(), 1u) << "no key for the stale sequence";
    EXPECT_EQ(m_board.changeCount(), count) << "and no write";
    EXPECT_EQ(m_board.read(Type::kString), "newer dictation");
}

TEST_F(PasteStepsTest, AUserCopyDuringTheFilesEndsQuietly)
{
    const PasteTarget target = slackTarget({shot("1.jpg")});
    setTarget(target);
    ASSERT_TRUE(paste(target));
    m_time.advance(0.3);
    ASSERT_EQ(m_controller->mode(), Mode::files("Slack"));
    // The files are on the board and the return of the whole result is still ahead, so the foreign
    // write falls between two writes of the controller. Both later writes must notice that the
    // board is no longer theirs.
    m_board.foreignWrite({{Type::kString, "user copy"}});
    m_time.advance(61);
    EXPECT_EQ(m_board.read(Type::kString), "user copy") << "neither the put-back nor the restore";
}

TEST_F(PasteStepsTest, NoKeystrokeWhenTheExpectedApplicationLeftTheFront)
{
    const PasteTarget target = slackTarget({});
    setTarget(target);
    m_controller->setAffix({" ", ""});
    m_workspace.launch({.bundleId = "org.other", .pid = 301});
    m_workspace.setFront(301);
    m_time.runPending();
    // Process 301 is in front while 300 is expected. The call must refuse before anything is
    // posted or recorded, hence no keystroke and no attempt to take.
    EXPECT_FALSE(m_controller->pressPaste(target, Blindness::normal, kFrontPid, std::nullopt));
    EXPECT_TRUE(m_keys.postedKeystrokes().empty());
    EXPECT_FALSE(m_controller->autoPasting());
    EXPECT_EQ(m_controller->takeLastAttempt(), std::nullopt);
}

TEST_F(PasteStepsTest, TheKeystrokeRecordsTheAttemptAndTheOneShotShapingEnds)
{
    setTarget(slackTarget({}));
    m_controller->set({.agentText = "agent text"});
    m_controller->setAffix({" ", " "});
    // Without a target the agent text itself is pasted, wrapped in the affix of one space on each
    // side.
    ASSERT_TRUE(m_controller->pressPaste(std::nullopt, Blindness::normal, kFrontPid, std::nullopt));
    m_time.runPending();
    ASSERT_FALSE(m_readings.empty());
    EXPECT_EQ(m_readings[0].bytes, " agent text ");
    EXPECT_TRUE(m_controller->lastPastedAgentVersion());
    const auto attempt = m_controller->takeLastAttempt();
    ASSERT_TRUE(attempt);
    EXPECT_EQ(attempt->pid, kFrontPid);
    // After the paste the board holds the text without the spaces again, so a later paste by hand
    // does not repeat them.
    m_time.advance(0.9);
    EXPECT_EQ(m_board.readAs(Type::kString, kFrontPid), "agent text");
    EXPECT_FALSE(m_controller->autoPasting());
}

} // namespace
