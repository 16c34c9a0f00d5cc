// The machine failing under a dictation, with the real program, X server, sound server and file
// system: what the user said is never lost, and every failure is told. The sound server ended
// while the program idles and during a recording, the X server ended during a recording, the
// home folder read-only, and the home folder on a full and a nearly full file system.

#include "platform/KeyCodes.h"
#include "platform/TextRecognition.h"
#include "services/SessionFiles.h"
#include "tests/apps/RealDictation.h"
#include "tests/apps/SmallHome.h"
#include "tests/recording/Mp4Probe.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SoundServerRestart.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>


namespace quillon::testing {
namespace {

constexpr int kToolLimitMs = 10'000;
// "Within a few seconds": the start's own limits (the microphone's open, the device list) are
// shorter.
constexpr int kToldLimitMs = 8'000;
constexpr int kHeldBeforeSpeechMs = 500;
// Into the hold before the server goes away: speech has been heard by then.
constexpr int kHeldBeforeFaultMs = 2'500;
constexpr int kExitLimitMs = 30'000;
constexpr int kSecondsOfSpeechKept = 1;
const QString kSpoken = QStringLiteral("Move the meeting to Friday at noon.");
const QStringList kDeliveredWords = {QStringLiteral("Pasted"), QStringLiteral("Copied")};

bool anyOf(const QStringList& readings, const QStringList& words)
{
    const QString read = readings.join(u' ');
    return std::any_of(words.begin(), words.end(),
                       [&](const QString& word) { return read.contains(word); });
}

QStringList sessionFoldersIn(const QString& home)
{
    QStringList folders;
    const QDir data(QDir(home).filePath(QStringLiteral(".quillon")));
    for (const QString& name : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders.append(data.filePath(name));
    return folders;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MachineFaults : public RealDictation
{
protected:
    // Where the recording's sound goes: into a session in the home folder, whose sound journal
    // tells when the recording began, or nowhere the test can see (a home that takes no writes).
    enum class Kept { inHome, unseen };

    // The talk key held while the speech plays, then `fault` (with the speech still playing) and
    // the key let go after it. The speech begins half a second into the recording.
    void holdAndSpeak(const std::function<void()>& fault, Kept kept = Kept::inHome)
    {
        const QByteArray script = R"({"provider": "soniox", "language": "en", "text": ")" +
                                  kSpoken.toUtf8() + "\"}";
        ASSERT_TRUE(writeFile(scratchPath(QStringLiteral("script.json")), script));
        QProcess speech;
        const QStringList before = sessionFolders();
        m_keyboard.key(keycode::kRightControl, true);
        if (kept == Kept::unseen) {
            runEventLoopFor(kHeldBeforeSpeechMs);
        } else {
            const std::optional<RecordingBegun> recording = waitForRecording(before);
            EXPECT_TRUE(recording) << "no recording began its sound journal";
            if (recording)
                waitIntoTheRecording(recording->origin, kHeldBeforeSpeechMs / 1000.0);
        }
        speech.start(QStringLiteral("paplay"),
                     {QStringLiteral("-d"), qEnvironmentVariable("QUILLON_TEST_SINK"),
                      speechFile()});
        runEventLoopFor(kHeldBeforeFaultMs);
        fault();
        runEventLoopFor(500);
        m_keyboard.key(keycode::kRightControl, false);
        speech.waitForFinished(kToolLimitMs);
    }

    // The program's windows on the screen other than the pill.
    QStringList windowsBesideThePill()
    {
        const QStringList pills = visibleWindowsOf(quillonPid(), QStringLiteral("^Quillon pill$"));
        QStringList windows = visibleWindowsOf(quillonPid());
        windows.removeIf([&pills](const QString& window) { return pills.contains(window); });
        return windows;
    }

    // The text of the program's windows other than the pill, read off the screen until one says
    // `words` or the limit passes.
    QString readWindowsUntil(const QString& words, int limitMs)
    {
        QString read;
        waitUntil(
            [&] {
                read.clear();
                for (const QString& window : windowsBesideThePill()) {
                    const QRect place = windowGeometry(window);
                    const QImage shot = place.isEmpty() ? QImage() : screenArea(place);
                    if (shot.isNull())
                        continue;
                    for (const platform::RecognizedLine& line :
                         platform::recognizeTextLines(shot.scaled(shot.size() * 2)))
                        read += line.text + u' ';
                }
                return read.contains(words, Qt::CaseInsensitive);
            },
            limitMs);
        return read;
    }

    // Closes the message the program shows, as its user does: with Return.
    void answerMessages()
    {
        for (const QString& window : windowsBesideThePill())
            toolOutput(QStringLiteral("xdotool"),
                       {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                        QStringLiteral("key"), QStringLiteral("Return")});
    }

    // A dictation after the fault as a user makes it: its text is delivered with no error.
    void expectADictationWorks()
    {
        const std::optional<DictationOutcome> outcome = dictate({kSpoken});
        ASSERT_TRUE(outcome) << "no dictation was recorded: " << quillonErrors().toStdString();
        EXPECT_FALSE(outcome->transcribeError) << outcome->transcribeError->toStdString();
        EXPECT_TRUE(anyOf(outcome->pillReadings, kDeliveredWords))
            << outcome->pillReadings.join(u'|').toStdString();
        const std::optional<Mp4Probe> recording =
            probeMp4(QDir(outcome->sessionFolder).filePath(SessionFiles::kVideo));
        ASSERT_TRUE(recording) << "the recording cannot be read";
        EXPECT_GT(recording->duration, kSecondsOfSpeechKept);
    }
};

TEST_F(MachineFaults, SoundServerGoneWhileIdleIsToldAndDictationWorksOnceItIsBack)
{
    startQuillon();
    SoundServerRestart server;
    ASSERT_TRUE(server.kill());
    runEventLoopFor(1000);

    // The time to tell is the message's window showing; reading its words off the screen takes
    // as long as the machine's load makes it, so it has a limit of its own.
    const qsizetype windowsBefore = windowsBesideThePill().size();
    QElapsedTimer told;
    told.start();
    m_keyboard.key(keycode::kRightControl, true);
    waitUntil([&] { return windowsBesideThePill().size() > windowsBefore; }, kToldLimitMs);
    const qint64 tellingMs = told.elapsed();
    const QString message = readWindowsUntil(QStringLiteral("microphone"), kExitLimitMs);
    m_keyboard.key(keycode::kRightControl, false);
    EXPECT_TRUE(message.contains(QStringLiteral("microphone"), Qt::CaseInsensitive))
        << "after " << tellingMs << " ms the program's windows read: " << message.toStdString()
        << "; the pill: " << readPillUntil(QStringLiteral("microphone"), 0).join(u'|').toStdString();
    EXPECT_LT(tellingMs, kToldLimitMs);
    answerMessages();

    ASSERT_TRUE(server.start());
    expectADictationWorks();
}

TEST_F(MachineFaults, SoundServerGoneDuringARecordingKeepsWhatWasSaid)
{
    startQuillon();
    SoundServerRestart server;
    const QStringList before = sessionFoldersIn(homePath());
    holdAndSpeak([&] { ASSERT_TRUE(server.kill()); });

    const QStringList readings = readPillUntil(QStringLiteral("microphone"), kExitLimitMs);
    EXPECT_TRUE(anyOf(readings, kDeliveredWords)) << readings.join(u'|').toStdString();
    EXPECT_TRUE(anyOf(readings, {QStringLiteral("microphone")})) << readings.join(u'|').toStdString();
    QString folder;
    for (const QString& session : sessionFoldersIn(homePath()))
        if (!before.contains(session))
            folder = session;
    ASSERT_FALSE(folder.isEmpty());
    const std::optional<Mp4Probe> recording =
        probeMp4(QDir(folder).filePath(SessionFiles::kVideo));
    ASSERT_TRUE(recording) << "the recording cannot be read";
    EXPECT_GT(recording->duration, kSecondsOfSpeechKept);
    EXPECT_FALSE(recording->audioTimes.empty());

    ASSERT_TRUE(server.start());
    expectADictationWorks();
}

// The program on an X server of its own, which the test ends as a crash of the server does.
TEST_F(MachineFaults, XServerGoneDuringARecordingKeepsTheRecordingAndEndsCleanly)
{
    const int number = 1000 + int(::getpid() % 30000);
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {u':' + QString::number(number), "-screen", "0",
                                          "1920x1080x24", "-nolisten", "tcp", "+extension",
                                          "XInputExtension", "+extension", "XTEST",
                                          "+extension", "RANDR"});
    ASSERT_TRUE(server.waitForStarted(kToolLimitMs));
    const QByteArray desktop = ':' + QByteArray::number(number);
    ASSERT_TRUE(waitUntil(
        [&] {
            return server.state() == QProcess::Running &&
                   !toolOutput(QStringLiteral("xprop"), {"-display", desktop, "-root"}).isEmpty();
        },
        kToolLimitMs));
    // The tools that find and read the program's windows look at its server while the test runs.
    struct DisplayForTools
    {
        QByteArray own = qgetenv("DISPLAY");
        ~DisplayForTools() { qputenv("DISPLAY", own); }
    } restored;
    qputenv("DISPLAY", desktop);
    startQuillon();
    const QStringList before = sessionFoldersIn(homePath());

    const QByteArray script = R"({"provider": "soniox", "language": "en", "text": ")" +
                              kSpoken.toUtf8() + "\"}";
    ASSERT_TRUE(writeFile(scratchPath(QStringLiteral("script.json")), script));
    // Right Ctrl, as a keyboard on that server presses it.
    toolOutput(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("105")});
    QProcess speech;
    speech.start(QStringLiteral("paplay"),
                 {QStringLiteral("-d"), qEnvironmentVariable("QUILLON_TEST_SINK"), speechFile()});
    runEventLoopFor(kHeldBeforeFaultMs);
    server.kill();
    server.waitForFinished(kToolLimitMs);

    QProcess& quillon = quillonProcess();
    ASSERT_TRUE(quillon.waitForFinished(kExitLimitMs)) << "the program went on without its display";
    speech.waitForFinished(kToolLimitMs);
    const QString errors = quillonErrors();
    EXPECT_EQ(quillon.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_NE(quillon.exitCode(), 134) << errors.toStdString();
    for (const char* sign : {"malloc", "AddressSanitizer", "runtime error", "double free"})
        EXPECT_FALSE(errors.contains(QString::fromLatin1(sign))) << errors.toStdString();

    QString folder;
    for (const QString& session : sessionFoldersIn(homePath()))
        if (!before.contains(session))
            folder = session;
    ASSERT_FALSE(folder.isEmpty()) << errors.toStdString();
    const std::optional<Mp4Probe> recording =
        probeMp4(QDir(folder).filePath(SessionFiles::kVideo));
    ASSERT_TRUE(recording) << "the recording cannot be read: " << errors.toStdString();
    EXPECT_GT(recording->duration, kSecondsOfSpeechKept);
    EXPECT_FALSE(recording->audioTimes.empty());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(SessionFiles::kMeta)));
}

// A home folder that turned read-only (a read-only mount, here a real one) refuses no dictation:
// the text reaches the user, who is told that the recording was not kept, and no message about
// the start stands in the way; once the folder takes writes again, dictations are kept as before.
TEST_F(MachineFaults, AReadOnlyHomeStillDeliversTheTextAndSaysNothingWasKept)
{
    startQuillon();
    std::optional<ReadOnlyFolder> readOnly(std::in_place, homePath());
    if (!readOnly->readOnly())
        GTEST_SKIP() << "the home folder cannot be made read-only here: " << readOnly->why();
    holdAndSpeak([] {}, Kept::unseen);
    const QString notSaved = QStringLiteral("could not be saved");
    QStringList readings;
    waitUntil(
        [&] {
            readings += readPillUntil(notSaved, 0);
            return anyOf(readings, {notSaved});
        },
        kExitLimitMs);
    EXPECT_TRUE(anyOf(readings, {notSaved})) << readings.join(u'|').toStdString();
    EXPECT_TRUE(anyOf(readings, kDeliveredWords)) << readings.join(u'|').toStdString();
    EXPECT_EQ(
        toolOutput(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                             QStringLiteral("clipboard")})
            .trimmed(),
        kSpoken);
    // The main window and the result card show; no message about the start.
    const QString refused = QStringLiteral("could not start");
    const QString windows = readWindowsUntil(refused, 0);
    EXPECT_FALSE(windows.contains(refused, Qt::CaseInsensitive)) << windows.toStdString();

    readOnly.reset();
    expectADictationWorks();
}

// How much room the home folder's file system has left when the dictation begins.
struct FullDisk
{
    const char* label;
    qint64 freeBytes;
};

class FullHome : public MachineFaults, public ::testing::WithParamInterface<FullDisk>
{
protected:
    // The program may have changed settings since; the file is whole and holds what it held.
    static void expectIntact(const QString& settings, const QByteArray& before)
    {
        QJsonParseError error;
        const QJsonObject after = QJsonDocument::fromJson(readAll(settings), &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << readAll(settings).toStdString();
        for (const QString& key : QJsonDocument::fromJson(before).object().keys())
            EXPECT_TRUE(after.contains(key)) << key.toStdString();
    }

    // The home folder on a small file system of its own; false where the test may not mount.
    bool mountHome() { return m_smallHome.mount(); }
    // Takes the room that is left but `leave` bytes.
    bool fill(qint64 leave) { return m_smallHome.fill(leave); }
    void emptyFiller() { m_smallHome.emptyFiller(); }

    SmallHome m_smallHome{homePath()};
};

TEST_P(FullHome, TheTextIsDeliveredTheUserToldAndTheNextDictationWorks)
{
    if (!mountHome())
        GTEST_SKIP() << "this machine lets the test mount no file system: " << std::strerror(errno);
    startQuillon();
    const QString settings = QDir(homePath()).filePath(".config/quillon/quillon.mac.json");
    const QByteArray settingsBefore = readAll(settings);
    ASSERT_FALSE(settingsBefore.isEmpty());
    ASSERT_TRUE(fill(GetParam().freeBytes));
    const QStringList before = sessionFoldersIn(homePath());

    holdAndSpeak([] {}, Kept::unseen);
    // Read until both halves of the notice have shown: a reading off the screen may catch the
    // notice as it comes in, or garble either half once.
    const QString notSaved = QStringLiteral("could not be saved");
    const QString reason = QStringLiteral("disk is full");
    QStringList readings;
    waitUntil(
        [&] {
            readings += readPillUntil(reason, 0);
            return anyOf(readings, {notSaved}) && anyOf(readings, {reason});
        },
        kExitLimitMs);
    EXPECT_TRUE(anyOf(readings, {notSaved})) << readings.join(u'|').toStdString();
    EXPECT_TRUE(anyOf(readings, {reason})) << readings.join(u'|').toStdString();
    EXPECT_TRUE(anyOf(readings, kDeliveredWords)) << readings.join(u'|').toStdString();
    // The text reached the user: it is on the clipboard, as the result card shows it.
    EXPECT_EQ(toolOutput(QStringLiteral("xclip"),
                         {QStringLiteral("-o"), QStringLiteral("-selection"),
                          QStringLiteral("clipboard")})
                  .trimmed(),
              kSpoken);
    // Nothing half-written is left to be taken for a recording.
    for (const QString& session : sessionFoldersIn(homePath())) {
        if (before.contains(session))
            continue;
        const QString video = QDir(session).filePath(SessionFiles::kVideo);
        EXPECT_FALSE(QFileInfo::exists(video) && !probeMp4(video)) << video.toStdString();
    }
    expectIntact(settings, settingsBefore);

    emptyFiller();
    expectADictationWorks();
    expectIntact(settings, settingsBefore);
}

INSTANTIATE_TEST_SUITE_P(Room, FullHome,
                         ::testing::Values(FullDisk{"nothing", 0},
                                           FullDisk{"almostNothing", 148 * 1024}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace quillon::testing
