// The sounds through Qt Multimedia on the headless desktop's sound server: a cue played becomes
// a stream of the program's on the sink, and a play while the server stalls does not wait for it.
#include "platform/linux/QtSounds.h"

#include "tests/support/EventLoopWaits.h"
#include "tests/support/SoundServerStall.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quillon::platform {
namespace {

constexpr auto kStall = std::chrono::seconds(4);
constexpr int kServedMs = 1'000;

// The streams playing on the sound server, one line each.
QString sinkInputs()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                          QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(testing::kDeadlineMs))
        return {};
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

TEST(QtSounds, APlayedCueIsAStreamOnTheSoundServer)
{
    ASSERT_TRUE(sinkInputs().isEmpty()) << "nothing plays before the cue";
    QtSounds sounds;
    sounds.play(QStringLiteral(QUILLON_SOURCE_RESOURCES "/cues/record-start.wav"), 1.0);
    EXPECT_TRUE(testing::waitUntil([] { return !sinkInputs().isEmpty(); }))
        << "the cue never reached the sound server";
}

TEST(QtSounds, APlayWhileTheSoundServerStallsNeverHoldsUpTheMainLoop)
{
    const QString cue = QStringLiteral(QUILLON_SOURCE_RESOURCES "/cues/record-stop.wav");
    QtSounds sounds;
    // As at a dictation's start: the cue was loaded and played before the server stalled.
    sounds.play(cue, 1.0);
    ASSERT_TRUE(testing::waitUntil([] { return !sinkInputs().isEmpty(); }));
    bool servedWhileStalled = false;
    {
        testing::SoundServerStall stall;
        ASSERT_TRUE(stall.stalled()) << "the desktop's sound server could not be stopped";
        std::thread resumer([&stall] {
            std::this_thread::sleep_for(kStall);
            stall.resume();
        });
        sounds.play(cue, 1.0);
        sounds.play(cue, 1.0);
        // A second of the main loop's turns, each with its posted work, while the server
        // stalls: none may wait for it.
        testing::runEventLoopFor(kServedMs);
        servedWhileStalled = !stall.resumed();
        resumer.join();
    }
    EXPECT_TRUE(servedWhileStalled) << "the main loop waited for the stalled sound server";
}

} // namespace
} // namespace quillon::platform
