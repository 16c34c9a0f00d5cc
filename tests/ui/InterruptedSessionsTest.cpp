// Sessions a killed program left unfinished, recovered at the next launch: listed in the history
// with their recording and transcribed again through the history's own retranscription.

#include "session/InterruptedSessions.h"

#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "history/HistoryItem.h"
#include "platform/MediaDuration.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "recording/AudioLoading.h"
#include "recording/Mp4Layout.h"
#include "recording/Mp4Writer.h"
#include "recording/SoundJournal.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "session/SessionMeta.h"
#include "tests/recording/AudioSignals.h"
#include "tests/support/RunTask.h"
#include "ui/resultcard/Retranscribe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>

using namespace quillon;
using namespace std::chrono_literals;

namespace {

// Recovery has to report this size again. The first test writes no metadata of its own, so the
// width and height it reads back come from the recovered recording.
constexpr QSize kVideoSize{320, 180};
// Rate of the sound fed to the writers. The loaded samples are counted at 16000 a second instead,
// so lengths here are compared in seconds and not in samples.
constexpr int kMicrophoneRate = 48000;
constexpr float kToneAmplitude = 0.5f;

// How the program ended a recording: it stopped it, or it was killed while it ran.
enum class Ending { stopped, killed };

// The seconds of sound in the file and their loudness from the first half second on.
struct Sound
{
    // Both values stay 0 when the file cannot be loaded or holds less than half a second of sound,
    // so a failed load shows up as a failed expectation on the length.
    double seconds = 0;
    double rms = 0;
};

// Loaded samples run at 16000 a second, so the first 8000 are the half second left out of the
// loudness. For example, 40000 samples give 2.5 seconds, with the root mean square taken over the
// last 32000.
Sound soundOf(const QString& video)
{
    const AudioSamples samples = loadAudioSamples(video);
    // A failed load ends here too. With fewer than 8000 samples the unsigned subtraction in the
    // return below would wrap to a huge divisor.
    if (!samples || samples->size() < 8000)
        return {};
    double sum = 0;
    for (std::size_t i = 8000; i < samples->size(); ++i)
        sum += double((*samples)[i]) * (*samples)[i];
    return {double(samples->size()) / 16000, std::sqrt(sum / double(samples->size() - 8000))};
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty root and
// its own settings. The cases looped over inside one test share them, which is why those loops
// remove each folder when done.
class InterruptedSessionsTest : public ::testing::Test
{
protected:
    // Makes a session folder under the sandboxed root that holds nothing but a recording id. The
    // tests add the files that tell one state of a session from another. A failure is reported
    // with EXPECT because ASSERT needs a function returning void.
    QString makeFolder(const QString& name)
    {
        const QString folder = root.path() + QStringLiteral("/.quillon/") + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        write(folder, SessionFiles::kRecordingId, "5d0c3c4e-0000-4000-8000-000000000000");
        return folder;
    }

    // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on.
    static void write(const QString& folder, const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeAtomically(folder + u'/' + name, bytes));
    }

    // A missing file and an empty one both come back as empty bytes, so comparing the result with
    // "" does not tell them apart.
    static QByteArray read(const QString& folder, const QString& name)
    {
        QFile file(folder + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Records `seconds` of a changing picture and a 440 Hz tone (or nothing from the microphone) into the
    // folder's "rec.mp4", as the recorder writes it. A killed recording is the file as it was on
    // disk at that moment.
    enum class Microphone { tone, gaveNothing };
    // Sound and picture share the clock `t`, which advances by one sound buffer of 20 ms at a
    // time. The two endings differ in where the file is written and in whether the writer gets to
    // finish it.
    void record(const QString& folder, double seconds, Ending ending,
                Microphone microphone = Microphone::tone)
    {
        const QString video = folder + u'/' + SessionFiles::kVideo;
        // A killed recording is written outside the session folder, so that ending the writer
        // afterwards cannot change the copy the test works on.
        const QString writing = ending == Ending::killed ? scratch.filePath("writing.mp4") : video;
        auto opened = Mp4Writer::open(writing, {.videoSize = kVideoSize}, 0);
        ASSERT_TRUE(opened);
        Mp4Writer& writer = **opened;
        const platform::AudioFormat format{kMicrophoneRate, 1, platform::SampleType::Float32};
        constexpr double kBufferSeconds = 0.02;
        QImage frame(kVideoSize, QImage::Format_RGB32);
        int frames = 0;
        for (double t = 0; t < seconds; t += kBufferSeconds) {
            if (microphone == Microphone::tone)
                writer.appendAudio(quillon::testing::bufferOf(
                    quillon::testing::tone(kBufferSeconds, 440, kToneAmplitude, kMicrophoneRate),
                    format, t));
            // Adds a picture at the first buffer that reaches its time at 15 a second. Frame 0
            // goes in at t = 0, frame 1 at 0.08 (0.08 * 15 = 1.2) and frame 2 at 0.14 (2.1).
            if (t * 15 >= frames) {
                frame.fill(QColor::fromHsv(frames * 12 % 360, 200, 200));
                writer.appendVideo(frame, t);
                ++frames;
            }
        }
        if (ending == Ending::stopped) {
            ASSERT_TRUE(writer.finish(seconds));
            return;
        }
        // The copy is taken while the writer is still open and before cancel(), so it has the
        // bytes written so far and no proper end. Swapping the two steps would lose the state the
        // tests need.
        ASSERT_TRUE(QFile::copy(writing, video));
        writer.cancel();
    }

    // The sound journal the recorder keeps beside the file, as a kill leaves it `seconds` in.
    static void journal(const QString& folder, double seconds)
    {
        // The journal is tied to the video by its path alone. The video need not exist: one case
        // below has a journal and no recording at all.
        const std::unique_ptr<SoundJournalWriter> made =
            SoundJournalWriter::create(folder + u'/' + SessionFiles::kVideo, kVideoSize, 0);
        ASSERT_TRUE(made);
        const platform::AudioFormat format{kMicrophoneRate, 1, platform::SampleType::Float32};
        constexpr double kBufferSeconds = 0.005;
        // The count is rounded because the division may come out just under a whole number, and
        // truncation would then drop the last buffer. 0.3 seconds gives 60 buffers of 5 ms. Each
        // time is computed from the index, so no error adds up over the loop.
        for (int i = 0; i < int(std::lround(seconds / kBufferSeconds)); ++i)
            made->append(quillon::testing::bufferOf(
                quillon::testing::tone(kBufferSeconds, 440, kToneAmplitude, kMicrophoneRate),
                format, i * kBufferSeconds));
    }

    // Every file of the folder with its bytes.
    static std::map<QString, QByteArray> snapshot(const QString& folder)
    {
        // Comparing two of these maps finds a file that was added, removed or changed. Hidden
        // files are included, and subfolders are not entered.
        std::map<QString, QByteArray> files;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden); it.hasNext();) {
            // next() advances the iterator, so it has to run before fileName() is asked for the
            // current entry.
            const QString path = it.next();
            files[it.fileName()] = read(folder, it.fileName());
        }
        return files;
    }

    // A launch time one hour ahead, which makes folders created during the test older than the
    // launch. Recovery leaves folders newer than the launch alone, as the last case of the last
    // test checks.
    static WallTime later() { return currentClock().wallTime() + 1h; }

    // Declared before the sandbox, which takes its path. Members are destroyed in reverse order,
    // so the sandbox ends before the directory is deleted.
    QTemporaryDir root;
    QTemporaryDir scratch;
    platform::paths::ScopedSandbox sandbox{root.path()};
    // Kept as a member as well as handed to `settings`, so a test can change a setting while the
    // override is in place. It must be declared first, because `settings` is initialised from it.
    std::shared_ptr<platform::MemoryDefaults> defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{defaults};
};

TEST_F(InterruptedSessionsTest, ARecordingKilledMidwayIsMadeWholeAndListedForTranscribingAgain)
{
    const QString folder = makeFolder("abcd");
    record(folder, 2.5, Ending::killed);
    const QString video = folder + u'/' + SessionFiles::kVideo;
    ASSERT_FALSE(mp4layout::isComplete(video)) << "the kill left no end to the file";

    EXPECT_EQ(InterruptedSessions::recover(later()), QStringList{folder});

    EXPECT_TRUE(mp4layout::isComplete(video)) << "the cut recording is made whole";
    const Sound sound = soundOf(video);
    // Of the 2.5 seconds recorded, up to the last half second may be missing from the cut file.
    // That leaves 2.0, and 0.1 more is allowed as tolerance.
    EXPECT_GE(sound.seconds, 1.9) << "the sound up to the last half second is kept";
    // The root mean square of a sine is its amplitude divided by the square root of 2, here about
    // 0.354. Silence or damaged sound in the rebuilt file would miss it.
    EXPECT_NEAR(sound.rms, kToneAmplitude / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(platform::mediaDuration().seconds(video).value_or(0), sound.seconds, 0.1)
        << "the file's index gives its length";
    const Result<SessionMeta> meta = SessionMeta::read(folder);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->videoWidth, kVideoSize.width());
    EXPECT_EQ(meta->videoHeight, kVideoSize.height());
    // No event files were written before the recovery, so it has to supply an empty list itself.
    EXPECT_EQ(read(folder, SessionFiles::kRawEvents), "[]");
    EXPECT_EQ(read(folder, SessionFiles::kEvents), "");
    const QString interrupted = L(QStringLiteral("out.interrupted"));
    const QString text = QString::fromUtf8(read(folder, SessionFiles::kSession));
    EXPECT_TRUE(text.contains(interrupted));
    EXPECT_FALSE(text.contains(L(QStringLiteral("out.nothing"))))
        << "a recording never transcribed is said to hold nothing: " << text.toStdString();

    const std::optional<HistoryItem> item = HistoryItem::load(folder);
    ASSERT_TRUE(item) << "the history lists the session";
    EXPECT_TRUE(item->hasVideo);
    EXPECT_TRUE(item->speech.contains(interrupted)) << item->speech.toStdString();
    EXPECT_TRUE(ui::retranscribe::canRetranscribe(folder));
    EXPECT_TRUE(InterruptedSessions::recover(later()).isEmpty()) << "recovered once";
}

// Killed while processing: the stop had written its files, the processing none of its own. The
// recovered session is transcribed again through the history's retranscription, which hears the
// recording's sound.
TEST_F(InterruptedSessionsTest, ASessionKilledWhileProcessingIsTranscribedAgainFromItsSound)
{
    const QString folder = makeFolder("efgh");
    record(folder, 3, Ending::stopped);
    const QString video = folder + u'/' + SessionFiles::kVideo;
    // Taken before the recovery, so that the check below can compare the recording byte for byte.
    const QByteArray complete = read(folder, SessionFiles::kVideo);
    // Stored in whole seconds.
    const SessionMeta meta{WallTime(std::chrono::seconds(1'798'500'000)), kVideoSize.width(),
                           kVideoSize.height(), QStringLiteral("Screen")};
    write(folder, SessionFiles::kMeta, writeJson(meta.toJson()));
    InputEvent click;
    click.kind = InputEvent::Kind::click;
    click.t = 0.5;
    InputEvent move;
    move.t = 1;
    InputEvent scroll;
    scroll.kind = InputEvent::Kind::scroll;
    scroll.t = 2;
    scroll.endT = 2.5;
    write(folder, SessionFiles::kRawEvents,
          writeJson(JsonArray{click.toJson(), move.toJson(), scroll.toJson()}));

    EXPECT_EQ(InterruptedSessions::recover(later()), QStringList{folder});
    EXPECT_EQ(read(folder, SessionFiles::kVideo), complete) << "a complete recording is kept";
    EXPECT_EQ(SessionMeta::read(folder).valueOr({}), meta);
    // The text splits into three pieces: the click's line, the scroll's line and the empty piece
    // after the final newline.
    const QList<QByteArray> lines = read(folder, SessionFiles::kEvents).split('\n');
    ASSERT_EQ(lines.size(), 3) << "a line for each event but the move";
    EXPECT_TRUE(lines[0].contains("\"shown\":false")) << lines[0].toStdString();
    ASSERT_TRUE(ui::retranscribe::canRetranscribe(folder));

    // Starts from the program's own steps and replaces only the recognition and the release of the
    // model, so the rest of the retranscription runs as it does in use.
    ui::retranscribe::Steps steps = ui::retranscribe::Steps::programs();
    double heard = 0;
    // The replacement measures the recording it is handed and returns a fixed segment. As a
    // coroutine it reaches `heard` through the lambda object, so the override holding the lambda
    // has to outlive the run.
    steps.transcribe = [&heard](QString recording,
                                std::vector<InputEvent>) -> Task<ui::retranscribe::Recognition> {
        heard = soundOf(recording).seconds;
        ui::retranscribe::Recognition recognition;
        recognition.output.segments.push_back(SpeechSegment{0, 2.5, "Move the meeting"});
        co_return recognition;
    };
    steps.releaseModel = [] {};
    ScopedOverride<ui::retranscribe::Steps> useSteps{steps};
    // With the polish off, the text written is the recognised segment itself, which lets the last
    // check ask for an exact match.
    defaults->setBool(QStringLiteral("polishTranscript"), false);
    VirtualTime time;
    auto outcome = quillon::testing::runInVirtualTime(time, ui::retranscribe::run(folder));
    ASSERT_TRUE(outcome->done);
    const auto written = outcome->get();
    ASSERT_TRUE(written) << written.error().description().toStdString();
    EXPECT_NEAR(heard, 3, 0.1) << "the recognition hears the whole recording";
    EXPECT_TRUE(written->contains("Move the meeting")) << written->toStdString();
    EXPECT_FALSE(written->contains(L(QStringLiteral("out.interrupted"))));
    const std::optional<HistoryItem> item = HistoryItem::load(folder);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->speech, "Move the meeting");
}

// Killed during the polish: the processing had kept the transcript it heard, which becomes the
// session's text without a second recognition.
TEST_F(InterruptedSessionsTest, ATranscriptKeptBeforeTheEndIsTheRecoveredText)
{
    const QString folder = makeFolder("ijkl");
    record(folder, 3, Ending::stopped);
    TranscriptOutput heard;
    heard.model = QStringLiteral("cloud-c1");
    heard.segments.push_back(SpeechSegment{0.2, 2.5, "Move the meeting to Friday."});
    // This transcript is the only trace of the processing in the folder. No recognition is
    // replaced in this test, so the words found below can only come from this file.
    write(folder, SessionFiles::kTranscript, heard.encoded().value());

    EXPECT_EQ(InterruptedSessions::recover(later()), QStringList{folder});
    const QString text = QString::fromUtf8(read(folder, SessionFiles::kSession));
    EXPECT_TRUE(text.contains("Move the meeting to Friday")) << text.toStdString();
    EXPECT_FALSE(text.contains(L(QStringLiteral("out.interrupted")))) << text.toStdString();
    const std::optional<HistoryItem> item = HistoryItem::load(folder);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->speech.contains("Move the meeting to Friday")) << item->speech.toStdString();
}

// The notice of a recovery is owed until it is told: a start that ended before it told leaves
// it to the next, which recovers nothing new.
TEST_F(InterruptedSessionsTest, ARecoveredSessionIsUntoldUntilTold)
{
    const QString folder = makeFolder("mnop");
    record(folder, 2, Ending::killed);
    EXPECT_TRUE(InterruptedSessions::untold().isEmpty()) << "nothing recovered yet";

    // recover() returns only what this call recovered, while untold() keeps a folder until told()
    // names it. A second recover() therefore returns nothing and the notice is still owed.
    EXPECT_EQ(InterruptedSessions::recover(later()), QStringList{folder});
    EXPECT_EQ(InterruptedSessions::untold(), QStringList{folder});
    EXPECT_TRUE(InterruptedSessions::recover(later()).isEmpty());
    EXPECT_EQ(InterruptedSessions::untold(), QStringList{folder}) << "the next start still owes it";

    InterruptedSessions::told({folder});
    EXPECT_TRUE(InterruptedSessions::untold().isEmpty());
    EXPECT_TRUE(HistoryItem::load(folder)) << "told, the session stays";
}

// The sound journal holds the sound up to the kill, where the cut file lacks its last moments or
// all of them: the recording is rebuilt from it, whole, and listed like any other.
TEST_F(InterruptedSessionsTest, TheSoundJournalGivesTheSoundUpToTheEndOfCapture)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& folder)> make;
        // In the cases with a cut file the journal runs longer than the recording, for example 2.3
        // seconds against 2.2. The length check thus passes only if the end of the sound came from
        // the journal.
        double journalSeconds;
        // Whether recover() returns the folder. A session that already has its text is not
        // returned, yet its recording is still made whole and its journal removed.
        bool listed;
    } cases[] = {
        {"killed before the video file was made", [](const QString&) {}, 0.3, true},
        {"killed before the file's first fragment",
         [this](const QString& folder) { record(folder, 0.3, Ending::killed); }, 0.35, true},
        {"killed between two fragments",
         [this](const QString& folder) { record(folder, 2.2, Ending::killed); }, 2.3, true},
        {"the disk filled: the session was finished, its recording not",
         [this](const QString& folder) {
             record(folder, 2.2, Ending::killed);
             write(folder, SessionFiles::kSession, "Done.\n");
         },
         2.6, false},
        {"killed once the file was complete, before its journal went",
         [this](const QString& folder) { record(folder, 1.5, Ending::stopped); }, 1.5, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = makeFolder(QStringLiteral("j%1").arg(++index));
        c.make(folder);
        // Written after the case's own files, so it stands beside whatever state of the video the
        // case left, including none.
        journal(folder, c.journalSeconds);
        const QByteArray session = read(folder, SessionFiles::kSession);

        EXPECT_EQ(InterruptedSessions::recover(later()),
                  c.listed ? QStringList{folder} : QStringList{});

        const QString video = folder + u'/' + SessionFiles::kVideo;
        EXPECT_TRUE(mp4layout::isComplete(video));
        EXPECT_FALSE(QFile::exists(folder + u'/' + SessionFiles::kSoundJournal));
        EXPECT_GE(double(loadAudioSamples(video).valueOr({}).size()) / 16000,
                  c.journalSeconds - 0.01);
        // The file's length runs to the end of its last whole AAC frame.
        const double length = platform::mediaDuration().seconds(video).value_or(0);
        // The length may run over, never under. At 48000 samples a second, 0.3 seconds is 14400
        // samples, or 14.06 AAC frames of 1024, which rounds up to 15 frames or 0.32 seconds.
        EXPECT_GE(length, c.journalSeconds);
        EXPECT_LT(length, c.journalSeconds + 0.1);
        const std::optional<HistoryItem> item = HistoryItem::load(folder);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->hasVideo);
        if (!c.listed) {
            EXPECT_EQ(read(folder, SessionFiles::kSession), session) << "the text is kept";
        }
        // The cases share one root, so a folder left behind would still be there when recover()
        // runs for the next case.
        ASSERT_TRUE(removeTree(folder));
    }
}

TEST_F(InterruptedSessionsTest, FoldersThatAreNoUnfinishedSessionAreLeftAsTheyAre)
{
    // An hour before any folder here is made. Passed as the launch time, it makes a folder count
    // as belonging to the program now running.
    const WallTime beforeTheFolders = currentClock().wallTime() - 1h;
    const struct
    {
        const char* name;
        std::function<void(const QString& folder)> make;
        WallTime launchedAt;
    } cases[] = {
        {"a finished session",
         [this](const QString& folder) {
             record(folder, 1, Ending::stopped);
             write(folder, SessionFiles::kSession, "Done.\n");
         },
         later()},
        {"a cancelled recording kept for its restore",
         [this](const QString& folder) {
             record(folder, 1, Ending::killed);
             // The file is empty, so its presence is the mark. It keeps the cut recording beside
             // it from being recovered.
             write(folder, SessionFiles::kCancelled, "");
         },
         later()},
        {"a start that never reached the recording", [](const QString&) {}, later()},
        {"a recording whose microphone gave nothing",
         [this](const QString& folder) { record(folder, 2, Ending::killed, Microphone::gaveNothing); },
         later()},
        {"a recording killed before its first half second",
         [this](const QString& folder) { record(folder, 0.2, Ending::killed); }, later()},
        {"a folder of the running program",
         [this](const QString& folder) { record(folder, 1, Ending::killed); },
         beforeTheFolders},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = makeFolder(QStringLiteral("f%1").arg(++index));
        c.make(folder);
        // Taken once the case has made its files, so the comparison after recover() covers only
        // what the recovery did. An empty result alone would not show that the files were left
        // untouched.
        const auto before = snapshot(folder);
        EXPECT_TRUE(InterruptedSessions::recover(c.launchedAt).isEmpty());
        EXPECT_EQ(snapshot(folder), before);
        ASSERT_TRUE(removeTree(folder));
    }
}

} // namespace
