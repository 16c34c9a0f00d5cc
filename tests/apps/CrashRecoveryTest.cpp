// The program killed (SIGKILL, as the machine's faults end it) while it records, while it
// processes, while it polishes and while its next start recovers, or its disk filling while it
// records, then started again by its user, on the headless desktop with the real recorder: what
// the user said is kept, up to the moment of the kill, listed in the history with its sound, the
// user is told, and the session is transcribed again as the history's detail would. And the program asked to end (SIGTERM, SIGINT, SIGHUP: a shutdown, a logout, a
// closed terminal) during a recording: it ends in order, with the recording whole and its text
// made, or kept for the next start.

#include "core/Clock.h"
#include "history/HistoryItem.h"
#include "platform/KeyCodes.h"
#include "platform/MediaDuration.h"
#include "recording/AudioLoading.h"
#include "recording/Mp4Layout.h"
#include "recording/SoundJournal.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "tests/apps/RealDictation.h"
#include "tests/apps/SmallHome.h"
#include "tests/support/EventLoopWaits.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

namespace quillon::testing {
namespace {

constexpr int kRecoveryLimitMs = 30'000;
// From the recording's origin: the speech begins half a second in, and the kill comes 2.5 s in.
constexpr int kHoldBeforeSpeechMs = 500;
constexpr int kKilledIntoHoldMs = 2'500;
constexpr int kNoticeLimitMs = 10'000;
// A stretch of the recording this loud (RMS) holds speech; the null sink's silence is 0.
constexpr double kSpeechLevel = 0.01;
// The most of the sound before a kill that the kill may take.
constexpr double kMostSoundLost = 0.2;
const QString kWords = QStringLiteral("please move the meeting to friday at noon");

// The seconds of sound the recording holds, and its loudness.
struct Sound
{
    double seconds = 0;
    double rms = 0;
};

Sound soundOf(const QString& video)
{
    const AudioSamples samples = loadAudioSamples(video);
    if (!samples || samples->empty())
        return {};
    double sum = 0;
    for (const float x : *samples)
        sum += double(x) * x;
    return {double(samples->size()) / 16000, std::sqrt(sum / double(samples->size()))};
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class CrashRecoveryTest : public RealDictation
{
protected:
    // What the speech service hears in the next dictation; one that never answers keeps the
    // program processing, a polish that stalls keeps it polishing.
    enum class Polish { answers, stalls };
    bool script(bool answers, Polish polish = Polish::answers)
    {
        const QJsonObject script{{"provider", "soniox"},
                                 {"language", "en"},
                                 {"text", kWords},
                                 {"answers", answers},
                                 {"polish", polish == Polish::stalls ? "stalls" : "answers"}};
        return writeFile(scratchPath(QStringLiteral("script.json")),
                         QJsonDocument(script).toJson());
    }

    // The talk key held and the speech played into the microphone while it is held; the speech
    // is left playing. The pause before it is timed from the recording's origin, however long a
    // loaded machine takes to begin the recording: speech before it would not be recorded.
    void startDictating()
    {
        m_before = sessionFolders();
        m_keyboard.key(keycode::kRightControl, true);
        const std::optional<RecordingBegun> recording = waitForRecording(m_before);
        ASSERT_TRUE(recording) << "no recording began its sound journal";
        m_origin = recording->origin;
        waitIntoTheRecording(*m_origin, kHoldBeforeSpeechMs / 1000.0);
        m_player.start(QStringLiteral("paplay"),
                       {QStringLiteral("-d"), qEnvironmentVariable("QUILLON_TEST_SINK"),
                        scratchPath(QStringLiteral("speech.wav"))});
        ASSERT_TRUE(m_player.waitForStarted(kAppStartLimitMs));
    }

    void killQuillon()
    {
        ASSERT_EQ(::kill(pid_t(quillonPid()), SIGKILL), 0);
        m_keyboard.key(keycode::kRightControl, false);
    }

    // The whole speech played into the recording, the talk key still held.
    void dictateAllOfIt()
    {
        ASSERT_NO_FATAL_FAILURE(startDictating());
        ASSERT_TRUE(m_player.waitForFinished(kDictationLimitMs));
        runEventLoopFor(kHoldBeforeSpeechMs);
    }

    // The user is told of the session kept from the run before, in the notice's whole text or
    // in the shorter one the pill gives way to.
    void expectTold()
    {
        const QStringList readings = readPillUntil(QStringLiteral("transcribed"), kNoticeLimitMs);
        EXPECT_TRUE(readings.join(u' ').contains(QStringLiteral("last recording")))
            << "the user is not told: " << readings.join(QStringLiteral(" | ")).toStdString();
    }

    // The folder of the dictation begun by startDictating().
    QString newSession() const { return sessionBegunSince(m_before); }

    // After the new start: the session is listed with its recording and the user is told.
    void expectOffered(const QString& folder)
    {
        const QString session = QDir(folder).filePath(SessionFiles::kSession);
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(session); }, kRecoveryLimitMs))
            << "the session was not recovered: " << quillonErrors().toStdString();
        expectTold();
        EXPECT_FALSE(readText(session).contains(L(QStringLiteral("out.nothing"))))
            << "the session says nothing was said: " << readText(session).toStdString();
        const std::optional<HistoryItem> item = HistoryItem::load(folder);
        ASSERT_TRUE(item) << "the history does not list the session";
        EXPECT_TRUE(item->hasVideo);
        EXPECT_TRUE(item->speech.contains(L(QStringLiteral("out.interrupted"))))
            << item->speech.toStdString();
        const QString video = QDir(folder).filePath(SessionFiles::kVideo);
        EXPECT_TRUE(mp4layout::isComplete(video)) << "the recording is not made whole";
        EXPECT_FALSE(QFile::exists(soundJournalPath(video))) << "the sound journal stays";
    }

    // After the new start: the session is listed with its sound, the user is told, and the
    // history's retranscription makes its text from that sound.
    void expectRecovered(const QString& folder, double leastSeconds)
    {
        expectOffered(folder);
        const QString video = QDir(folder).filePath(SessionFiles::kVideo);
        const Sound sound = soundOf(video);
        EXPECT_GE(sound.seconds, leastSeconds) << "the recording lost its sound";
        EXPECT_GT(sound.rms, kSpeechLevel) << "the speech is not in the recording";

        ASSERT_TRUE(script(true));
        const std::optional<int> retranscribed = startAgain({QStringLiteral("--retranscribe"), folder});
        EXPECT_EQ(retranscribed, 0);
        const QString session = QDir(folder).filePath(SessionFiles::kSession);
        EXPECT_TRUE(readText(session).contains(kWords, Qt::CaseInsensitive))
            << readText(session).toStdString();
    }

    QStringList m_before;
    std::optional<double> m_origin; // of the recording startDictating() began
    QProcess m_player;
};

TEST_F(CrashRecoveryTest, KilledWhileRecordingTheSpeechSoFarIsKeptAndTranscribedAgain)
{
    startQuillon();
    ASSERT_TRUE(script(true));
    ASSERT_NO_FATAL_FAILURE(startDictating());
    waitIntoTheRecording(*m_origin, kKilledIntoHoldMs / 1000.0);
    const QString folder = newSession();
    killQuillon();
    m_player.kill();
    m_player.waitForFinished();

    startQuillonAgain();
    // Of the 2 s of speech, all but the last half second.
    expectRecovered(folder, 1.4);
}

TEST_F(CrashRecoveryTest, KilledWhileProcessingTheWholeRecordingIsTranscribedAgain)
{
    startQuillon();
    ASSERT_TRUE(script(false));
    ASSERT_NO_FATAL_FAILURE(dictateAllOfIt());
    m_keyboard.key(keycode::kRightControl, false);
    // The stop has written its files once the recording's record is there; the processing waits
    // for the speech service, which never answers.
    QString folder;
    ASSERT_TRUE(waitUntil(
        [&] {
            folder = newSession();
            return !folder.isEmpty() && QDir(folder).exists(SessionFiles::kMeta);
        },
        kDictationLimitMs));
    runEventLoopFor(kHoldBeforeSpeechMs);
    ASSERT_FALSE(QDir(folder).exists(SessionFiles::kSession)) << "the processing ended already";
    killQuillon();

    startQuillonAgain();
    expectRecovered(folder, 3);
}

TEST_F(CrashRecoveryTest, KilledDuringThePolishTheTranscriptHeardIsTheRecoveredText)
{
    startQuillon();
    ASSERT_TRUE(script(true, Polish::stalls));
    ASSERT_NO_FATAL_FAILURE(dictateAllOfIt());
    m_keyboard.key(keycode::kRightControl, false);
    ASSERT_TRUE(servicesSaid("polish asked", kDictationLimitMs)) << "no polish was asked";
    const QString folder = newSession();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_FALSE(QDir(folder).exists(SessionFiles::kSession)) << "the processing ended already";
    killQuillon();

    // Whatever the speech service would hear now, the recovery asks it nothing.
    ASSERT_TRUE(script(false));
    startQuillonAgain();
    const QString session = QDir(folder).filePath(SessionFiles::kSession);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(session); }, kRecoveryLimitMs))
        << "the session was not recovered: " << quillonErrors().toStdString();
    expectTold();
    EXPECT_TRUE(readText(session).contains(kWords, Qt::CaseInsensitive))
        << "the text heard is lost: " << readText(session).toStdString();
    const std::optional<HistoryItem> item = HistoryItem::load(folder);
    ASSERT_TRUE(item) << "the history does not list the session";
    EXPECT_TRUE(item->hasVideo);
    EXPECT_TRUE(item->speech.contains(kWords, Qt::CaseInsensitive)) << item->speech.toStdString();
}

// From a third of a second into a recording on, a kill takes at most the last fifth of a second
// of its sound: the recording given back at the next start reaches that far, however early the
// kill came. Each kill is timed from the recording's own origin, as the program set it.
TEST_F(CrashRecoveryTest, KilledAnyMomentIntoARecordingTheSoundUpToTheKillIsOffered)
{
    const struct
    {
        const char* name;
        double secondsIn;
    } cases[] = {
        {"before the recording's file has its first fragment", 0.3},
        {"as its first fragment is due", 0.5},
        {"later, between two fragments", 1.75},
    };
    startQuillon();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(script(true));
        // The speech already playing when the key goes down: the earliest kill comes sooner
        // than the hold of a user who waits before speaking.
        m_before = sessionFolders();
        m_player.start(QStringLiteral("paplay"),
                       {QStringLiteral("-d"), qEnvironmentVariable("QUILLON_TEST_SINK"),
                        scratchPath(QStringLiteral("speech.wav"))});
        ASSERT_TRUE(m_player.waitForStarted(kAppStartLimitMs));
        m_keyboard.key(keycode::kRightControl, true);
        const std::optional<RecordingBegun> recording = waitForRecording(m_before);
        ASSERT_TRUE(recording) << "no recording began its sound journal";
        const QString folder = recording->folder;
        waitIntoTheRecording(recording->origin, c.secondsIn);
        const double killedInto = currentClock().hostTime() - recording->origin;
        killQuillon();
        m_player.kill();
        m_player.waitForFinished();

        startQuillonAgain();
        expectOffered(folder);
        const QString video = QDir(folder).filePath(SessionFiles::kVideo);
        EXPECT_GE(platform::mediaDuration().seconds(video).value_or(0),
                  killedInto - kMostSoundLost)
            << "killed " << killedInto << " s into the recording";
        EXPECT_GE(soundOf(video).seconds, killedInto - kMostSoundLost);
    }
}

// The disk filling while the user speaks: the text still reaches them and they are told, the
// sound written until then stays in the recording, and the next start makes the recording whole
// from its sound journal.
TEST_F(CrashRecoveryTest, ADiskThatFillsDuringARecordingKeepsTheSoundWrittenUntilThen)
{
    SmallHome home(homePath());
    if (!home.mount())
        GTEST_SKIP() << "this machine lets the test mount no file system: " << std::strerror(errno);
    startQuillon();
    ASSERT_TRUE(script(true));
    ASSERT_NO_FATAL_FAILURE(startDictating());
    QString folder;
    ASSERT_TRUE(waitUntil([&] { return !(folder = newSession()).isEmpty(); }, kDictationLimitMs))
        << "no recording began";
    const QString video = QDir(folder).filePath(SessionFiles::kVideo);
    ASSERT_TRUE(waitUntil([&] { return soundOf(video).seconds >= 1; }, kDictationLimitMs))
        << "the recording's file takes no sound";
    const double written = soundOf(video).seconds;
    ASSERT_TRUE(waitUntil([&] { return home.fill(0); }, kNoticeLimitMs)) << "the disk is not full";
    ASSERT_TRUE(m_player.waitForFinished(kDictationLimitMs));
    m_keyboard.key(keycode::kRightControl, false);

    const QString reason = QStringLiteral("disk is full");
    QStringList readings;
    waitUntil(
        [&] {
            readings += readPillUntil(reason, 0);
            return readings.join(u' ').contains(reason);
        },
        kRecoveryLimitMs);
    EXPECT_TRUE(readings.join(u' ').contains(reason)) << readings.join(u'|').toStdString();
    // The text reached the user: it is on the clipboard, as the result card shows it.
    const QString delivered =
        toolOutput(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                             QStringLiteral("clipboard")});
    EXPECT_TRUE(delivered.contains(kWords, Qt::CaseInsensitive)) << delivered.toStdString();
    EXPECT_GE(soundOf(video).seconds, written) << "the sound written before the disk filled is lost";

    // Room again, and a new start: the recording is made whole.
    home.emptyFiller();
    killQuillon();
    startQuillonAgain();
    ASSERT_TRUE(waitUntil([&] { return mp4layout::isComplete(video); }, kRecoveryLimitMs))
        << quillonErrors().toStdString();
    EXPECT_FALSE(QFile::exists(soundJournalPath(video)));
    EXPECT_GE(soundOf(video).seconds, written);
}

// The next start killed once it has recovered the session, before its notice has shown through:
// the start after still tells the user.
TEST_F(CrashRecoveryTest, KilledWhileRecoveringTheStartAfterStillTells)
{
    startQuillon();
    ASSERT_TRUE(script(true));
    ASSERT_NO_FATAL_FAILURE(startDictating());
    waitIntoTheRecording(*m_origin, kKilledIntoHoldMs / 1000.0);
    const QString folder = newSession();
    killQuillon();
    m_player.kill();
    m_player.waitForFinished();

    startQuillonAgain(Until::started);
    const QString session = QDir(folder).filePath(SessionFiles::kSession);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(session); }, kRecoveryLimitMs))
        << "the session was not recovered: " << quillonErrors().toStdString();
    ASSERT_EQ(::kill(pid_t(quillonPid()), SIGKILL), 0);

    startQuillonAgain();
    expectTold();
}

// A signal to end during a recording: the program stops the recording, makes its text and ends
// by itself; the recording is whole, and its text is in the session or, when the processing took
// longer than the program waits, the session is offered at the next start.
class EndSignalTest : public CrashRecoveryTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(EndSignalTest, TheRecordingIsStoppedAndItsTextMadeOrKept)
{
    startQuillon();
    ASSERT_TRUE(script(true));
    ASSERT_NO_FATAL_FAILURE(dictateAllOfIt());
    const QString folder = newSession();
    ASSERT_FALSE(folder.isEmpty()) << "no recording began";
    ASSERT_EQ(::kill(pid_t(quillonPid()), GetParam()), 0);
    QProcess& quillon = quillonProcess();
    const bool ended =
        waitUntil([&] { return quillon.state() == QProcess::NotRunning; }, kDictationLimitMs);
    m_keyboard.key(keycode::kRightControl, false);
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(quillon.exitStatus(), QProcess::NormalExit) << quillonErrors().toStdString();
    EXPECT_EQ(quillon.exitCode(), 0) << quillonErrors().toStdString();

    const QString video = QDir(folder).filePath(SessionFiles::kVideo);
    EXPECT_TRUE(mp4layout::isComplete(video)) << "the recording was cut";
    const Sound sound = soundOf(video);
    EXPECT_GT(sound.rms, kSpeechLevel) << "the speech is not in the recording";
    const QString session = QDir(folder).filePath(SessionFiles::kSession);
    if (QFile::exists(session)) {
        EXPECT_TRUE(readText(session).contains(kWords, Qt::CaseInsensitive))
            << readText(session).toStdString();
        return;
    }
    startQuillonAgain();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(session); }, kRecoveryLimitMs))
        << "the session was not kept: " << quillonErrors().toStdString();
    expectTold();
    if (readText(session).contains(kWords, Qt::CaseInsensitive))
        return;
    EXPECT_EQ(startAgain({QStringLiteral("--retranscribe"), folder}), 0);
    EXPECT_TRUE(readText(session).contains(kWords, Qt::CaseInsensitive))
        << readText(session).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });

} // namespace
} // namespace quillon::testing
