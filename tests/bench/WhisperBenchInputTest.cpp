// whisper-bench refuses arguments and audio it cannot use, with a message and status 2, before
// it writes or loads any model.
#include "bench/WavFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A WAVE header of 16-bit PCM with the given rate and channels, and a little silence.
QByteArray wavHeader(quint32 rate, quint16 channels)
{
    QByteArray bytes;
    const auto put = [&](quint32 value, int count) {
        // The lowest byte goes first, as RIFF wants its numbers: 16000 is 0x3E80, so put(16000, 4)
        // appends 80 3E 00 00.
        for (int i = 0; i < count; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    const quint32 dataBytes = 64;
    bytes += "RIFF";
    // The RIFF size counts what follows this field: 36 bytes of header and 64 of data make 100.
    put(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    // Bytes per second, kept consistent with the other fields: 8000 Hz in 2 channels gives 32000.
    // Only the rate or the channel count is then odd in a refused file.
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    bytes += "data";
    put(dataBytes, 4);
    bytes += QByteArray(dataBytes, '\0');
    return bytes;
}

struct Refusal
{
    const char* label;
    QStringList arguments;
    // A piece of the message expected on standard error. Status 2 alone would also pass a case
    // that was refused for some other reason.
    const char* mentions;
};

} // namespace

TEST(WhisperBenchInput, BadArgumentsAndAudioAreRefusedWithStatusTwo)
{
    QTemporaryDir dir;
    // The file is flushed and closed as the lambda returns, so the bench process finds the whole
    // header on disk.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    };
    const QString oneHertz = write("1hz.wav", wavHeader(1, 1));
    const QString manyChannels = write("channels.wav", wavHeader(16000, 1000));
    // Nobody ever writes to this FIFO, so a plain blocking open for reading would hang. The case
    // passes only if the kind of file is checked before that.
    const QString fifo = dir.filePath("fifo.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The number cases differ in where they fail: "3s" starts as a number but does not end as one,
    // while 1e12 is a well-formed number that is out of range.
    const Refusal refusals[] = {
        {"negative seconds", {"--size", "tiny", "--seconds", "-1"}, "--seconds -1"},
        {"seconds not a number", {"--size", "tiny", "--seconds", "nan"}, "--seconds nan"},
        {"seconds beyond any use", {"--size", "tiny", "--seconds", "1e12"}, "--seconds 1e12"},
        {"seconds with trailing text", {"--size", "tiny", "--seconds", "3s"}, "--seconds 3s"},
        {"far too many threads", {"--size", "tiny", "--threads", "100000"}, "--threads 100000"},
        {"no threads", {"--size", "tiny", "--threads", "0"}, "--threads 0"},
        {"a fraction of a thread", {"--size", "tiny", "--threads", "1.5"}, "whole number"},
        {"a fraction of a token", {"--size", "tiny", "--workload-tokens", "2.5"}, "whole number"},
        {"more tokens than the context",
         {"--size", "tiny", "--workload-tokens", "1000"},
         "--workload-tokens 1000"},
        {"an unknown decoder form", {"--size", "tiny", "--decoder-weights", "q4"}, "usage"},
        {"a folder's model made to speak", {"--model", dir.path(), "--speaking"}, "usage"},
        {"a folder as audio", {"--size", "tiny", "--wav", dir.path()}, "not a regular file"},
        {"a FIFO as audio", {"--size", "tiny", "--wav", fifo}, "not a regular file"},
        {"a 1 Hz header", {"--size", "tiny", "--wav", oneHertz}, "1 Hz"},
        {"a thousand channels", {"--size", "tiny", "--wav", manyChannels}, "1000 channels"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.label);
        QProcess bench;
        bench.start(QStringLiteral(QUILLON_WHISPER_BENCH), r.arguments);
        // Also false when the program could not be started. The limit turns a hang, as on the
        // FIFO, into a failure, and QProcess kills the program when it is destroyed.
        ASSERT_TRUE(bench.waitForFinished(30000));
        // Checked beside the exit code because that code means nothing after a crash.
        EXPECT_EQ(bench.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(bench.exitCode(), 2);
        const QString error = QString::fromUtf8(bench.readAllStandardError());
        EXPECT_TRUE(error.contains(QString::fromUtf8(r.mentions))) << error.toStdString();
    }
}

TEST(WhisperBenchInput, AnOrdinaryWaveFileIsReadAt16kHz)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("8k.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wavHeader(8000, 2));
    // Closing flushes QFile's buffer; readWavFile opens the path by itself and would otherwise
    // find an empty or short file.
    file.close();
    const auto samples = quillon::whisper::readWavFile(path.toStdString());
    ASSERT_TRUE(samples) << samples.error().message.toStdString();
    // The 64 data bytes hold 4 bytes per stereo frame, so 16 frames. Doubling the rate makes 32,
    // and the two channels become one, or the count would be 64.
    EXPECT_EQ(samples->size(), 32u) << "16 stereo frames at 8 kHz make 32 samples at 16 kHz";
}
