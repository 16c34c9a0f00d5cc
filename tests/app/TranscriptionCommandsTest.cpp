// The on-device transcription commands of the built program on espeak-ng speech, with the
// engine's generated tiny model in place of the downloaded one: the lines each prints, a missing
// file argument refused with status 2, an unreadable file and empty audio reported as failures.
#include "core/Files.h"
#include "core/Json.h"
#include "platform/Paths.h"
#include "speech/ModelManifest.h"
#include "tests/recording/AudioSignals.h"
#include "tests/speech/TinyModel.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillon {
namespace {

// Two minutes for one run of the program, so that a hanging command ends as a failed test.
constexpr int kCommandLimitMs = 120000;
// Samples per second of the WAV files written for the commands, for speech and empty audio alike.
constexpr int kRate = 16000;

struct CommandRun
{
    // Stays -1 when a run is cut off by the time limit, which matches neither of the statuses
    // expected here, 0 and 2.
    int status = -1;
    QStringList lines;
};

// Gives each test its own home folder with an installed model and two audio files, then starts the
// built program as a separate process.
class TranscriptionCommands : public ::testing::Test
{
protected:
    // The members below are initialised before this body runs, so the sandbox and the manifest
    // variable already apply to the lookups made here.
    TranscriptionCommands()
    {
        // The tiny model as the default variant, placed where the program looks for it.
        const QString source = quillon::testing::tinyModelFolder();
        // The script's standard output becomes the manifest. It has to be written before
        // findModelVariant(), which is expected to find the variant it describes.
        QProcess script;
        script.start(QStringLiteral(QUILLON_SOURCE_ROOT "/scripts/model-manifest"),
                     {source, QString::fromLatin1(kDefaultWhisperModel),
                      QStringLiteral("quillon-test"), QStringLiteral("tiny")});
        EXPECT_TRUE(script.waitForFinished(10000));
        EXPECT_TRUE(writeAtomically(m_manifest, script.readAllStandardOutput()));
        const std::optional<ModelVariant> variant =
            findModelVariant(QString::fromLatin1(kDefaultWhisperModel));
        EXPECT_TRUE(variant);
        // EXPECT does not stop a constructor, so a missing variant is carried on as an empty
        // folder and, in the loop below, as an empty list of files. The folder is then never
        // dereferenced for lack of a variant.
        const std::optional<QString> folder = variant ? modelFolder(*variant) : std::nullopt;
        EXPECT_TRUE(folder && QDir().mkpath(*folder));
        for (const ModelFile& file : variant ? variant->files : std::vector<ModelFile>{}) {
            const QString installed = *folder + QLatin1Char('/') + file.path;
            // QFile::copy does not overwrite and returns false if the target exists, which cannot
            // happen in a fresh home folder.
            EXPECT_TRUE(QFile::copy(source + QLatin1Char('/') + file.path, installed));
            // A copied file alone is not enough: each one is also recorded as verified against its
            // manifest entry.
            EXPECT_TRUE(recordVerified(installed, file));
        }
        EXPECT_TRUE(quillon::testing::writeWav(
            m_speech,
            quillon::testing::spokenPhrases({QStringLiteral("please open the settings window")}, 0),
            kRate));
        // A WAV file with no samples at all, as opposed to a recording of silence.
        EXPECT_TRUE(quillon::testing::writeWav(m_silence, {}, kRate));
    }

    // Runs the program to its end and returns its exit status and its non-empty lines of standard
    // output. Standard error is not part of the result.
    CommandRun run(const QStringList& arguments)
    {
        QProcess process;
        // Starts from the caller's environment, so the program still finds its libraries and
        // tools, and then replaces what would lead it to the user's desktop, files or network.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QUILLON_PLATFORM", "sim");
        environment.insert("HOME", m_home.path());
        environment.insert("QUILLON_MODEL_MANIFEST", m_manifest);
        // Nothing listens there: a download started by mistake fails at once.
        environment.insert("QUILLON_HUB", "http://127.0.0.1:9");
        // These would take precedence over HOME under the XDG rules and lead the program out of
        // the temporary folder.
        environment.remove("XDG_CONFIG_HOME");
        environment.remove("XDG_DATA_HOME");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLON_EXECUTABLE), arguments);
        // On timeout the process is killed and then waited for, so it is gone before its QProcess
        // object is destroyed. The empty result carries the status -1.
        if (!process.waitForFinished(kCommandLimitMs)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
    }

    // Declared first because the sandbox and every path below are derived from it; destroyed last,
    // so the folder is removed only after the others are done with it.
    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    const QString m_manifest = m_home.filePath(QStringLiteral("manifest.json"));
    // Points this process at the same manifest that run() passes to the program, so both read one
    // description of the model.
    quillon::testing::ScopedEnvironment m_manifestInPlace{"QUILLON_MODEL_MANIFEST",
                                                          m_manifest.toUtf8()};
    const QString m_speech = m_home.filePath(QStringLiteral("speech.wav"));
    const QString m_silence = m_home.filePath(QStringLiteral("empty.wav"));
    const QString m_report = m_home.filePath(QStringLiteral("report.json"));
};

TEST_F(TranscriptionCommands, WithoutTheFileArgumentTheSwitchIsRefusedWithStatusTwo)
{
    for (const char* command : {"--transcribe", "--local-stream"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(run({QString::fromLatin1(command)}).status, 2);
    }
}

// Checks the form of the output and not the words, as a tiny generated model cannot be expected to
// recognise the sentence.
TEST_F(TranscriptionCommands, TranscribePrintsTheLanguageAndOneLinePerSegment)
{
    const CommandRun done = run({QStringLiteral("--transcribe"), m_speech});
    ASSERT_EQ(done.status, 0) << done.lines.join('\n').toStdString();
    // With a regular expression, indexOf() wants the whole line to match, so a line that merely
    // contains the word is not taken for the language line. The result is -1 if there is none.
    const qsizetype language =
        done.lines.indexOf(QRegularExpression(QStringLiteral("language: .*")));
    ASSERT_GE(language, 0) << done.lines.join('\n').toStdString();
    // Accepts a line such as "[0.0-2.4] " followed by text: start and end with one decimal each,
    // then a space.
    const QRegularExpression segment(QStringLiteral(R"(^\[\d+\.\d-\d+\.\d\] )"));
    for (const QString& line : done.lines.mid(language + 1))
        EXPECT_TRUE(segment.match(line).hasMatch()) << line.toStdString();
}

// Only wrong usage gives status 2. A file that cannot be opened is reported in the output, so
// callers have to read the lines to notice the failure.
TEST_F(TranscriptionCommands, AFileThatCannotBeReadIsAFailureWithStatusZero)
{
    for (const char* command : {"--transcribe", "--local-stream"}) {
        SCOPED_TRACE(command);
        const CommandRun done = run({QString::fromLatin1(command), m_home.filePath("missing.wav")});
        EXPECT_EQ(done.status, 0);
        // Exactly one line may start with the failure mark, so an error reported twice fails as
        // well.
        EXPECT_TRUE(done.lines.filter(QRegularExpression(QStringLiteral("^失败:"))).size() == 1)
            << done.lines.join('\n').toStdString();
    }
}

TEST_F(TranscriptionCommands, LocalStreamReportsTheRunAndWritesItsReport)
{
    // The 8 is the playback speed and comes back in the summary line as 8.0, which the pattern
    // further down relies on.
    const CommandRun done = run({QStringLiteral("--local-stream"), m_speech, QStringLiteral("8"),
                                 QStringLiteral("--json"), m_report});
    ASSERT_EQ(done.status, 0) << done.lines.join('\n').toStdString();
    EXPECT_EQ(
        done.lines.filter(QRegularExpression(QStringLiteral("^模型加载 \\d+\\.\\d 秒$"))).size(), 1)
        << done.lines.join('\n').toStdString();
    const QStringList summary = done.lines.filter(
        QRegularExpression(QStringLiteral("^音频 \\d+\\.\\d 秒，8\\.0 倍速；停止后 ")));
    ASSERT_EQ(summary.size(), 1) << done.lines.join('\n').toStdString();
    EXPECT_EQ(done.lines.filter(QRegularExpression(QStringLiteral("^语言:"))).size(), 1);
    // With the tiny model the run itself may end as failed. That is accepted, provided no report
    // was written, and the checks of the report are then skipped.
    if (summary.front().endsWith(QStringLiteral("（失败）"))) {
        EXPECT_FALSE(QFile::exists(m_report));
        return;
    }
    QFile report(m_report);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const Result<JsonValue> parsed = parseJson(report.readAll());
    // The result is tested before it is dereferenced, so text that is not JSON ends the test here.
    ASSERT_TRUE(parsed && parsed->isObject());
    for (const char* key : {"latency", "language", "segments"})
        EXPECT_TRUE(parsed->toObject().contains(QString::fromLatin1(key))) << key;
}

// Leaves out the speed but still asks for a report, so a missing file at the end is due to the
// failed run and not to a missing switch.
TEST_F(TranscriptionCommands, LocalStreamOnEmptyAudioFailsAndWritesNoReport)
{
    const CommandRun done =
        run({QStringLiteral("--local-stream"), m_silence, QStringLiteral("--json"), m_report});
    ASSERT_EQ(done.status, 0) << done.lines.join('\n').toStdString();
    // The plain string filter finds the failure mark anywhere in a line, and it must occur in
    // exactly one.
    EXPECT_EQ(done.lines.filter(QStringLiteral("（失败）")).size(), 1)
        << done.lines.join('\n').toStdString();
    // A dash stands for no detected language; the line is accepted with or without a space after
    // the colon.
    EXPECT_TRUE(done.lines.contains(QStringLiteral("语言: -")) ||
                done.lines.contains(QStringLiteral("语言:-")))
        << done.lines.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(m_report));
}

} // namespace
} // namespace quillon
