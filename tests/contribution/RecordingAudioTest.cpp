// The sound of a session's recording sent on its own: rec.mp4 recorded from espeak-ng speech
// gives an M4A copy with the same samples and no picture; a recording that is a link is never
// read.
#include "UploadFixture.h"

#include "contribution/QueueDrain.h"
#include "contribution/UploadParts.h"
#include "platform/AudioBuffer.h"
#include "platform/MediaDuration.h"
#include "platform/RecordedMedia.h"
#include "platform/linux/FfmpegAacEncode.h"
#include "platform/linux/FfmpegAudioTrackCopy.h"
#include "recording/AudioLoading.h"
#include "recording/Mp4Writer.h"

#include <QProcess>

#include <algorithm>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::UploadTest;

namespace {

constexpr int kSpeechRate = 22050; // espeak-ng's WAV output
constexpr qsizetype kWavHeaderBytes = 44;

class RecordingAudio : public UploadTest
{
protected:
    // A recording as the recorder writes it: a short picture and the spoken sound.
    void recordSpeech(const QString& path)
    {
        const QString wav = home.filePath("speech.wav");
        ASSERT_EQ(QProcess::execute("espeak-ng", {"-w", wav, "the quick brown fox"}), 0);
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray samples = file.readAll().mid(kWavHeaderBytes);
        auto opened = Mp4Writer::open(path, Mp4WriterSettings{.videoSize = QSize(64, 48)}, 0);
        ASSERT_TRUE(opened);
        Mp4Writer& writer = **opened;
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::gray);
        writer.appendVideo(frame, 0);
        writer.appendAudio(
            platform::AudioBuffer{{kSpeechRate, 1, platform::SampleType::Int16}, samples, 0});
        spoken = double(samples.size() / 2) / kSpeechRate;
        ASSERT_TRUE(writer.finish(spoken));
    }

    double spoken = 0;
};

TEST_F(RecordingAudio, TheSoundComesOutWithoutThePicture)
{
    const QString session = makeSession("abcd");
    const QString recording = QDir(session).filePath("rec.mp4");
    recordSpeech(recording);
    const std::optional<QString> audio = extractAudio(recording);
    ASSERT_TRUE(audio);
    EXPECT_TRUE(audio->endsWith(".m4a"));
    EXPECT_TRUE(platform::recordedMedia().hasAudioTrack(*audio));
    EXPECT_FALSE(platform::recordedMedia().frameAt(*audio, 0.1, 0.07)) << "no picture";
    const std::optional<double> length = platform::mediaDuration().seconds(*audio);
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, spoken, 0.2);
    EXPECT_LT(QFileInfo(*audio).size(), QFileInfo(recording).size());
    removeFiles({*audio});

    // Packed and sent as "audio.m4a".
    enqueueDue(session);
    runToEnd(drainQueue(RunAbortsFirst::no));
    bool sent = false;
    for (const auto& part : mock.storedParts())
        if (part.name == "audio.m4a") {
            sent = true;
            EXPECT_EQ(part.type, "audio/mp4");
        }
    EXPECT_TRUE(sent);
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

// A sound the M4A container cannot hold as it is (here PCM, in a WAV file) is encoded as AAC.
TEST_F(RecordingAudio, ASoundTheContainerCannotHoldIsEncodedAnew)
{
    const QString wav = home.filePath("speech.wav");
    ASSERT_EQ(QProcess::execute("espeak-ng", {"-w", wav, "the quick brown fox"}), 0);
    const double seconds = double(QFileInfo(wav).size() - kWavHeaderBytes) / 2 / kSpeechRate;
    const QString copy = home.filePath("copy.m4a");
    ASSERT_TRUE(platform::FfmpegAudioTrackCopy().copyFirstAudioTrack(wav, copy));
    EXPECT_TRUE(platform::recordedMedia().hasAudioTrack(copy));
    const std::optional<double> length = platform::mediaDuration().seconds(copy);
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, seconds, 0.1);
    const std::vector<float> samples = loadAudioSamples(copy).value();
    ASSERT_FALSE(samples.empty());
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 0.1f) << "the speech is heard";
}

// The encoder itself, straight from the WAV's stream: an AAC copy where it can write, nothing
// where it cannot.
TEST_F(RecordingAudio, TheAacEncoderWritesWhereItCanAndFailsWhereItCannot)
{
    const QString wav = home.filePath("speech.wav");
    ASSERT_EQ(QProcess::execute("espeak-ng", {"-w", wav, "the quick brown fox"}), 0);
    const auto encoded = [&](const QString& destination) {
        const platform::FfmpegInput input(wav, std::chrono::seconds(30));
        return input && platform::encodeAsAac(input, 0, destination);
    };
    const QString copy = home.filePath("encoded.m4a");
    ASSERT_TRUE(encoded(copy));
    EXPECT_TRUE(platform::recordedMedia().hasAudioTrack(copy));
    EXPECT_FALSE(encoded(home.filePath("missing/encoded.m4a")));
}

TEST_F(RecordingAudio, ALinkedRecordingAndOneWithoutSoundGiveNothing)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("rec.mp4");
    recordSpeech(outside);
    const QString session = makeSession("abcd");
    const QString linked = QDir(session).filePath("rec.mp4");
    ASSERT_TRUE(QFile::link(outside, linked));
    EXPECT_FALSE(extractAudio(linked));

    write(session, "notes.mp4", "not a recording");
    EXPECT_FALSE(extractAudio(QDir(session).filePath("notes.mp4")));
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

// The Linux copier itself: the track goes over whole, and a copy that cannot be made leaves
// nothing behind.
TEST_F(RecordingAudio, FfmpegCopiesTheTrackOrLeavesNothing)
{
    const QString recording = home.filePath("rec.mp4");
    recordSpeech(recording);
    const platform::FfmpegAudioTrackCopy copier;
    const QString copy = home.filePath("audio.m4a");
    ASSERT_TRUE(copier.copyFirstAudioTrack(recording, copy));
    const std::optional<double> length = platform::mediaDuration().seconds(copy);
    ASSERT_TRUE(length);
    EXPECT_NEAR(*length, spoken, 0.2);

    const QString intoNoFolder = home.filePath("missing/audio.m4a");
    EXPECT_FALSE(copier.copyFirstAudioTrack(recording, intoNoFolder));
    EXPECT_FALSE(QFileInfo::exists(intoNoFolder));
    write(home.path(), "notes.mp4", "not a recording");
    const QString fromNoRecording = home.filePath("notes.m4a");
    EXPECT_FALSE(copier.copyFirstAudioTrack(home.filePath("notes.mp4"), fromNoRecording));
    EXPECT_FALSE(QFileInfo::exists(fromNoRecording));
}

} // namespace
