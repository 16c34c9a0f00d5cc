/*
 * Runs ScreenRecorder against simulated displays and a simulated microphone, with a virtual clock
 * that the tests move forward by hand. A test starts a recorder, advances the clock, stops it, and
 * then reads the file back with probeMp4 for packet times and with loadAudioSamples for the sound.
 * Others copy the files in the middle of a recording, to see what a killed program or a full disk
 * leaves and what can be rebuilt from it. The last two tests need no recorder and check the level
 * and video size calculations directly.
 */
#include "recording/ScreenRecorder.h"

#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimMicrophone.h"
#include "platform/MediaDuration.h"
#include "recording/AudioLoading.h"
#include "recording/Mp4Layout.h"
#include "recording/RecordingRebuild.h"
#include "recording/SoundJournal.h"
#include "tests/support/RunTask.h"

#include "AudioSignals.h"
#include "Mp4Probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AudioBuffer;
using platform::AudioFormat;
using platform::DisplayInfo;
using platform::SampleType;

// The recorder on the simulated desktop in virtual time: one 1280 × 720 display, a microphone
// playing a 440 Hz tone at 44.1 kHz.
class ScreenRecorderTest : public ::testing::Test
{
protected:
    // Prepares one display with id 7 and ten seconds of tone for the device "sim-mic". Tests that
    // change the displays or the devices refer to these ids.
    void SetUp() override
    {
        m_displays.setDisplays({{.id = 7, .name = QStringLiteral("Left"),
                               .bounds = QRectF(0, 0, 1280, 720), .scale = 1, .isMain = true}});
        const QString wav = m_dir.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(testing::writeWav(wav, testing::tone(10, 440, 0.5f, 44100), 44100));
        m_microphone.setWav(QStringLiteral("sim-mic"), wav);
        m_video = m_dir.filePath(QStringLiteral("rec.mp4"));
    }

    // The step's failure; none when it succeeded.
    std::optional<RecordingError> run(Task<RecordingStatus> task)
    {
        auto outcome = testing::runInVirtualTime(m_time, std::move(task), 30, 0.01);
        EXPECT_TRUE(outcome->done);
        EXPECT_FALSE(outcome->error) << "the step threw";
        // A step without a value also gives none, but one that didn't finish or threw has by then
        // failed the test through the expectations above.
        if (!outcome->value || outcome->value->ok())
            return std::nullopt;
        return outcome->value->error();
    }

    // Starts, records for `seconds` of virtual time and stops; gives the stop's time.
    double record(ScreenRecorder& recorder, double seconds)
    {
        EXPECT_FALSE(run(recorder.start(m_video)));
        m_time.advance(seconds);
        // Read before the stop runs, since running a step may itself move the virtual clock. Tests
        // compare this time with the last frame.
        const double stoppedAt = m_time.now();
        EXPECT_FALSE(run(recorder.stop()));
        return stoppedAt;
    }

    VirtualTime m_time;
    QTemporaryDir m_dir;
    QString m_video;
    platform::sim::SimDisplays m_displays;
    // Each Scoped member takes the simulated object declared just before it. Members are destroyed
    // in reverse order, so the scope ends while its object still exists; keep the pairs in this
    // order.
    platform::ScopedDisplays m_useDisplays{m_displays};
    platform::sim::SimMicrophone m_microphone;
    platform::ScopedMicrophone m_useMicrophone{m_microphone};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
};

TEST_F(ScreenRecorderTest, WritesAValidVideoWithTheTimingRules)
{
    ScreenRecorder recorder;
    int buffers = 0;
    recorder.setOnAudio([&buffers](const AudioBuffer&) { ++buffers; });
    const double stoppedAt = record(recorder, 3.02);
    EXPECT_DOUBLE_EQ(recorder.t0(), 0);
    EXPECT_EQ(recorder.videoSize(), QSize(1280, 720));
    EXPECT_EQ(recorder.displayName(), QStringLiteral("Left"));

    const auto probe = testing::probeMp4(m_video);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->videoCodec, QStringLiteral("h264"));
    EXPECT_EQ(probe->width, 1280);
    EXPECT_EQ(probe->height, 720);
    EXPECT_EQ(probe->audioCodec, QStringLiteral("aac"));
    // The microphone plays at 44.1 kHz, so 48000 shows that the sound was resampled on its way
    // into the file.
    EXPECT_EQ(probe->audioRate, 48000);
    EXPECT_EQ(probe->audioChannels, 1);
    // 3.02 s at 15 frames a second is about 45 frames; 40 leaves some room and also keeps the
    // index arithmetic below within the list.
    ASSERT_GE(probe->videoTimes.size(), 40u);
    EXPECT_EQ(probe->decodedVideoFrames, int(probe->videoTimes.size()));
    EXPECT_GE(probe->videoTimes.front(), 0);
    for (std::size_t i = 1; i < probe->videoTimes.size(); ++i)
        ASSERT_GT(probe->videoTimes[i], probe->videoTimes[i - 1]) << i;
    // The last frame is repeated at the stop time.
    EXPECT_NEAR(probe->videoTimes.back(), stoppedAt, 0.001);
    const auto& times = probe->videoTimes;
    // The repeated frame at the end is off the regular beat and is left out. With 47 packets the
    // last regular one has index 45, so 45 intervals over 3 s give a rate of 15.
    const double rate = double(times.size() - 2) / (times[times.size() - 2] - times.front());
    EXPECT_NEAR(rate, 15, 0.5);
    EXPECT_NEAR(probe->duration, stoppedAt, 0.1);
    for (std::size_t i = 1; i < probe->audioTimes.size(); ++i)
        ASSERT_GT(probe->audioTimes[i], probe->audioTimes[i - 1]) << i;

    // Every microphone buffer reached the owner, and the tone is in the file's audio.
    EXPECT_EQ(buffers, int(std::lround(stoppedAt / 0.01)));
    const std::vector<float> audio = loadAudioSamples(m_video).value();
    EXPECT_NEAR(double(audio.size()) / 16000, 3.0, 0.1);
    double sum = 0;
    // The first half second, 8000 samples at 16 kHz, is skipped, so that the level is measured on
    // the steady tone.
    for (std::size_t i = 8000; i < audio.size(); ++i)
        sum += double(audio[i]) * audio[i];
    EXPECT_NEAR(std::sqrt(sum / double(audio.size() - 8000)), 0.5 / std::sqrt(2.0), 0.05);
}

// A program killed 2.5 s into a recording leaves the file as it is on disk at that moment: a copy
// taken then must play, picture and sound, up to its last half second.
TEST_F(ScreenRecorderTest, TheFileAsItIsMidRecordingPlaysUpToItsLastHalfSecond)
{
    ScreenRecorder recorder;
    ASSERT_FALSE(run(recorder.start(m_video)));
    m_time.advance(2.5);
    const QString killed = m_dir.filePath(QStringLiteral("killed.mp4"));
    // The copy has to come before the stop, which finishes the file and would hide what a kill
    // leaves.
    ASSERT_TRUE(QFile::copy(m_video, killed));
    EXPECT_FALSE(run(recorder.stop()));

    const auto probe = testing::probeMp4(killed);
    ASSERT_TRUE(probe) << "the file as it was is no MPEG-4 file";
    ASSERT_FALSE(probe->videoTimes.empty());
    // The last half second before 2.5 s may be missing, which leaves 2.0 s; 0.1 s more is allowed.
    EXPECT_GE(probe->videoTimes.back(), 1.9);
    EXPECT_EQ(probe->decodedVideoFrames, int(probe->videoTimes.size()));
    ASSERT_FALSE(probe->audioTimes.empty());
    EXPECT_GE(probe->audioTimes.back(), 1.9);
    const std::vector<float> audio = loadAudioSamples(killed).value();
    // Beyond checking the length, this keeps the unsigned subtraction of 8000 below from wrapping
    // around: 1.9 s are 30400 samples.
    ASSERT_GE(audio.size(), std::size_t(1.9 * 16000));
    double sum = 0;
    for (std::size_t i = 8000; i < audio.size(); ++i)
        sum += double(audio[i]) * audio[i];
    EXPECT_NEAR(std::sqrt(sum / double(audio.size() - 8000)), 0.5 / std::sqrt(2.0), 0.05)
        << "the tone is in the sound that was kept";
}

// A program killed at any moment of a recording leaves the session folder as it is on disk
// then: rebuilt from it, the recording holds the sound up to that moment and the picture written
// so far, and plays as a finished one does. Its journal goes once the recording is finished.
TEST_F(ScreenRecorderTest, KilledAtAnyMomentTheFolderGivesTheSoundUpToThatMoment)
{
    // The moments differ in how much of the video file has reached the disk, from none of its
    // fragments to one just being closed.
    const struct
    {
        const char* name;
        double killedAt;
    } cases[] = {
        {"before the file's first fragment", 0.3},
        {"within the first second", 0.6},
        {"between two fragments", 2.3},
        {"as a fragment closes", 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir killed;
        ScreenRecorder recorder;
        ASSERT_FALSE(run(recorder.start(m_video)));
        // The clock runs on from one round to the next, so a round doesn't begin at time 0.
        m_time.advance(c.killedAt);
        // The folder as a kill leaves it.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::copy(m_dir.filePath(name), killed.filePath(name)));
        // Counted from this recording's t0, as the rebuilt file's times are, and not from the
        // start of the virtual clock.
        const double killedAt = m_time.now() - recorder.t0();
        EXPECT_FALSE(run(recorder.stop()));
        EXPECT_FALSE(QFile::exists(soundJournalPath(m_video)))
            << "the journal outlives the finished recording";
        // The finished recording serves as the reference for the rebuilt one's first frame time.
        const auto recorded = testing::probeMp4(m_video);
        ASSERT_TRUE(recorded && !recorded->videoTimes.empty());

        const QString video = killed.filePath(QStringLiteral("rec.mp4"));
        // The journal must be in the copy before the rebuild and gone after it, so a rebuilt
        // folder isn't taken for an unfinished recording again.
        ASSERT_TRUE(hasSoundJournal(video));
        const Status rebuilt = rebuildFromJournal(video);
        ASSERT_TRUE(rebuilt) << rebuilt.error().message.toStdString();
        EXPECT_FALSE(hasSoundJournal(video));
        EXPECT_TRUE(mp4layout::isComplete(video));
        const auto probe = testing::probeMp4(video);
        ASSERT_TRUE(probe);
        EXPECT_EQ(QSize(probe->width, probe->height), QSize(1280, 720));
        ASSERT_FALSE(probe->videoTimes.empty());
        EXPECT_EQ(probe->decodedVideoFrames, int(probe->videoTimes.size()));
        // The picture keeps its times, which the session's events are timed against.
        EXPECT_NEAR(probe->videoTimes.front(), recorded->videoTimes.front(), 0.001);
        // All of the sound the microphone gave, its 10 ms buffers, up to the kill.
        EXPECT_GE(platform::mediaDuration().seconds(video).value_or(0), killedAt - 0.011);
        const std::vector<float> audio = loadAudioSamples(video).value();
        EXPECT_GE(double(audio.size()) / 16000, killedAt - 0.03);
        double sum = 0;
        // Only 0.1 s is skipped here, as the shortest case holds about 0.3 s of sound, fewer
        // samples than the 8000 left out in the other tests.
        for (std::size_t i = 1600; i < audio.size(); ++i)
            sum += double(audio[i]) * audio[i];
        EXPECT_NEAR(std::sqrt(sum / double(audio.size() - 1600)), 0.5 / std::sqrt(2.0), 0.05)
            << "the tone is in the sound that was kept";
        // Clears the path for the next round, which records to the same name in the same folder.
        ASSERT_TRUE(QFile::remove(m_video));
    }
}

// A disk that fills cuts the file off inside a fragment; cut back to its last whole fragment,
// every reader reads it to its end.
TEST_F(ScreenRecorderTest, AFileCutInsideAFragmentIsReadToItsEndOnceCutBack)
{
    ScreenRecorder recorder;
    ASSERT_FALSE(run(recorder.start(m_video)));
    m_time.advance(2.3);
    const QString cut = m_dir.filePath(QStringLiteral("cut.mp4"));
    ASSERT_TRUE(QFile::copy(m_video, cut));
    EXPECT_FALSE(run(recorder.stop()));
    // The file is never opened through this object: size and resize work by name, so no handle is
    // held when dropCutFragment changes the file.
    QFile file(cut);
    const qint64 whole = file.size();
    // Taking 100 bytes off the end leaves the last fragment incomplete.
    ASSERT_TRUE(file.resize(whole - 100));

    ASSERT_TRUE(mp4layout::dropCutFragment(cut));
    // The whole broken fragment must go, so the file has to end up smaller than the cut alone made
    // it.
    EXPECT_LT(QFileInfo(cut).size(), whole - 100) << "the broken fragment stays";
    EXPECT_GT(QFileInfo(cut).size(), 0);
    const AudioSamples audio = loadAudioSamples(cut);
    ASSERT_TRUE(audio);
    EXPECT_GE(double(audio->size()) / 16000, 1.4);
}

TEST_F(ScreenRecorderTest, RecordsTheDisplayUnderThePoint)
{
    // Main and Right share the edge at x = 640, and Right reaches to x = 2152. Broken lies below
    // Main with a width that is not a number, so it can't contain a point.
    m_displays.setDisplays({
        {.id = 1, .name = QStringLiteral("Main"), .bounds = QRectF(0, 0, 640, 480), .isMain = true},
        {.id = 2, .name = QStringLiteral("Right"), .bounds = QRectF(640, 0, 1512, 982), .scale = 2},
        {.id = 3, .name = QStringLiteral("Broken"), .bounds = QRectF(0, 480, qQNaN(), 100)},
    });
    // Right is 1512 × 982 points at scale 2, so 3024 × 1964 pixels; capped at 1920 that gives a
    // height of 1246.98, cut to the even 1246. The point (10, 500) is below Main's 480 and could
    // lie only in Broken, so the choice falls back to Main.
    const struct
    {
        const char* name;
        std::optional<QPointF> point;
        const char* display;
        QSize size;
    } cases[] = {
        {"on the right display", QPointF(700, 10), "Right", QSize(1920, 1246)},
        {"on the shared edge: the right one", QPointF(640, 10), "Right", QSize(1920, 1246)},
        {"outside every display: the main one", QPointF(-50, -50), "Main", QSize(640, 480)},
        {"over unusable geometry: the main one", QPointF(10, 500), "Main", QSize(640, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRecorder recorder;
        ASSERT_FALSE(run(recorder.start(m_video, c.point)));
        EXPECT_EQ(recorder.displayName(), QString::fromLatin1(c.display));
        EXPECT_EQ(recorder.videoSize(), c.size);
        ASSERT_FALSE(run(recorder.stop()));
    }
    // No point: the pointer's position.
    m_displays.setPointer(QPointF(1000, 100));
    ScreenRecorder recorder;
    ASSERT_FALSE(run(recorder.start(m_video)));
    EXPECT_EQ(recorder.displayName(), QStringLiteral("Right"));
    ASSERT_FALSE(run(recorder.stop()));
}

// Each block sets up one cause of failure and makes its own recorder. The simulated devices are
// shared, so what one block took away is put back before the next; otherwise an earlier cause
// would hide the one under test.
TEST_F(ScreenRecorderTest, StartFailures)
{
    {
        m_displays.setDisplays({});
        ScreenRecorder recorder;
        EXPECT_EQ(run(recorder.start(m_video))->code(), RecordingError::NoDisplay);
        // A recorder whose start failed stops at once.
        EXPECT_FALSE(run(recorder.stop()));
    }
    m_displays.setDisplays({{.id = 1, .name = QStringLiteral("Main"),
                           .bounds = QRectF(0, 0, 640, 480), .isMain = true}});
    {
        // No devices and an empty default id: there is nothing to record from.
        m_microphone.setDevices({}, QString());
        ScreenRecorder recorder;
        EXPECT_EQ(run(recorder.start(m_video))->code(), RecordingError::NoMicrophone);
    }
    {
        m_microphone.setDevices({{QStringLiteral("sim-mic"), QStringLiteral("Sim")}},
                              QStringLiteral("sim-mic"));
        // The device is listed again but refuses to start, which is reported with the same code as
        // having no device.
        m_microphone.refuseNextStart();
        ScreenRecorder recorder;
        EXPECT_EQ(run(recorder.start(m_video))->code(), RecordingError::NoMicrophone);
    }
    {
        ScreenRecorder recorder;
        // The folder no/such doesn't exist, so the file can't be created although the display and
        // the microphone are there.
        const auto error = run(recorder.start(m_dir.filePath(QStringLiteral("no/such/rec.mp4"))));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), RecordingError::WriterFailed);
    }
}

// The microphone starts before the encoders are open: a buffer that arrives then reaches the
// owner at once and is written at the head of the file's audio, as when it comes later.
TEST_F(ScreenRecorderTest, ABufferFromBeforeTheFileWasOpenIsKept)
{
    // Gives the first audio packet's time in the file.
    const auto recordOnce = [this](bool firstBufferWithinStart) -> std::optional<double> {
        SCOPED_TRACE(firstBufferWithinStart ? "within the start" : "after the start");
        m_microphone.setFirstBufferWithinStart(firstBufferWithinStart);
        ScreenRecorder recorder;
        std::vector<double> bufferTimes;
        recorder.setOnAudio(
            [&bufferTimes](const AudioBuffer& buffer) { bufferTimes.push_back(buffer.hostTime); });
        // Taken before the start, so that the first buffer's time can be compared exactly: the
        // same moment if it came within the start, 10 ms later if not.
        const double startedAt = m_time.now();
        record(recorder, 1);
        EXPECT_EQ(recorder.firstAudioAt(), firstBufferWithinStart ? startedAt : startedAt + 0.01);
        // Every buffer, 10 ms of samples apart without a gap.
        EXPECT_GE(bufferTimes.size(), 100u);
        // The first buffer must fall on t0 and the third at 0.02 s. A buffer lost or delivered
        // twice around the opening of the file would shift all the later ones.
        for (std::size_t i = 0; i < bufferTimes.size(); ++i)
            EXPECT_NEAR(bufferTimes[i] - recorder.t0(), double(i) * 0.01, 1e-9) << i;
        const auto probe = testing::probeMp4(m_video);
        if (!probe || probe->audioTimes.empty())
            return std::nullopt;
        return probe->audioTimes.front();
    };
    // Both runs write to the same path, which works because each one probes its file before it
    // returns.
    const std::optional<double> withinStart = recordOnce(true);
    const std::optional<double> afterStart = recordOnce(false);
    ASSERT_TRUE(withinStart && afterStart);
    EXPECT_NEAR(*withinStart, *afterStart, 1e-6);
}

TEST_F(ScreenRecorderTest, AnUnpluggedMicrophoneSettingFallsBackToTheDefault)
{
    // No simulated device has the id "gone", so the recorder gets sound only if it turns to the
    // default device.
    platform::settings()->setString(QStringLiteral("microphoneID"), QStringLiteral("gone"));
    ScreenRecorder recorder;
    record(recorder, 0.5);
    EXPECT_TRUE(recorder.firstAudioAt());
}

TEST_F(ScreenRecorderTest, AnUnpluggedDisplayStopsOnceAndTheFileStaysPlayable)
{
    ScreenRecorder recorder;
    int stops = 0;
    recorder.setOnUnexpectedStop([&stops](const RecordingError& error) {
        EXPECT_EQ(error.code(), RecordingError::NoDisplay);
        ++stops;
    });
    ASSERT_FALSE(run(recorder.start(m_video)));
    m_time.advance(1);
    // The recording is of display 7, the one the fixture set up. Unplugging id 1 as well must not
    // add a second report.
    m_displays.setUnplugged(1, true);
    m_displays.setUnplugged(7, true);
    // Three more seconds without the display give the recorder time to report again, which it must
    // not do. The stop then falls at 1 + 3 = 4 s, the time expected of the last frame.
    m_time.advance(3);
    EXPECT_EQ(stops, 1);
    ASSERT_FALSE(run(recorder.stop()));
    EXPECT_EQ(stops, 1);
    const auto probe = testing::probeMp4(m_video);
    ASSERT_TRUE(probe);
    // The last frame before the display went is repeated at the stop.
    EXPECT_NEAR(probe->videoTimes.back(), 4, 0.02);
}

TEST_F(ScreenRecorderTest, AMicrophoneThatGoesAwayStopsOnceButNotAfterTheStop)
{
    // The failure comes halfway through the first recording of 1 s. The stop inside record must
    // still succeed after it.
    m_microphone.failAfter(QStringLiteral("sim-mic"), 0.5);
    int stops = 0;
    {
        ScreenRecorder recorder;
        recorder.setOnUnexpectedStop([&stops](const RecordingError&) { ++stops; });
        record(recorder, 1);
    }
    EXPECT_EQ(stops, 1);
    {
        ScreenRecorder recorder;
        recorder.setOnUnexpectedStop([&stops](const RecordingError&) { ++stops; });
        // This recording ends at 0.2 s, before the failure is due. The clock then passes the
        // half-second mark while the stopped recorder still exists, and its handler must stay
        // silent.
        record(recorder, 0.2);
        m_time.advance(1);
    }
    EXPECT_EQ(stops, 1);
}

TEST_F(ScreenRecorderTest, LevelPeaksAreReportedAtMost25TimesASecond)
{
    ScreenRecorder recorder;
    std::vector<double> levels;
    recorder.setOnLevel([&levels](double level) { levels.push_back(level); });
    record(recorder, 1);
    // 100 buffers of 10 ms; one report every 40 ms or more.
    EXPECT_GE(levels.size(), 20u);
    // One report every 40 ms makes 25 in a second, and one more for the first buffer makes 26.
    EXPECT_LE(levels.size(), 26u);
    // A 0.5 sine is about −9 dB: full level.
    for (double level : levels)
        EXPECT_DOUBLE_EQ(level, 1.0);
}

// The scale runs from −55 dB, which gives 0, to −15 dB, which gives 1, and values beyond either
// end are held there. An empty buffer has no level at all, which differs from the 0 that silence
// gives.
TEST(ScreenRecorderLevel, MapsDecibelsOntoZeroToOne)
{
    const AudioFormat floats{48000, 1, SampleType::Float32};
    EXPECT_FALSE(ScreenRecorder::level(testing::bufferOf({}, floats)));
    EXPECT_DOUBLE_EQ(*ScreenRecorder::level(testing::bufferOf(std::vector<float>(480, 0), floats)), 0);
    std::vector<float> square(480);
    // A full-scale square wave is at 0 dB, which would come to 55 ÷ 40 = 1.375 and is held at 1.
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = i % 2 ? 1.0f : -1.0f;
    EXPECT_DOUBLE_EQ(*ScreenRecorder::level(testing::bufferOf(square, floats)), 1);
    // −35 dB full scale sits in the middle: (−35 + 55) ÷ 40.
    const float amplitude = float(std::pow(10.0, -35.0 / 20));
    std::vector<float> quiet(480, amplitude);
    EXPECT_NEAR(*ScreenRecorder::level(testing::bufferOf(quiet, floats)), 0.5, 1e-3);
    // As 16-bit integers the amplitude of about 0.0178 is rounded to 583 steps, so the tolerance
    // is wider than for floats. The second channel carries the same samples and must not raise the
    // level.
    EXPECT_NEAR(*ScreenRecorder::level(testing::bufferOf(quiet, {48000, 2, SampleType::Int16})),
                0.5, 1e-2);
}

// Sizes under the cap are just rounded down to even sides, 1441 × 901 to 1440 × 900, and the cap
// applies to the height when that is the longer side. A side that is zero, not a number, or rounds
// down to 0 gives the invalid default QSize. The 1e300 row needs the scaling to happen before the
// conversion to int, which can't hold such a number.
TEST(ScreenRecorderVideoSize, CapsTheLongerSideAndKeepsSidesEven)
{
    const struct
    {
        QSizeF pixels;
        QSize expected;
    } cases[] = {
        {{3024, 1964}, {1920, 1246}}, {{2940, 1912}, {1918, 1248}}, {{1440, 900}, {1440, 900}},
        {{1441, 901}, {1440, 900}},   {{1080, 1920}, {1080, 1920}}, {{0, 900}, {}},
        {{qQNaN(), 900}, {}},         {{1, 1}, {}},                 {{1e300, 1e300}, {1920, 1920}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pixels.width() << " x " << c.pixels.height());
        EXPECT_EQ(ScreenRecorder::videoSizeFor(c.pixels), c.expected);
    }
}

} // namespace
} // namespace quillon
