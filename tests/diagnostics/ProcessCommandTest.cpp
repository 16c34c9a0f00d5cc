// "--process" on stored session folders, run as the program itself on the simulated desktop.
#include "diagnostics/speech/ProcessCommand.h"

#include "core/Files.h"
#include "core/ScopedInstance.h"
#include "core/ScopedOverride.h"
#include "services/SessionFiles.h"
#include "speech/LocalModel.h"
#include "speech/TranscriptOutput.h"
#include "speech/WhisperHost.h"
#include "tests/speech/CloudSessionSupport.h"
#include "tests/support/MockCloudFixture.h"
#include "tests/support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::MockBackend;

namespace {

// Positions are fractions of the video's size, and times are in seconds. The click is expected in
// the written events, the move is not.
const QByteArray kEvents =
    R"([{"kind":"click","t":1.0,"x":0.5,"y":0.5,"element":"button「OK」","app":"Files"},)"
    R"({"kind":"move","t":1.5,"x":0.2,"y":0.2}])";
const QByteArray kMeta =
    R"({"startedAt":"2026-12-26T10:00:00Z","videoWidth":1920,"videoHeight":1080})";
const QByteArray kTranscript =
    R"({"model":"local","segments":[{"start":0.5,"end":2.0,"text":"Press this button."}]})";

// The output is standard output alone; standard error is not collected.
struct Outcome
{
    int status = -1;
    QString output;
};

// Gives each test a home of its own with one session folder inside, and runs the program as a
// child that sees only this home. A test adds the stored files it wants before it calls process().
class ProcessCommand : public ::testing::Test
{
protected:
    ProcessCommand()
    {
        m_folder = QDir(m_home.path()).filePath("session");
        QDir().mkpath(m_folder);
        // Not a real video. Under the simulated platform the program is still expected to produce
        // screenshots from it.
        writeAtomically(file("rec.mp4"), "placeholder");
    }

    QString file(const QString& name) const { return QDir(m_folder).filePath(name); }

    Outcome process(QStringList arguments) const
    {
        // The child starts from the machine's environment, where the XDG variables may be set and
        // would win over HOME, so all three are redirected.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
        environment.insert("XDG_DATA_HOME", m_home.filePath(".local/share"));
        environment.insert("QUILLON_PLATFORM", "sim");
        // Nothing listens there: nothing leaves the machine.
        environment.insert("QUILLON_API", "http://127.0.0.1:9");
        environment.insert("QUILLON_HUB", "http://127.0.0.1:9");
        // Keeps the session text in English, which the comparison with "Clicked" relies on.
        environment.insert("LANG", "en_US.UTF-8");
        QProcess quillon;
        quillon.setProcessEnvironment(environment);
        quillon.start(QStringLiteral(QUILLON_EXECUTABLE), QStringList{"--process"} + arguments);
        // A fatal assertion cannot be used in a function that returns a value, so after a timeout
        // the test goes on and its later checks may fail as well.
        EXPECT_TRUE(quillon.waitForFinished(60000));
        return {quillon.exitCode(), QString::fromUtf8(quillon.readAllStandardOutput())};
    }

    QTemporaryDir m_home;
    QString m_folder;
};

} // namespace

TEST_F(ProcessCommand, AFolderWithoutItsEventsIsRefusedUntouched)
{
    writeAtomically(file(".meta.json"), kMeta);
    const Outcome run = process({m_folder});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.output.startsWith("读取失败: ")) << run.output.toStdString();
    // Hidden files are listed too, so this shows that the refused run left neither a transcript
    // nor a session file behind.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({".meta.json", "rec.mp4"}));
}

TEST_F(ProcessCommand, ReusesTheStoredTranscript)
{
    writeAtomically(file(".raw-events.json"), kEvents);
    writeAtomically(file(".meta.json"), kMeta);
    writeAtomically(file("transcript.json"), kTranscript);
    const Outcome run = process({m_folder, "--reuse"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.endsWith(file("session.md") + "\n")) << run.output.toStdString();
    // The read is limited to 1 MiB. A file that cannot be read becomes an empty array, so the
    // check below fails with a message and there is no missing value to unwrap.
    const QString session =
        QString::fromUtf8(readRegularFile(file("session.md"), 1 << 20).valueOr(QByteArray()));
    EXPECT_TRUE(session.startsWith("> Clicked button「OK」 (00:01, Files, screenshot: `" +
                                   file("1.jpg") + "`)\n\nPress this button.\n\n"))
        << session.toStdString();
    EXPECT_TRUE(QFileInfo(file("1-full.jpg")).isFile());
    // The click's fractions have become pixels of the 1920 by 1080 video from the metadata: 0.5 *
    // 1920 = 960 and 0.5 * 1080 = 540. The move has no line.
    EXPECT_EQ(
        readRegularFile(file("events.jsonl"), 1 << 20).valueOr(QByteArray()),
        R"({"app":"Files","element":"button「OK」","kind":"click","shot":1,"shown":true,"t":1,"x":960,"y":540})"
        "\n");
}

TEST_F(ProcessCommand, WithoutAStoredTranscriptItTranscribesAgain)
{
    // No transcript.json is written, so --reuse finds nothing to reuse and must not be treated as
    // an error.
    writeAtomically(file(".raw-events.json"), kEvents);
    writeAtomically(file(".meta.json"), kMeta);
    const Outcome run = process({m_folder, "--reuse"});
    EXPECT_EQ(run.status, 0);
    // No on-device model here: the transcription fails, and the session says so.
    EXPECT_TRUE(run.output.endsWith(file("session.md") + "\n")) << run.output.toStdString();
    // The error is stored in the new transcript while the exit status stays 0, so a caller that
    // looks at the status alone does not learn of it.
    const QByteArray transcript =
        readRegularFile(file("transcript.json"), 1 << 20).valueOr(QByteArray());
    EXPECT_TRUE(transcript.contains("transcribeError")) << transcript.toStdString();
}

namespace {

// A stored session run in this process against the loopback backend and speech provider, so the
// transcriber choice meets the same cloud a dictation meets.
class ProcessAgainstTheCloud : public quillon::testing::MockCloudFixture
{
protected:
    // Puts a spoken recording where the session's video belongs. The event list is empty but
    // present, because a folder without its events is refused. No transcript is stored, so each
    // run has to transcribe.
    ProcessAgainstTheCloud()
        : MockCloudFixture(QStringLiteral("process-XXXXXX"))
    {
        sonioxSaysHello();
        m_session = m_folder.filePath("session");
        QDir().mkpath(m_session);
        QFile::copy(quillon::testing::spokenFile(m_folder, "hello"),
                    inSession(SessionFiles::kVideo));
        writeAtomically(inSession(SessionFiles::kRawEvents), "[]");
        writeAtomically(inSession(".meta.json"), kMeta);
    }

    QString inSession(const QString& name) const { return QDir(m_session).filePath(name); }

    // Runs the command on this process's main loop, where the mock and the settings of the fixture
    // apply. m_output is filled before the status is returned, so read it only after this call.
    int process()
    {
        ::testing::internal::CaptureStdout();
        const diagnostics::Arguments arguments({"quillon", "--process", m_session}, false);
        const int status = quillon::testing::runOnMainLoop(runProcess(arguments), 60)->get();
        m_output = QString::fromStdString(::testing::internal::GetCapturedStdout());
        return status;
    }

    // Fetching a speech token is taken as the sign that the cloud was chosen. Only the path of a
    // request counts, whatever the answer was.
    bool askedForASpeechToken() const
    {
        const auto requests = m_backend.received();
        return std::any_of(requests.begin(), requests.end(), [](const MockBackend::Received& r) {
            return r.path == "/api/stt-token";
        });
    }

    QString m_session;
    QString m_output;
    // The on-device recogniser's host, as the application's services put one in place.
    WhisperHost m_whisperHost;
    // Must be declared after m_whisperHost, which it refers to, so that the override ends before
    // the host is destroyed.
    ScopedOverride<WhisperHost> m_whisperHostInPlace{m_whisperHost};
    // The model's download a local run without the model starts.
    ScopedInstance<LocalModel> m_localModel;
};

} // namespace

TEST_F(ProcessAgainstTheCloud, InCloudModeTheRecordingIsReplayedToTheCloud)
{
    // No mode is set here: the fixture's own settings have to lead to the cloud.
    ASSERT_EQ(process(), 0);
    EXPECT_TRUE(m_output.endsWith(inSession("session.md") + "\n")) << m_output.toStdString();
    EXPECT_TRUE(askedForASpeechToken());
    const std::optional<TranscriptOutput> transcript =
        TranscriptOutput::readFile(inSession(SessionFiles::kTranscript));
    ASSERT_TRUE(transcript);
    // Stops the test before the index below if there is no segment.
    ASSERT_EQ(transcript->segments.size(), 1u);
    EXPECT_EQ(transcript->segments[0].text, "Hello.");
}

TEST_F(ProcessAgainstTheCloud, InLocalModeTheCloudIsNotAsked)
{
    // Has to be stored before process(), which makes the choice during the run.
    m_store->setString("transcriptionMode", "local");
    ASSERT_EQ(process(), 0);
    EXPECT_FALSE(askedForASpeechToken());
    // The error shows that the local path was really taken and failed without a model, and that
    // this failure did not fall back to the cloud.
    const QByteArray transcript =
        readRegularFile(inSession(SessionFiles::kTranscript), 1 << 20).valueOr(QByteArray());
    EXPECT_TRUE(transcript.contains("transcribeError")) << transcript.toStdString();
}
