// The sounds through Qt Multimedia on the headless desktop's sound server: a cue played becomes
// a stream of the program's on the sink.
#include "platform/linux/QtSounds.h"

#include "tests/support/EventLoopWaits.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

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

} // namespace
} // namespace quillon::platform
