// The audio devices through libpulse on the headless desktop's PulseAudio, checked against what
// pactl, another client of the same server, reads and writes.

#include "platform/linux/PulseAudioOutputs.h"
#include "platform/AudioOutputs.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/SoundServerStall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillon::platform {
namespace {

// Checks the devices, volumes, mutes, playing processes and change notices that audioOutputs()
// reports against a running sound server. Child processes, pactl and paplay, read or change the
// server from outside, while find() looks a device up in a newly read list. The tests share that
// server and its test sink, so the fixture puts volume and mute back after each test, and a test
// that loads a module also unloads it. Where a result arrives by notice, the test turns the event
// loop in short slices up to a deadline instead of blocking.
const QString kTestSink = QStringLiteral("quillon_test");
const QString kTestMicrophone = QStringLiteral("quillon_mic");

using testing::runEventLoopFor;

// Blocks for up to ten seconds. A timeout or a non-zero exit is recorded as a failure but does not
// stop the test, so the caller may get empty output. The trailing newline is kept; a caller that
// passes the output on as an argument trims it first.
QByteArray pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    EXPECT_TRUE(process.waitForFinished(10000)) << arguments.join(u' ').toStdString();
    EXPECT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString();
    return process.readAllStandardOutput();
}

// Reads the list anew on each call, so calls before and after a change can differ. The device is
// copied out because the vector ends with this function; no match gives an empty optional.
std::optional<AudioDevice> find(const QString& uid)
{
    const std::vector<AudioDevice> devices = audioOutputs().devices();
    const auto found =
        std::find_if(devices.begin(), devices.end(),
                     [&uid](const AudioDevice& device) { return device.uid == uid; });
    return found == devices.end() ? std::nullopt : std::optional(*found);
}

class PulseAudioOutputsDesktop : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so a test that stops while the sink is muted or at 35% does
    // not pass that state to the next one.
    void TearDown() override
    {
        pactl({QStringLiteral("set-sink-volume"), kTestSink, QStringLiteral("100%")});
        pactl({QStringLiteral("set-sink-mute"), kTestSink, QStringLiteral("0")});
    }
};

TEST_F(PulseAudioOutputsDesktop, ListsTheSinkAndTheMicrophoneButNoMonitor)
{
    EXPECT_EQ(audioOutputs().defaultOutputUid(), kTestSink);
    EXPECT_EQ(audioOutputs().defaultInputUid(), kTestMicrophone);

    const std::optional<AudioDevice> sink = find(kTestSink);
    ASSERT_TRUE(sink);
    EXPECT_TRUE(sink->hasOutput);
    EXPECT_FALSE(sink->hasInput);
    // A null sink is made by a module, not by a sound card.
    EXPECT_EQ(sink->transport, Transport::kVirtual);
    EXPECT_FALSE(sink->dataSource);

    const std::optional<AudioDevice> microphone = find(kTestMicrophone);
    ASSERT_TRUE(microphone);
    EXPECT_TRUE(microphone->hasInput);
    EXPECT_FALSE(microphone->hasOutput);
    // PulseAudio gives each sink a monitor source named after it with this suffix. Listed, it
    // would look like one more microphone.
    EXPECT_FALSE(find(kTestSink + QStringLiteral(".monitor")));
}

// Volumes and mutes written here are what another client reads, and the other way round.
TEST_F(PulseAudioOutputsDesktop, VolumeAndMuteAgreeWithAnotherClient)
{
    ASSERT_TRUE(audioOutputs().setVolume(kTestSink, 0.35f));
    const QByteArray written = pactl({QStringLiteral("get-sink-volume"), kTestSink});
    EXPECT_TRUE(written.contains("35%")) << written.toStdString();
    // pactl prints each channel, and the check above is content with one match. This one catches
    // another channel that ended up a percent higher.
    EXPECT_FALSE(written.contains("36%")) << written.toStdString();

    const struct
    {
        const char* name;
        QStringList levels;
        float expected;
    } cases[] = {
        {"both channels alike", {QStringLiteral("60%")}, 0.60f},
        {"channels apart: their average", {QStringLiteral("40%"), QStringLiteral("80%")}, 0.60f},
        {"silent", {QStringLiteral("0%")}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pactl(QStringList{QStringLiteral("set-sink-volume"), kTestSink} + c.levels);
        const std::optional<float> read = audioOutputs().volume(kTestSink);
        ASSERT_TRUE(read);
        // PulseAudio keeps a volume as an integer out of 65536, and 60% of that is 39321.6, so an
        // exact match cannot be asked for. Half a percent absorbs the rounding and still tells the
        // average, 0.60, from either channel, 0.40 or 0.80.
        EXPECT_NEAR(*read, c.expected, 0.005);
    }
    // Above full scale is taken as full scale.
    ASSERT_TRUE(audioOutputs().setVolume(kTestSink, 1.7f));
    EXPECT_TRUE(pactl({QStringLiteral("get-sink-volume"), kTestSink}).contains("100%"));

    ASSERT_TRUE(audioOutputs().setMuted(kTestSink, true));
    EXPECT_TRUE(pactl({QStringLiteral("get-sink-mute"), kTestSink}).contains("yes"));
    EXPECT_EQ(audioOutputs().muted(kTestSink), true);
    pactl({QStringLiteral("set-sink-mute"), kTestSink, QStringLiteral("0")});
    // Compared with false, not tested with EXPECT_FALSE, so that a missing answer would not pass
    // for an unmuted sink.
    EXPECT_EQ(audioOutputs().muted(kTestSink), false);
}

TEST_F(PulseAudioOutputsDesktop, AnUnknownDeviceIsNeitherReadNorWritten)
{
    const QString unknown = QStringLiteral("no_such_sink");
    // The volume is an optional: this asks for no value at all, and a reading of 0.0 would fail.
    EXPECT_FALSE(audioOutputs().volume(unknown));
    EXPECT_FALSE(audioOutputs().volumeSettable(unknown));
    EXPECT_FALSE(audioOutputs().setVolume(unknown, 0.5f));
    EXPECT_FALSE(audioOutputs().muted(unknown));
    EXPECT_FALSE(audioOutputs().setMuted(unknown, true));
    // The microphone is no output.
    EXPECT_FALSE(audioOutputs().volume(kTestMicrophone));
}

TEST_F(PulseAudioOutputsDesktop, APlayingProcessIsListedWhileItPlays)
{
    const auto playing = audioOutputs().playingProcesses();
    ASSERT_TRUE(playing);
    // The end of the test waits for the whole list to be empty, so nothing else may be playing at
    // the start.
    EXPECT_TRUE(playing->empty());

    QProcess player;
    // Raw samples from /dev/zero never run out: the stream is silent but lasts until the player is
    // killed.
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), kTestSink,
                                            QStringLiteral("--raw"), QStringLiteral("/dev/zero")});
    ASSERT_TRUE(player.waitForStarted(5000));
    // paplay is pacat under another name: the binary is told, whichever it is.
    const auto isPlayer = [&player](const PlayingProcess& process) {
        return process.pid == player.processId() && !process.bundleId.isEmpty();
    };
    QElapsedTimer waited;
    waited.start();
    std::optional<std::vector<PlayingProcess>> listed;
    // Ends when the player is listed, when no answer comes, or after ten seconds; the two checks
    // below tell these apart.
    do {
        runEventLoopFor(50);
        listed = audioOutputs().playingProcesses();
    } while (listed && std::none_of(listed->begin(), listed->end(), isPlayer) &&
             waited.elapsed() < 10000);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(std::any_of(listed->begin(), listed->end(), isPlayer));

    player.kill();
    player.waitForFinished(5000);
    waited.restart();
    // The player's exit and the server's dropping of its stream are separate events, so the list
    // is polled again instead of being read once.
    do {
        runEventLoopFor(50);
        listed = audioOutputs().playingProcesses();
    } while (listed && !listed->empty() && waited.elapsed() < 10000);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
}

// A sink that comes and goes is told to the listeners on the main thread.
TEST_F(PulseAudioOutputsDesktop, ListenersHearOfASinkThatComesAndGoes)
{
    // A plain int is enough because the listener runs on the main thread, which the check inside
    // it confirms.
    int told = 0;
    const int token = audioOutputs().addDevicesListener([&told] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        ++told;
    });
    const QString extra = QStringLiteral("quillon_extra_sink");
    // pactl prints the index of the loaded module, which is what unload-module takes below;
    // trimming removes the newline.
    const QByteArray module =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=") + extra})
            .trimmed();
    QElapsedTimer waited;
    waited.start();
    while (told == 0 && waited.elapsed() < 10000)
        runEventLoopFor(50);
    // No exact count: a null sink brings its monitor source along, so one module may cause several
    // notices.
    EXPECT_GE(told, 1);
    EXPECT_TRUE(find(extra));

    const int toldBefore = told;
    pactl({QStringLiteral("unload-module"), QString::fromUtf8(module)});
    waited.restart();
    while (told == toldBefore && waited.elapsed() < 10000)
        runEventLoopFor(50);
    EXPECT_GT(told, toldBefore);
    EXPECT_FALSE(find(extra));
    audioOutputs().removeDevicesListener(token);
    // Nothing is told once removed.
    const int toldAtRemoval = told;
    // The inner call loads the sink and the outer one unloads it by the printed index, so both
    // changes happen with no listener left and the server ends as it began.
    pactl(
        {QStringLiteral("unload-module"),
         QString::fromUtf8(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=") + extra})
                               .trimmed())});
    // Gives a late notice time to be delivered; without turning the loop, a call still queued
    // would go unseen.
    runEventLoopFor(500);
    EXPECT_EQ(told, toldAtRemoval);
}

// Listening waits for nothing, so the server's notices start some time after the listener is
// added: a device that comes or goes in between has no notice of its own. Once the notices start,
// the listener is told all the same, and reads the devices as they are then.
TEST_F(PulseAudioOutputsDesktop, AListenerAddedBeforeTheNoticesStartIsToldOnceTheyDo)
{
    // An object of its own, since an earlier test may already have started the notices of the
    // shared one.
    PulseAudioOutputs outputs;
    int told = 0;
    const int token = outputs.addDevicesListener([&told] { ++told; });
    // The test itself changes no device, so the call has to come from the notices starting.
    EXPECT_TRUE(testing::waitUntil([&told] { return told > 0; }))
        << "a listener that came before the notices was never told (the server lists "
        << outputs.devices().size() << " devices)";
    outputs.removeDevicesListener(token);
}

TEST_F(PulseAudioOutputsDesktop, AStalledServerIsGivenUpOnAndAnswersAgainOnceItResumes)
{
    ASSERT_TRUE(find(kTestSink)) << "connected before the stall";
    {
        // The stall is confined to this block; the wait after it needs the server running again.
        testing::SoundServerStall stall;
        ASSERT_TRUE(stall.stalled()) << "the desktop's sound server could not be stopped";
        EXPECT_FALSE(audioOutputs().volume(kTestSink)) << "no answer while the server stalls";
        EXPECT_TRUE(audioOutputs().devices().empty());
    }
    // Polled, because the first readings after the stall may still come back empty.
    EXPECT_TRUE(testing::waitUntil([] { return audioOutputs().volume(kTestSink).has_value(); }))
        << "the outputs never answered again";
    EXPECT_TRUE(find(kTestSink));
}

} // namespace
} // namespace quillon::platform
