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
    VirtualTime time;
    quillon::testing::SimPasteDesktop desktop;
    platform::sim::SimPasteboard& board = desktop.board;
    platform::sim::SimWorkspace& workspace = desktop.workspace;
    platform::sim::SimInputEvents& keys = desktop.events;
    // When each keystroke was posted, seconds after the start.
    std::vector<double> posts;
    QTemporaryDir folder;
    std::shared_ptr<PasteController> controller = PasteController::make(board);
    std::vector<Reading> readings;
    // Seconds after each keystroke at which the application reads; none: it never reads.
    std::vector<std::optional<double>> readDelays;

    void SetUp() override
    {
        WebImageMemory::useFile(folder.filePath("web-images.json"));
        time.advance(100);
        workspace.launch({.bundleId = kSlack, .pid = kFrontPid});
        workspace.setFront(kFrontPid);
        time.runPending();
        keys.setOnKeystroke([this](const platform::sim::SimInputEvents::Keystroke&) {
            posts.push_back(time.now() - 100);
            const std::size_t index = posts.size() - 1;
            const std::optional<double> delay =
                index < readDelays.size() ? readDelays[index] : std::optional<double>(0);
            if (!delay)
                return;
            mainExecutor().postAfter(Seconds(*delay), [this] { readAll(); });
        });
    }

    void readAll()
    {
        for (const QString& type : board.types()) {
            if (type == Type::kTransient)
                continue;
            const auto bytes = board.readAs(type, kFrontPid);
            readings.push_back(
                {time.now(), type, bytes.value_or(QByteArray()), controller->mode()});
        }
    }

    std::vector<double> pasteTimes() const { return posts; }

    QString shot(const QString& name)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = folder.filePath(name);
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

    void setTarget(const PasteTarget& target)
    {
        controller->set({.agentText = "agent text", .targets = {target}});
        time.runPending();
    }

    bool paste(const PasteTarget& target, Blindness blindness = Blindness::normal)
    {
        controller->setAutoPasting(true);
        return controller->pressPaste(target, blindness, kFrontPid, std::nullopt);
    }
};

TEST_F(PasteStepsTest, AChatTargetsFilesFollowItsTextAndTheResultComesBack)
{
    const PasteTarget target = slackTarget({shot("1.jpg"), shot("2.jpg")});
    setTarget(target);
    ASSERT_TRUE(paste(target));
    time.advance(0.2);
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings[0].bytes, "the text");
    EXPECT_EQ(pasteTimes().size(), 1u);
    time.advance(0.06); // 0.25 s after the read
    ASSERT_EQ(pasteTimes().size(), 2u);
    EXPECT_NEAR(pasteTimes()[1], 0.25, 1e-9);
    EXPECT_EQ(controller->mode(), Mode::files("Slack"));
    EXPECT_EQ(board.itemCount(), 2u);
    EXPECT_TRUE(controller->autoPasting());
    time.advance(1.0);
    EXPECT_EQ(controller->mode(), Mode::combined());
    EXPECT_FALSE(controller->autoPasting());
}

TEST_F(PasteStepsTest, StepsWaitForEachReadOrItsTimeout)
{
    const QString one = shot("1.jpg");
    const PasteTarget target =
        slackTarget({one}, {PasteStep::ofText("first"), PasteStep::ofText("second"),
                            PasteStep::ofFiles({one}), PasteStep::ofText("last")});
    setTarget(target);
    // The text is read at once, the second text at once, the files never, the last at once.
    readDelays = {0, 0, std::nullopt, 0};
    ASSERT_TRUE(paste(target));
    time.advance(10);
    const std::vector<double> times = pasteTimes();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_NEAR(times[1], 0.2, 1e-9) << "after the first read: the sequence delay";
    EXPECT_NEAR(times[2], 0.2 + 0.15, 1e-9) << "a text step settles 0.15 s after its read";
    EXPECT_NEAR(times[3], 0.35 + 1.2, 1e-9) << "an unread files step times out at 1.2 s";
    EXPECT_EQ(readings[0].bytes, "first");
    EXPECT_EQ(readings[1].bytes, "second");
    EXPECT_EQ(readings[1].mode, Mode::ofStep("Slack", 1));
    EXPECT_EQ(readings.back().bytes, "last");
    EXPECT_EQ(controller->mode(), Mode::combined()) << "the whole result is back at the end";
    EXPECT_FALSE(controller->autoPasting());
}

TEST_F(PasteStepsTest, AFileStepReadLateStartsTheNextStepOnlyOnce)
{
    const QString one = shot("1.jpg");
    const PasteTarget target = slackTarget(
        {one}, {PasteStep::ofText("first"), PasteStep::ofFiles({one}), PasteStep::ofText("x")});
    setTarget(target);
    readDelays = {0, 1.0, 0};
    ASSERT_TRUE(paste(target));
    time.advance(10);
    const std::vector<double> times = pasteTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[2] - times[1], 1.2, 1e-9) << "the timeout beats the read plus its settle";
}

TEST_F(PasteStepsTest, ABlindPasteWaitsForALateReadUntilNinePointEightSeconds)
{
    const PasteTarget target = slackTarget({shot("1.jpg")});
    setTarget(target);
    readDelays = {5.0};
    ASSERT_TRUE(paste(target, Blindness::blind));
    EXPECT_TRUE(controller->blindPending());
    time.advance(1.9);
    EXPECT_FALSE(controller->autoPasting()) << "given up at 1.8 s, still listening";
    time.advance(3.2); // the read at 5 s
    EXPECT_TRUE(controller->autoPasting());
    time.advance(0.3);
    EXPECT_EQ(pasteTimes().size(), 2u) << "the files go 0.25 s after the late read";
    EXPECT_FALSE(controller->blindPending());
}

TEST_F(PasteStepsTest, ABlindReadAfterTheDeadlineContinuesNothing)
{
    const PasteTarget target = slackTarget({shot("1.jpg")});
    setTarget(target);
    readDelays = {10.0};
    ASSERT_TRUE(paste(target, Blindness::blind));
    time.advance(9.9);
    EXPECT_FALSE(controller->blindPending()) << "cleared at the deadline";
    time.advance(5);
    EXPECT_EQ(pasteTimes().size(), 1u);
}

TEST_F(PasteStepsTest, ANewDictationDropsTheOlderSequencesContinuations)
{
    const QString one = shot("1.jpg");
    const PasteTarget target =
        slackTarget({one}, {PasteStep::ofText("first"), PasteStep::ofText("second")});
    setTarget(target);
    readDelays = {0.1};
    ASSERT_TRUE(paste(target));
    time.advance(0.15); // read, waiting out its delay
    controller->set({.agentText = "newer dictation"});
    const qint64 count = board.changeCount();
    time.advance(5);
    EXPECT_EQ(pasteTimes().size(), 1u) << "no key for the stale sequence";
    EXPECT_EQ(board.changeCount(), count) << "and no write";
    EXPECT_EQ(board.read(Type::kString), "newer dictation");
}

TEST_F(PasteStepsTest, AUserCopyDuringTheFilesEndsQuietly)
{
    const PasteTarget target = slackTarget({shot("1.jpg")});
    setTarget(target);
    ASSERT_TRUE(paste(target));
    time.advance(0.3);
    ASSERT_EQ(controller->mode(), Mode::files("Slack"));
    board.foreignWrite({{Type::kString, "user copy"}});
    time.advance(61);
    EXPECT_EQ(board.read(Type::kString), "user copy") << "neither the put-back nor the restore";
}

TEST_F(PasteStepsTest, NoKeystrokeWhenTheExpectedApplicationLeftTheFront)
{
    const PasteTarget target = slackTarget({});
    setTarget(target);
    controller->setAffix({" ", ""});
    workspace.launch({.bundleId = "org.other", .pid = 301});
    workspace.setFront(301);
    time.runPending();
    EXPECT_FALSE(controller->pressPaste(target, Blindness::normal, kFrontPid, std::nullopt));
    EXPECT_TRUE(keys.postedKeystrokes().empty());
    EXPECT_FALSE(controller->autoPasting());
    EXPECT_EQ(controller->takeLastAttempt(), std::nullopt);
}

TEST_F(PasteStepsTest, TheKeystrokeRecordsTheAttemptAndTheOneShotShapingEnds)
{
    setTarget(slackTarget({}));
    controller->set({.agentText = "agent text"});
    controller->setAffix({" ", " "});
    ASSERT_TRUE(controller->pressPaste(std::nullopt, Blindness::normal, kFrontPid, std::nullopt));
    time.runPending();
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings[0].bytes, " agent text ");
    EXPECT_TRUE(controller->lastPastedAgentVersion());
    const auto attempt = controller->takeLastAttempt();
    ASSERT_TRUE(attempt);
    EXPECT_EQ(attempt->pid, kFrontPid);
    time.advance(0.9);
    EXPECT_EQ(board.readAs(Type::kString, kFrontPid), "agent text");
    EXPECT_FALSE(controller->autoPasting());
}

} // namespace
