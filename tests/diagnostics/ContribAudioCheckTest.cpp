/*
 * Checks the one-line summary of the sound taken from a recording, and the --contrib-audio-check
 * switch that prints it. The text functions are called directly with fixed figures. The command
 * cases start the built program as a child process: recordSpeech() writes an MP4, run() passes its
 * path and returns the printed lines and exit status, and leftovers() then looks for temporary
 * files in the runtime folder that run() gave the program. The case with sound needs espeak-ng
 * installed.
 */
#include "diagnostics/contribution/ContribAudioCheck.h"

#include "platform/AudioBuffer.h"
#include "recording/Mp4Writer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

constexpr int kSpeechRate = 22050; // espeak-ng's WAV output
// Skipped so that only samples reach the writer; the header would otherwise be encoded as a short
// burst of noise.
constexpr qsizetype kWavHeaderBytes = 44;

TEST(ContribAudioCheck, CodecCodesReadAsTheirCharactersOrTheirValue)
{
    // A code is read from its highest byte down, so 0x61616320 gives "aac " with its trailing
    // space. One byte outside printable ASCII, first (0x80) or last (0xff), turns the whole code
    // into its decimal value.
    const struct
    {
        std::optional<std::uint32_t> code;
        QString text;
    } cases[] = {
        {0x61616320, "aac "},
        {0x6d703461, "mp4a"},
        {0x4f707573, "Opus"},
        {0x80616263, QString::number(0x80616263u)},
        {0x616263ff, QString::number(0x616263ffu)},
        {std::nullopt, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(codecText(c.code), c.text);
    }
}

TEST(ContribAudioCheck, TheLineShowsKilobytesLengthAndBitRate)
{
    // The 1023 spare bytes show that kilobytes are rounded down: still 5120. The rate counts 1000
    // bits to the kilobit: 480 * 1024 * 8 / 30.46 is about 129,092 bits a second, shown as 129.
    // With 1024 it would show 126.
    const ExtractedAudio audio{.recordingBytes = 5120 * 1024 + 1023,
                               .audioBytes = 480 * 1024,
                               .seconds = 30.46,
                               .tracks = 1,
                               .codec = 0x61616320};
    EXPECT_EQ(audioCheckLine(audio),
              QStringLiteral(
                  "rec.mp4 5120 KB → audio.m4a 480 KB，30.5 秒， 129 kbps，音轨 1 条，编码 aac "));
    // No length is given, so the rate must come out as 0 without dividing by zero seconds, and the
    // absent codec as "?".
    EXPECT_EQ(audioCheckLine({.recordingBytes = 2048, .audioBytes = 1024}),
              QStringLiteral("rec.mp4 2 KB → audio.m4a 1 KB，0.0 秒， 0 kbps，音轨 0 条，编码 ?"));
}

class ContribAudioCommand : public ::testing::Test
{
protected:
    // A recording as the recorder writes it, its sound spoken by espeak-ng.
    void recordSpeech(const QString& path, bool withSound)
    {
        auto opened = Mp4Writer::open(path, Mp4WriterSettings{.videoSize = QSize(64, 48)}, 0);
        ASSERT_TRUE(opened);
        Mp4Writer& writer = **opened;
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::gray);
        writer.appendVideo(frame, 0);
        // The length of a silent recording, whose single frame gives none; with sound, the samples
        // decide it.
        double seconds = 1;
        if (withSound) {
            const QString wav = folder.filePath("speech.wav");
            ASSERT_EQ(QProcess::execute("espeak-ng", {"-w", wav, "the quick brown fox"}), 0);
            QFile file(wav);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray samples = file.readAll().mid(kWavHeaderBytes);
            writer.appendAudio(
                platform::AudioBuffer{{kSpeechRate, 1, platform::SampleType::Int16}, samples, 0});
            // Each mono Int16 sample takes two bytes, so 44100 bytes are 22050 samples, or one
            // second.
            seconds = double(samples.size() / 2) / kSpeechRate;
        }
        ASSERT_TRUE(writer.finish(seconds));
    }

    // The command's output lines and status, run with the real desktop's media readers.
    std::pair<QStringList, int> run(const QString& recording)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The test run may have set this variable, and the child would inherit it. The private
        // runtime folder keeps files of other runs out of what leftovers() lists.
        environment.remove("QUILLON_PLATFORM");
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLON_EXECUTABLE),
                      {QStringLiteral("--contrib-audio-check"), recording});
        EXPECT_TRUE(process.waitForFinished(60000));
        return {QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                process.exitCode()};
    }

    // Also empty when the program made no "quillon" folder at all, since QDir lists a missing
    // folder as having no entries.
    QStringList leftovers() const
    {
        return QDir(runtime.filePath("quillon")).entryList({"quillon-contrib-*"}, QDir::Files);
    }

    QTemporaryDir folder;
    QTemporaryDir runtime;
};

TEST_F(ContribAudioCommand, SpokenSoundComesOutAsOneAacTrack)
{
    const QString recording = folder.filePath("rec.mp4");
    recordSpeech(recording, true);
    const auto [lines, status] = run(recording);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 1) << qPrintable(lines.join(u'\n'));
    // The sizes and the rate vary with the voice and the encoder, so only their form is fixed,
    // while the single track and the codec are matched exactly. The one captured group is the
    // length in seconds.
    static const QRegularExpression form(
        QStringLiteral("^rec\\.mp4 \\d+ KB → audio\\.m4a \\d+ KB，(\\d+\\.\\d) 秒， \\d+ "
                       "kbps，音轨 1 条，编码 aac $"));
    const QRegularExpressionMatch match = form.match(lines.front());
    ASSERT_TRUE(match.hasMatch()) << qPrintable(lines.front());
    // The spoken phrase lasts longer than this, so a track that is present but nearly empty fails.
    EXPECT_GT(match.captured(1).toDouble(), 0.5);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ContribAudioCommand, ARecordingWithoutSoundGivesNothingAndStatusOne)
{
    const QString recording = folder.filePath("rec.mp4");
    recordSpeech(recording, false);
    const auto [lines, status] = run(recording);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(lines, QStringList{QStringLiteral("没拷出来")});
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ContribAudioCommand, WithoutItsPathTheSwitchIsRefused)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--contrib-audio-check")});
    ASSERT_TRUE(process.waitForFinished(60000));
    // Status 2 marks wrong usage, apart from the 1 given when a recording yields no sound.
    EXPECT_EQ(process.exitCode(), 2);
}

} // namespace
