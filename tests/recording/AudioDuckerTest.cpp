#include "recording/AudioDucker.h"
#include "recording/DuckChecks.h"

#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimAudioOutputs.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace quillon {
namespace {

using Mode = AudioDucker::Mode;
using platform::AudioDevice;
using platform::sim::SimAudioOutputs;
namespace Transport = platform::Transport;
namespace DataSource = platform::DataSource;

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

class AudioDuckerTest : public ::testing::Test
{
protected:
    void SetUp() override { use(headphones()); }

    void use(SimAudioOutputs::Device device)
    {
        outputs.setDevices({device});
        outputs.setDefaultOutput(device.info.uid);
    }
    float volumeOf(const QString& uid) { return *outputs.device(uid)->volume; }

    VirtualTime time;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    SimAudioOutputs outputs;
    platform::ScopedAudioOutputs useOutputs{outputs};
    AudioDucker ducker;
};

TEST(AudioDuckerRoute, RouteAndModeCases)
{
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
    outputs.setDevices({headphones(), speakers()});
    QStringList lines;
    EXPECT_TRUE(runDuckRouteCheck(ducker, [&lines](const QString& line) { lines << line; }));
    EXPECT_EQ(lines.at(3), QStringLiteral("✓ Mac 自带的输出，读不到数据源 → 外放 → 静音（Mac 自带的输出，不是耳机孔）"));
    EXPECT_EQ(lines.at(19), QStringLiteral("✓ 偏好里存的 没有 → auto"));
    EXPECT_TRUE(lines.contains(QStringLiteral("设置：auto")));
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
    EXPECT_EQ(codeText(0x01020304), QStringLiteral("?"));
}

TEST_F(AudioDuckerTest, LowersInTenStepsAfterStoringTheUndo)
{
    ducker.duck(0.1);
    time.advance(0.1);
    // Stored before the first write.
    EXPECT_EQ(AudioDucker::storedSaved(),
              (AudioDucker::Saved{QStringLiteral("phones"), 0.8f, 0.8f, false}));
    EXPECT_TRUE(outputs.writes().empty());
    // Ten steps of 25 ms.
    time.advance(0.251);
    std::vector<float> steps;
    for (const auto& [kind, value] : outputs.writes())
        steps.push_back(value);
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_NEAR(steps.front(), 0.74f, 1e-5);
    EXPECT_NEAR(steps.back(), 0.2f, 1e-5);
    EXPECT_NEAR(AudioDucker::storedSaved()->current, 0.2f, 1e-5);
    ducker.restore();
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.8f, 1e-5);
    EXPECT_FALSE(AudioDucker::storedSaved());
    EXPECT_FALSE(ducker.saved());
}

TEST_F(AudioDuckerTest, AUserChangeDuringTheRampWins)
{
    ducker.apply(Mode::Lower, true);
    time.advance(0.076);
    outputs.userSetVolume(QStringLiteral("phones"), 0.9f);
    time.advance(0.5);
    EXPECT_FALSE(ducker.rampRunning());
    EXPECT_EQ(outputs.writes().size(), 3u);
    ducker.restore();
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("phones")), 0.9f);
    EXPECT_TRUE(AudioDucker::storedLater().empty());
}

TEST_F(AudioDuckerTest, WhenNotToDuck)
{
    const struct
    {
        const char* name;
        SimAudioOutputs::Device device;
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
            outputs.setPlaying(c.playing);
        else
            outputs.setPlaying(std::vector<platform::PlayingProcess>{{99, QString()}});
        if (c.mode)
            platform::settings()->setString(QStringLiteral("duckOtherAudio"), *c.mode);
        else
            platform::settings()->remove(QStringLiteral("duckOtherAudio"));
        ducker.duck(0.1);
        time.advance(1);
        EXPECT_TRUE(outputs.writes().empty());
        EXPECT_FALSE(AudioDucker::storedSaved());
        EXPECT_TRUE(ducker.isActive());
        ducker.restore();
        EXPECT_FALSE(ducker.isActive());
    }
}

TEST_F(AudioDuckerTest, UnknownPlayingStillDucks)
{
    outputs.setPlaying(std::nullopt);
    ducker.apply(Mode::Auto, true);
    EXPECT_TRUE(ducker.saved());
}

TEST_F(AudioDuckerTest, SpeakersAreMutedAndUnmuted)
{
    use(speakers());
    ducker.apply(Mode::Auto, true);
    EXPECT_EQ(outputs.device(QStringLiteral("speakers"))->muted, true);
    EXPECT_EQ(AudioDucker::storedSaved(),
              (AudioDucker::Saved{QStringLiteral("speakers"), 0.6f, 0.6f, true}));
    ducker.restore();
    EXPECT_EQ(outputs.device(QStringLiteral("speakers"))->muted, false);
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("speakers")), 0.6f);

    // A device that cannot mute fades to silence instead.
    auto cannotMute = speakers();
    cannotMute.muteSettable = false;
    use(cannotMute);
    ducker.apply(Mode::Mute, false);
    time.advance(0.3);
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("speakers")), 0.0f);
    EXPECT_FALSE(ducker.saved()->muted);
    ducker.restore();
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("speakers")), 0.6f);
}

TEST_F(AudioDuckerTest, TheUserUnmutingWins)
{
    use(speakers());
    ducker.apply(Mode::Mute, false);
    outputs.userSetMuted(QStringLiteral("speakers"), false);
    outputs.userSetVolume(QStringLiteral("speakers"), 0.3f);
    ducker.restore();
    EXPECT_EQ(outputs.device(QStringLiteral("speakers"))->muted, false);
    EXPECT_FLOAT_EQ(volumeOf(QStringLiteral("speakers")), 0.3f);
}

TEST_F(AudioDuckerTest, ACrashIsUndoneAtTheNextLaunch)
{
    {
        AudioDucker crashed;
        crashed.apply(Mode::Lower, false);
        time.advance(0.3);
        crashed.dropSavedInMemory(); // the process ends without restoring
    }
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.2f, 1e-5);
    AudioDucker nextLaunch;
    // While the record waits, no new duck starts.
    nextLaunch.duck(0);
    time.advance(0.5);
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.2f, 1e-5);
    nextLaunch.restore();
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.8f, 1e-5);
    EXPECT_FALSE(AudioDucker::storedSaved());
}

TEST_F(AudioDuckerTest, AnUnpluggedDeviceIsRestoredWhenItComesBack)
{
    ducker.apply(Mode::Lower, false);
    time.advance(0.3);
    outputs.unplug(QStringLiteral("phones"));
    ducker.restore();
    ASSERT_EQ(AudioDucker::storedLater().size(), 1u);
    EXPECT_EQ(outputs.listenerCount(), 1);

    auto back = headphones(0.2f);
    outputs.addDevice(back);
    time.advance(2.9);
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.2f, 1e-5);
    time.advance(0.2);
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.8f, 1e-5);
    EXPECT_TRUE(AudioDucker::storedLater().empty());
    EXPECT_EQ(outputs.listenerCount(), 0);
}

TEST_F(AudioDuckerTest, AWriteBackThatDoesNotTakeIsKeptForLater)
{
    ducker.apply(Mode::Lower, false);
    time.advance(0.3);
    auto stuck = *outputs.device(QStringLiteral("phones"));
    stuck.ignoresWrites = true;
    outputs.setDevices({stuck});
    ducker.restore();
    // Never counted as restored: the record waits for the next chance.
    ASSERT_EQ(AudioDucker::storedLater().size(), 1u);
    stuck.ignoresWrites = false;
    outputs.setDevices({stuck});
    ducker.retryRestoreLater();
    EXPECT_NEAR(volumeOf(QStringLiteral("phones")), 0.8f, 1e-5);
    EXPECT_TRUE(AudioDucker::storedLater().empty());
}

TEST_F(AudioDuckerTest, TheListKeepsTwentyEntriesForSevenDays)
{
    outputs.setDevices({});
    for (int i = 0; i < 21; ++i) {
        platform::settings()->setObject(
            QStringLiteral("duckSaved"),
            QByteArray(QByteArray(R"({"uid":"gone-)") + QByteArray::number(i)
                       + R"(","original":0.5,"current":0.1,"muted":false})"));
        ducker.restore();
    }
    const auto later = AudioDucker::storedLater();
    ASSERT_EQ(later.size(), 20u);
    EXPECT_EQ(later.front().saved.uid, QStringLiteral("gone-1"));
    time.advance(AudioDucker::kLaterLifetime);
    ducker.retryRestoreLater();
    EXPECT_TRUE(AudioDucker::storedLater().empty());
}

TEST_F(AudioDuckerTest, ARestoreBeforeTheDelayCancelsTheDuck)
{
    ducker.duck(0.1);
    ducker.duck(0.1);
    ducker.restore();
    time.advance(1);
    EXPECT_TRUE(outputs.writes().empty());
    ducker.duck(0.1);
    ducker.duck(0.1);
    time.advance(1);
    EXPECT_EQ(outputs.writes().size(), 10u); // one ramp only
}

TEST_F(AudioDuckerTest, TheLiveReportPassesOnASimulatedDevice)
{
    for (const auto& device : {headphones(0.7f), speakers()}) {
        use(device);
        const auto lines = duckReport(ducker, [this](double seconds) { time.advance(seconds); });
        ASSERT_EQ(lines.size(), 10u);
        for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].toStdString());
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("✅")));
        }
        EXPECT_FLOAT_EQ(volumeOf(device.info.uid), *device.volume);
    }
    auto fixed = headphones();
    fixed.volumeSettable = false;
    use(fixed);
    EXPECT_EQ(duckReport(ducker, [](double) {}),
              std::vector<QString>{QStringLiteral("默认输出设备没有可调的音量，什么都不做（符合预期）")});
}

} // namespace
} // namespace quillon
