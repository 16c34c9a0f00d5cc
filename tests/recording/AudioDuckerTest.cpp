/*
 * Runs AudioDucker against simulated output devices and checks that it lowers or mutes them and
 * later puts them back. A duck first stores what is needed to undo it, then mutes the device or
 * lowers its volume in steps; restore writes the old state back unless the user has changed it
 * meanwhile. What cannot be written back goes to a second stored list and is tried again later.
 * Delays and steps run on a virtual clock, so a test has to advance it before it looks at the
 * device. Settings live in memory, where a second AudioDucker can find what the first one stored.
 */
#include "diagnostics/recording/DuckChecks.h"
#include "recording/AudioDucker.h"

#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimAudioOutputs.h"
#include "tests/support/DebugLogRecord.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace quillon {
namespace {

using Mode = AudioDucker::Mode;
using platform::AudioDevice;
using platform::sim::SimAudioOutputs;
namespace Transport = platform::Transport;
namespace DataSource = platform::DataSource;

// The data source decides the route: in Auto mode this device is lowered, while the built-in
// speakers below are muted.
SimAudioOutputs::Device headphones(float volume = 0.8f)
{
    return {.info = {.uid = QStringLiteral("phones"),
                     .name = QStringLiteral("Headphones"),
                     .hasOutput = true,
                     .transport = Transport::kBuiltIn,
                     .dataSource = DataSource::kHeadphones},
            .volume = volume};
}

SimAudioOutputs::Device speakers()
{
    return {.info = {.uid = QStringLiteral("speakers"),
                     .name = QStringLiteral("Speakers"),
                     .hasOutput = true,
                     .transport = Transport::kBuiltIn,
                     .dataSource = DataSource::kInternalSpeaker},
            .volume = 0.6f};
}

// The clock, the settings and the simulated outputs are declared before the ducker, so they are in
// place when it is built and still there when it is destroyed.
class AudioDuckerTest : public ::testing::Test
{
protected:
    void SetUp() override { use(headphones()); }

    void use(SimAudioOutputs::Device device)
    {
        // The whole device list is replaced, so any device used before is gone.
        m_outputs.setDevices({device});
        m_outputs.setDefaultOutput(device.info.uid);
    }
    // The device must be present and have a volume, since both are read without a check.
    float volumeOf(const QString& uid) { return *m_outputs.device(uid)->volume; }

    VirtualTime m_time;
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    SimAudioOutputs m_outputs;
    platform::ScopedAudioOutputs m_useOutputs{m_outputs};
    AudioDucker m_ducker;
};

TEST(AudioDuckerRoute, RouteAndModeCases)
{
    // The cases are not written here, so a row added to duckRouteCases or duckModeCases is tested
    // as well.
    for (const DuckRouteCase& c : duckRouteCases()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(AudioDucker::routeRule(c.route).action, c.expected);
    }
    for (const DuckModeCase& c : duckModeCases()) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(AudioDucker::modeFrom(c.stored), c.expected);
    }
}

TEST_F(AudioDuckerTest, RouteCheckPassesAndDescribesTheDevices)
{
    m_outputs.setDevices({headphones(), speakers()});
    QStringList lines;
    EXPECT_TRUE(runDuckRouteCheck(m_ducker, [&lines](const QString& line) { lines << line; }));
    // The two fixed positions depend on the order of the cases; a row added before them shifts
    // these indices.
    EXPECT_EQ(lines.at(3), QStringLiteral("✓ Mac 自带的输出，读不到数据源 → 外放 → 静音（Mac 自带的输出，不是耳机孔）"));
    EXPECT_EQ(lines.at(19), QStringLiteral("✓ 偏好里存的 没有 → auto"));
    EXPECT_TRUE(lines.contains(QStringLiteral("设置：auto")));
    // SetUp made the headphones the default output, so they are the current device and the
    // speakers appear under the others.
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "现在的输出设备：Headphones  [接口 bltn，数据源 hdpn，和麦克风同一个设备：否，UID phones] → "
        "耳机 → 调低（数据源是耳机）")));
    EXPECT_TRUE(lines.contains(QStringLiteral("其他输出设备（如果切到它）：")));
    EXPECT_EQ(lines.last(), QStringLiteral("all ok"));
}

TEST(AudioDuckerCodes, PrintTheirCharacters)
{
    EXPECT_EQ(codeText(Transport::kUsb), QStringLiteral("usb"));
    EXPECT_EQ(codeText(0), QStringLiteral("不明"));
    // The bytes 1 to 4 are control characters, and the whole code prints as a single question
    // mark. Zero has a word of its own.
    EXPECT_EQ(codeText(0x01020304), QStringLiteral("?"));
}

TEST_F(AudioDuckerTest, LowersInTenStepsAfterStoringTheUndo)
{
    // The argument is a delay in seconds: the record appears after 0.1 s, and the first step
    // follows one interval later.
    m_ducker.duck(0.1);
    m_time.advance(0.1);
    // Stored before the first write.
    EXPECT_EQ(AudioDucker::storedSaved(),
              (AudioDucker::Saved{QStringLiteral("phones"), 0.8f, 0.8f, false}));
    EXPECT_TRUE(m_outputs.writes().empty());
    // Ten steps of 25 ms.
    m_time.advance(0.251);
    std::vector<float> steps;
    for (const auto& [kind, value] : m_outputs.writes())
        steps.push_back(value);
    ASSERT_EQ(steps.size(), 10u);
    // From 0.8 to 0.2 in ten steps makes 0.06 a step, so the first write is 0.74.
    EXPECT_NEAR(steps.front(), 0.74f, 1e-5);
    EXPECT_NEAR(steps.back(), 0.2f, 1e-5);
    // The stored volume follows the steps, so even a record found after a crash tells which volume
    // the ducker set last.
    EXPECT_NEAR(AudioDucker::storedSaved()->current, 0.2f, 1e-5);
    m_ducker.restore();
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.8f, 1e-5);
    EXPECT_FALSE(AudioDucker::storedSaved());
    EXPECT_FALSE(m_ducker.saved());
}

TEST_F(AudioDuckerTest, AUserChangeDuringTheRampWins)
{
    m_ducker.apply(Mode::Lower, true);
    // Steps come at 25, 50 and 75 ms, so three have been written and the volume is 0.62 when the
    // user sets 0.9.
    m_time.advance(0.076);
    m_outputs.userSetVolume(QStringLiteral("phones"), 0.9f);
    m_time.advance(0.5);
    EXPECT_FALSE(m_ducker.rampRunning());
    // The next step finds a volume that the ducker did not set and ends the ramp without writing a
    // fourth time.
    EXPECT_EQ(m_outputs.writes().size(), 3u);
    m_ducker.restore();
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("phones")), 0.9f);
    // A change by the user is accepted for good and is not kept as a restore to try again.
    EXPECT_TRUE(AudioDucker::storedLater().empty());
}

TEST_F(AudioDuckerTest, WhenNotToDuck)
{
    const struct
    {
        const char* name;
        SimAudioOutputs::Device device;
        // No value here means that the default below is used, a process without a name that counts
        // as something else playing. An empty list means that nothing plays.
        std::optional<std::vector<platform::PlayingProcess>> playing;
        std::optional<QString> mode;
    } cases[] = {
        {"muted by the user", [] { auto d = headphones(); d.muted = true; return d; }(), {}, {}},
        {"nothing else playing", headphones(), std::vector<platform::PlayingProcess>{}, {}},
        {"only this process and system speech",
         headphones(),
         std::vector<platform::PlayingProcess>{{getpid(), QStringLiteral("quillon")},
                                               {77, QStringLiteral("com.apple.siri.x")}},
         {}},
        {"volume at the floor", headphones(0.01f), {}, {}},
        {"mode off", headphones(), {}, QStringLiteral("off")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.device);
        if (c.playing)
            m_outputs.setPlaying(c.playing);
        else
            m_outputs.setPlaying(std::vector<platform::PlayingProcess>{{99, QString()}});
        if (c.mode)
            platform::settings()->setString(QStringLiteral("duckOtherAudio"), *c.mode);
        else
            platform::settings()->remove(QStringLiteral("duckOtherAudio"));
        m_ducker.duck(0.1);
        m_time.advance(1);
        EXPECT_TRUE(m_outputs.writes().empty());
        EXPECT_FALSE(AudioDucker::storedSaved());
        // Active means that a duck was asked for and not yet restored, even if the device was left
        // alone.
        EXPECT_TRUE(m_ducker.isActive());
        m_ducker.restore();
        EXPECT_FALSE(m_ducker.isActive());
    }
}

TEST_F(AudioDuckerTest, UnknownPlayingStillDucks)
{
    // Here the system cannot tell what is playing. That is not the same as an empty list, and the
    // device is lowered to be on the right side.
    m_outputs.setPlaying(std::nullopt);
    m_ducker.apply(Mode::Auto, true);
    EXPECT_TRUE(m_ducker.saved());
}

TEST_F(AudioDuckerTest, SpeakersAreMutedAndUnmuted)
{
    use(speakers());
    m_ducker.apply(Mode::Auto, true);
    // Muting takes effect within the call; the clock has not moved.
    EXPECT_EQ(m_outputs.device(QStringLiteral("speakers"))->muted, true);
    // The volume stays at 0.6 while muted, so both volumes in the record are equal and the flag
    // alone says what to undo.
    EXPECT_EQ(AudioDucker::storedSaved(),
              (AudioDucker::Saved{QStringLiteral("speakers"), 0.6f, 0.6f, true}));
    m_ducker.restore();
    EXPECT_EQ(m_outputs.device(QStringLiteral("speakers"))->muted, false);
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("speakers")), 0.6f);

    // A device that cannot mute fades to silence instead.
    auto cannotMute = speakers();
    cannotMute.muteSettable = false;
    use(cannotMute);
    m_ducker.apply(Mode::Mute, false);
    // The fade takes 0.25 s, ten steps of 25 ms.
    m_time.advance(0.3);
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("speakers")), 0.0f);
    // The record must say that nothing was muted, so that restore brings back the volume instead.
    EXPECT_FALSE(m_ducker.saved()->muted);
    m_ducker.restore();
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("speakers")), 0.6f);
}

TEST_F(AudioDuckerTest, TheUserUnmutingWins)
{
    use(speakers());
    m_ducker.apply(Mode::Mute, false);
    // The device no longer has the state the ducker gave it, so restore must leave both the mute
    // and the new volume of 0.3 alone.
    m_outputs.userSetMuted(QStringLiteral("speakers"), false);
    m_outputs.userSetVolume(QStringLiteral("speakers"), 0.3f);
    m_ducker.restore();
    EXPECT_EQ(m_outputs.device(QStringLiteral("speakers"))->muted, false);
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("speakers")), 0.3f);
}

TEST_F(AudioDuckerTest, ACrashIsUndoneAtTheNextLaunch)
{
    {
        AudioDucker crashed;
        crashed.apply(Mode::Lower, false);
        m_time.advance(0.3);
        // With its record in memory gone, the object ends without undoing anything, while the
        // stored record stays for the next launch.
        crashed.dropSavedInMemory(); // the process ends without restoring
    }
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.2f, 1e-5);
    AudioDucker nextLaunch;
    // While the record waits, no new duck starts.
    nextLaunch.duck(0);
    m_time.advance(0.5);
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.2f, 1e-5);
    nextLaunch.restore();
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.8f, 1e-5);
    EXPECT_FALSE(AudioDucker::storedSaved());
}

TEST_F(AudioDuckerTest, AnUnpluggedDeviceIsRestoredWhenItComesBack)
{
    m_ducker.apply(Mode::Lower, false);
    m_time.advance(0.3);
    m_outputs.unplug(QStringLiteral("phones"));
    m_ducker.restore();
    ASSERT_EQ(AudioDucker::storedLater().size(), 1u);
    // The ducker listens for device changes while a record is waiting and stops once the list is
    // empty.
    EXPECT_EQ(m_outputs.listenerCount(), 1);

    // The device returns with the volume the ducker had set, so the record still matches and may
    // be written back.
    auto back = headphones(0.2f);
    m_outputs.addDevice(back);
    // The restore waits about three seconds after the device appears: nothing has happened at 2.9
    // s, and it is done by 3.1 s.
    m_time.advance(2.9);
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.2f, 1e-5);
    m_time.advance(0.2);
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.8f, 1e-5);
    EXPECT_TRUE(AudioDucker::storedLater().empty());
    EXPECT_EQ(m_outputs.listenerCount(), 0);
}

TEST_F(AudioDuckerTest, AWriteBackThatDoesNotTakeIsKeptForLater)
{
    m_ducker.apply(Mode::Lower, false);
    m_time.advance(0.3);
    // The copy is taken after the ramp, so it carries the lowered volume; putting the original
    // device back would hide the failure.
    auto stuck = *m_outputs.device(QStringLiteral("phones"));
    stuck.ignoresWrites = true;
    m_outputs.setDevices({stuck});
    {
        testing::DebugLogRecord log;
        m_ducker.restore();
        // Once for the restore, once for its retry of the record it put aside.
        EXPECT_EQ(log.lines(), QStringList(2, "AudioDucker: restore didn't take effect"));
    }
    // Never counted as restored: the record waits for the next chance.
    ASSERT_EQ(AudioDucker::storedLater().size(), 1u);
    stuck.ignoresWrites = false;
    m_outputs.setDevices({stuck});
    m_ducker.retryRestoreLater();
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.8f, 1e-5);
    EXPECT_TRUE(AudioDucker::storedLater().empty());
}

TEST_F(AudioDuckerTest, TheListKeepsTwentyEntriesForSevenDays)
{
    m_outputs.setDevices({});
    for (int i = 0; i < 21; ++i) {
        // The record is written to the settings directly, as if left by an earlier run. With no
        // device present, each restore moves it to the list for later.
        platform::settings()->setObject(
            QStringLiteral("duckSaved"),
            QByteArray(QByteArray(R"({"uid":"gone-)") + QByteArray::number(i)
                       + R"(","original":0.5,"current":0.1,"muted":false})"));
        m_ducker.restore();
    }
    const auto later = AudioDucker::storedLater();
    ASSERT_EQ(later.size(), 20u);
    // The 21 records run from gone-0 to gone-20, and the oldest one makes room for the last.
    EXPECT_EQ(later.front().saved.uid, QStringLiteral("gone-1"));
    // The clock stood still in the loop, so the entries all have the same age, and one that is
    // exactly kLaterLifetime old has already expired.
    m_time.advance(AudioDucker::kLaterLifetime);
    m_ducker.retryRestoreLater();
    EXPECT_TRUE(AudioDucker::storedLater().empty());
}

TEST_F(AudioDuckerTest, ARestoreBeforeTheDelayCancelsTheDuck)
{
    m_ducker.duck(0.1);
    // A second request during the delay must not start a ramp of its own; the single restore
    // cancels both.
    m_ducker.duck(0.1);
    m_ducker.restore();
    m_time.advance(1);
    EXPECT_TRUE(m_outputs.writes().empty());
    m_ducker.duck(0.1);
    m_ducker.duck(0.1);
    m_time.advance(1);
    EXPECT_EQ(m_outputs.writes().size(), 10u); // one ramp only
}

TEST_F(AudioDuckerTest, TheLiveReportPassesOnASimulatedDevice)
{
    for (const auto& device : {headphones(0.7f), speakers()}) {
        use(device);
        // The report waits through this function, which moves the virtual clock, so its pauses
        // take no real time.
        const auto lines = duckReport(m_ducker, [this](double seconds) { m_time.advance(seconds); });
        ASSERT_EQ(lines.size(), 10u);
        // The first two lines and the last one are not results of checks and carry no mark.
        for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].toStdString());
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("✅")));
        }
        // The report must leave the device at the volume it found.
        EXPECT_FLOAT_EQ(volumeOf(device.info.uid), *device.volume);
    }
    auto fixed = headphones();
    fixed.volumeSettable = false;
    use(fixed);
    // Without an adjustable volume the report ends after one line, so the wait function has
    // nothing to do.
    EXPECT_EQ(duckReport(m_ducker, [](double) {}),
              std::vector<QString>{QStringLiteral("默认输出设备没有可调的音量，什么都不做（符合预期）")});
}

} // namespace
} // namespace quillon
