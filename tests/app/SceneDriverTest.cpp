/*
 * Plays scripted desktop scenes, written as JSON, through a launched application and checks what
 * the dictation left behind: the field's text, the pasteboard, the session's files and the calls
 * made on the simulated desktop. The helper scene() turns the JSON into a SimScene, and
 * SceneRun::play() launches the delegate on the driver's ports, starts the script and steps
 * virtual time until the driver reports the end. Simulated sounds or audio outputs have to be put
 * in place before play() runs. The last test stays at the loader and checks that bad scenes are
 * refused.
 */
#include "ControllerFixture.h"

#include "app/scene/SceneDriver.h"
#include "core/Executor.h"
#include "core/Files.h"
#include "core/ScopedInstance.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "platform/sim/SimAudioOutputs.h"
#include "platform/sim/SimSounds.h"
#include "recording/AudioDucker.h"
#include "recording/AudioLoading.h"
#include "services/CurlTransport.h"
#include "tests/recording/AudioSignals.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScopedEnvironment.h"

#include <cmath>

namespace quillon::app::testing {
namespace {

using platform::sim::SimScene;

// Real time, not scene time: a scene that never finishes fails its wait after 30 seconds instead
// of hanging the test.
constexpr int kSceneLimitMs = 30'000;
// Virtual seconds moved per poll of a wait. A key held from 0.5 to 2.5 thus spans about 20 steps,
// while a tap from 0.5 to 0.55 is shorter than one step.
constexpr double kSceneStep = 0.1;

// Loads a scene that is meant to be valid. A loader error is recorded as a test failure with its
// message, and the caller then plays an empty scene.
SimScene scene(const char* json)
{
    const Result<JsonValue> parsed = parseJson(QByteArray(json));
    EXPECT_TRUE(parsed);
    // The base folder does not matter to scenes that name no files; the tests with a microphone
    // put the WAV's full path into the JSON.
    Result<SimScene> loaded = SimScene::fromJson(*parsed, QStringLiteral("/nowhere"));
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message.toStdString());
    return loaded ? std::move(*loaded) : SimScene();
}

// Members are built from top to bottom and torn down in reverse, so the API address is already
// replaced when the transport is made and is restored after the transport has gone.
class SceneRun : public ControllerFixture
{
protected:
    // Nothing listens there: the polish fails at once and the text stays as heard.
    quillon::testing::ScopedEnvironment m_api{"QUILLON_API", "http://127.0.0.1:9"};
    ScopedInstance<CurlTransport, HttpTransport> m_transport;
    // The ducker in place for this test, as the application's services put one: its queue runs
    // in this test's virtual time.
    SerialQueue m_duckerQueue{AudioDucker::kQueueLabel};
    // Stands between the queue it is built on and the override that refers to it: at teardown the
    // override ends first, then the ducker, then the queue.
    AudioDucker m_ducker{m_duckerQueue};
    ScopedOverride<AudioDucker> m_useDucker{m_ducker};

    // Launches the application on the scene's ports, as the command line does, and plays it.
    // `atEnd` looks at the scene's desktop before it goes.
    platform::sim::SceneOutcome play(SimScene played,
                                     const std::function<void(SceneDriver&)>& atEnd = {})
    {
        // The driver must outlive the delegate, which is launched on its ports; being declared
        // first, it is destroyed last.
        SceneDriver driver(std::move(played), m_standIns);
        AppDelegate delegate(driver.ports(), {});
        // The launch comes before driver.start(), so the application is up when the script's first
        // key arrives.
        EXPECT_TRUE(delegate.applicationDidFinishLaunching());
        driver.start();
        // The recorder's threads work in real time while the virtual clock moves.
        EXPECT_TRUE(
            quillon::testing::waitUntil([&] { return driver.finished(delegate.controller()); },
                                        kSceneLimitMs, [this] { run(kSceneStep); }));
        // Taken while the application is still running; a change made during termination or in
        // atEnd is not in the returned outcome.
        platform::sim::SceneOutcome outcome = driver.outcome(delegate.controller());
        delegate.applicationWillTerminate();
        // Runs after termination but with the driver and the delegate still alive, so a callback
        // may read the desktop or go on stepping time. The default, an empty function, is skipped.
        if (atEnd)
            atEnd(driver);
        return outcome;
    }
};

// The plain case: the key is held for two seconds and the text already ends in a space, so the
// paste adds none of its own.
TEST_F(SceneRun, AHeldTalkKeyDictatesIntoTheFocusedField)
{
    const auto outcome = play(scene(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "Dear team, ", "editable": true},
        "recogniser": {"text": "the meeting moves to Friday."},
        "keys": [{"at": 0.5, "key": "talk", "down": true},
                 {"at": 2.5, "key": "talk", "down": false}]})"));
    // The paste controller pasted what the session says (a short sentence drops its period).
    EXPECT_EQ(outcome.field, "Dear team, the meeting moves to Friday");
    // The pasteboard holds the dictated words alone, without the text that was already in the
    // field.
    EXPECT_EQ(outcome.pasteboard, "the meeting moves to Friday");
    EXPECT_EQ(outcome.state, "idle");
    // Stops the test here, because the folder is dereferenced below.
    ASSERT_TRUE(outcome.sessionFolder);
    for (const char* name : {"rec.mp4", "transcript.json", "session.md", ".meta.json",
                             ".raw-events.json", ".diag.json", ".recording-id"})
        EXPECT_TRUE(outcome.sessionFiles.contains(name))
            << name; // The input tracker noted where the pointer stood as the recording started.
    // A file that cannot be read becomes an empty array, so the check below fails instead of the
    // read crashing the test.
    const QByteArray events =
        readRegularFile(QDir(*outcome.sessionFolder).filePath(".raw-events.json"), 1 << 20)
            .valueOr(QByteArray());
    // Matches the bytes exactly, so it relies on the events being written as compact JSON with no
    // space after the colon.
    EXPECT_TRUE(events.contains(R"("kind":"move")")) << events.toStdString();
}

// The accessibility layer switched on the front application's web accessibility at key-down.
TEST_F(SceneRun, TheFrontApplicationIsPreparedOverTheAccessibilityLayer)
{
    int setsOnTheApplication = 0;
    play(scene(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "", "editable": true},
        "recogniser": {"text": "hello"},
        "keys": [{"at": 0.5, "key": "talk", "down": true},
                 {"at": 2.5, "key": "talk", "down": false}]})"),
         [&](SceneDriver& driver) {
             platform::sim::SimAccessibility& ax = driver.desktop().accessibility();
             // 77 is the pid of the scene's front application; the two must stay the same, or the
             // calls of another node are counted.
             setsOnTheApplication =
                 ax.calls(ax.applicationNode(77), platform::sim::SimAXCall::Kind::set);
         });
    // The number of set calls is left open; one is enough.
    EXPECT_GT(setsOnTheApplication, 0);
}

// The start and stop cues played on the desktop's sounds, and the setting silences them.
TEST_F(SceneRun, TheCuesPlayOnTheDesktopsSoundsUnlessSilenced)
{
    // Kept as text because play() consumes its scene: both rounds parse a fresh one.
    const char* const played = R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "", "editable": true},
        "recogniser": {"text": "hello"},
        "keys": [{"at": 0.5, "key": "talk", "down": true},
                 {"at": 2.5, "key": "talk", "down": false}]})";
    for (const bool cues : {true, false}) {
        SCOPED_TRACE(cues ? "cues on" : "cues off");
        // Set in both rounds and before the launch, so neither round depends on the default or on
        // the round before.
        m_defaults->setBool(QStringLiteral("finishSound"), cues);
        // New for each round, so the silenced round starts with an empty list and cannot see the
        // first round's cues.
        platform::sim::SimSounds sounds;
        const platform::ScopedSounds useSounds{sounds};
        play(scene(played));
        QStringList names;
        for (const platform::sim::SimSounds::Played& sound : sounds.played())
            names << QFileInfo(sound.path).fileName();
        const QStringList cueFiles = {"record-start.wav", "record-stop.wav"};
        // Compares the whole list: a cue that is doubled, missing or out of order fails as well.
        EXPECT_EQ(names, cues ? cueFiles : QStringList());
    }
}

// The desktop's speakers are muted while the talk key is held and unmuted after.
TEST_F(SceneRun, TheOutputsAreDuckedWhileRecording)
{
    platform::sim::SimAudioOutputs outputs;
    const platform::ScopedAudioOutputs useOutputs{outputs};
    play(scene(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "", "editable": true},
        "recogniser": {"text": "hello"},
        "keys": [{"at": 0.5, "key": "talk", "down": true},
                 {"at": 2.5, "key": "talk", "down": false}]})"));
    // The complete list of expected writes: one mute, one unmute and nothing else, so a volume
    // change would fail too.
    const std::vector<std::pair<QString, float>> muteAndUnmute = {{"mute", 1}, {"mute", 0}};
    EXPECT_EQ(outputs.writes(), muteAndUnmute);
    EXPECT_EQ(outputs.device("sim-speakers")->muted, false);
}

// The finished session is in the scene's history and in the usage log on disk.
TEST_F(SceneRun, TheSessionIsRecordedInTheUsageLog)
{
    const QString usageLog = platform::paths::applicationSupport() + QStringLiteral("/usage.json");
    // Stays 0 if the callback never runs or its wait times out, and the count below then fails.
    int historyItems = 0;
    const auto outcome = play(scene(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "", "editable": true},
        "recogniser": {"text": "hello"},
        "keys": [{"at": 0.5, "key": "talk", "down": true},
                 {"at": 2.5, "key": "talk", "down": false}]})"),
                              [&](SceneDriver&) {
                                  // The entry is made on the pool and saved on the main thread.
                                  quillon::testing::waitUntil(
                                      [&] { return !history::History::shared().usage().empty(); },
                                      kSceneLimitMs, [this] { run(kSceneStep); });
                                  historyItems = int(history::History::shared().usage().size());
                              });
    ASSERT_TRUE(outcome.sessionFolder);
    EXPECT_EQ(historyItems, 1);
    const QByteArray log = readRegularFile(usageLog, 1 << 20).valueOr(QByteArray());
    // The folder's name ties the log entry to this very session.
    EXPECT_TRUE(log.contains(QFileInfo(*outcome.sessionFolder).fileName().toUtf8()))
        << log.toStdString();
}

// The same dictation as in the first test, but the field ends in a comma without a space, so the
// paste has to bring the space itself.
TEST_F(SceneRun, ThePasteIsSpacedByTheTextBeforeTheCaret)
{
    const auto outcome = play(scene(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "Dear team,", "editable": true},
        "recogniser": {"text": "the meeting moves to Friday."},
        "keys": [{"at": 0.5, "key": "talk", "down": true},
                 {"at": 2.5, "key": "talk", "down": false}]})"));
    EXPECT_EQ(outcome.field, "Dear team, the meeting moves to Friday");
}

// The talk key's own rules decide: a tap shorter than the start delay starts a hands-free
// recording, which the next press stops at its release. One recording, about two seconds long.
TEST_F(SceneRun, ATapOfTheTalkKeyRecordsHandsFreeUntilTheNextPress)
{
    const QString wav = m_root.filePath("speech.wav");
    ASSERT_TRUE(quillon::testing::writeWav(wav, quillon::testing::tone(4, 440, 0.5f), 16000));
    // The path replaces %1 before parsing. The temporary bytes behind constData() live until the
    // end of this full expression, which is long enough for scene() to read them.
    const auto outcome = play(scene(QStringLiteral(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "", "editable": true},
        "microphone": "%1",
        "recogniser": {"text": "hands free"},
        "keys": [{"at": 0.5, "key": "talk", "down": true},
                 {"at": 0.55, "key": "talk", "down": false},
                 {"at": 2.5, "key": "talk", "down": true},
                 {"at": 2.6, "key": "talk", "down": false}]})")
                                        .arg(wav)
                                        .toUtf8()
                                        .constData()));
    EXPECT_EQ(outcome.field, "hands free");
    // The second press ended the running recording and did not begin another session.
    ASSERT_EQ(sessionFolders().size(), 1);
    const std::vector<float> audio =
        loadAudioSamples(QDir(*outcome.sessionFolder).filePath("rec.mp4")).value();
    // 24,000 samples are 1.5 seconds at 16 kHz. The script runs 2.1 seconds from first press to
    // last release, whereas a recording that ended with the tap would hold about 800 samples.
    EXPECT_GT(audio.size(), 16000u * 3 / 2) << "recorded from the tap to the second release";
}

TEST_F(SceneRun, TheRecordingIsARealVideoWithTheMicrophonesSound)
{
    const QString wav = m_root.filePath("speech.wav");
    ASSERT_TRUE(quillon::testing::writeWav(wav, quillon::testing::tone(4, 440, 0.5f), 16000));
    const auto outcome = play(scene(QStringLiteral(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "", "editable": true},
        "microphone": "%1",
        "recogniser": {"text": "hello"},
        "keys": [{"at": 0.5, "key": "talk", "down": true},
                 {"at": 3.0, "key": "talk", "down": false}]})")
                                        .arg(wav)
                                        .toUtf8()
                                        .constData()));
    ASSERT_TRUE(outcome.sessionFolder);
    const QString video = QDir(*outcome.sessionFolder).filePath("rec.mp4");
    const QByteArray head = readRegularFile(video, 1 << 26).valueOr(QByteArray()).left(8);
    // An MP4 file begins with a four-byte box size followed by the type "ftyp"; a WAV has its size
    // field at bytes 4 to 7.
    EXPECT_EQ(head.mid(4, 4), "ftyp") << "an MP4 file, not the WAV's bytes";
    const std::vector<float> audio = loadAudioSamples(video).value();
    // Asks for more than one second of the 2.5 held, and also keeps the division below from
    // meeting an empty list.
    ASSERT_GT(audio.size(), 16000u);
    double sum = 0;
    for (float x : audio)
        sum += double(x) * x;
    // Root mean square of the samples: silence gives 0, while a sine of amplitude 0.5 gives about
    // 0.35, so 0.1 leaves room for encoding losses.
    EXPECT_GT(std::sqrt(sum / double(audio.size())), 0.1) << "the tone is in the video's sound";
}

// Uses the toggle key, whose events carry no "down": the first press starts the recording and the
// second ends it.
TEST_F(SceneRun, AFieldThatCannotBeEditedGetsNothingAndTheCardOpens)
{
    const auto outcome = play(scene(R"({
        "front": {"bundleId": "org.example.Viewer", "name": "Viewer", "pid": 78},
        "field": {"text": "read only", "editable": false},
        "recogniser": {"text": "hello"},
        "keys": [{"at": 0.1, "key": "toggle"}, {"at": 1, "key": "toggle"}]})"));
    EXPECT_EQ(outcome.field, "read only");
    // The words are not lost when the field refuses them; they stay on the pasteboard.
    EXPECT_EQ(outcome.pasteboard, "hello");
    EXPECT_TRUE(m_standIns.pill->resultCardVisible());
}

// The cancel arrives while the talk key is still down, as the script has no release.
TEST_F(SceneRun, ACancelledSceneLeavesTheParkedFolder)
{
    const auto outcome = play(scene(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "", "editable": true},
        "recogniser": {"text": "never pasted"},
        "keys": [{"at": 0.1, "key": "talk", "down": true}, {"at": 1, "key": "cancel"}]})"));
    EXPECT_EQ(outcome.field, "");
    EXPECT_TRUE(outcome.sessionFiles.contains(".cancelled"));
}

// All four are well-formed JSON, so the refusal comes from the scene loader: a list at the top
// level, an unknown key name, a key at a negative time and a microphone file that does not exist.
TEST_F(SceneRun, MalformedScenesAreRefused)
{
    for (const char* json :
         {R"([])", R"({"keys": [{"at": 1, "key": "jump"}]})",
          R"({"keys": [{"at": -1, "key": "talk"}]})", R"({"microphone": "missing.wav"})"}) {
        SCOPED_TRACE(json);
        const Result<JsonValue> parsed = parseJson(QByteArray(json));
        ASSERT_TRUE(parsed);
        // Relative file names are looked up from the fixture's own folder, where this test writes
        // no missing.wav.
        EXPECT_FALSE(SimScene::fromJson(*parsed, m_root.path()));
    }
}

} // namespace
} // namespace quillon::app::testing
