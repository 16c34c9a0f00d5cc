// The simulated microphone's WAV reader: what it reads, and what its refusals say.
#include "platform/sim/WavData.h"
#include "core/Files.h"
#include "tests/platform/WavBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::wavFile;

namespace {

// The form header takes 12 bytes, the chunk's name and size 8, and the fields before this one 14:
// 12 + 8 + 14 = 34.
constexpr qsizetype kBitsOffset = 34; // bits per sample in the 16-byte format chunk
constexpr qsizetype kFormEnd = 12;    // "RIFF", its size, "WAVE"

QString written(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    // The path is returned even when writing fails; the failed expectation marks the test, and the
    // reader then meets whatever is there.
    EXPECT_TRUE(writeAtomically(path, bytes));
    return path;
}

} // namespace

TEST(SimWavData, ReadsTheFormatAndSamplesOfAPcmFile)
{
    QTemporaryDir dir;
    const auto wav = platform::sim::readWav(written(dir, "clip.wav", wavFile(0.5)));
    ASSERT_TRUE(wav) << wav.error().message.toStdString();
    EXPECT_EQ(wav->format.sampleRate, 8000);
    EXPECT_EQ(wav->format.channels, 1);
    EXPECT_EQ(wav->format.sampleType, platform::SampleType::Int16);
    // The size counts bytes: half a second at 8000 Hz is 4000 samples of 2 bytes each.
    EXPECT_EQ(wav->samples.size(), 8000);
}

TEST(SimWavData, ARefusedFileSaysWhatWasWrong)
{
    QTemporaryDir dir;
    QByteArray eightBit = wavFile(0.5);
    // The field is little-endian, so this sets its low byte; the high byte of 16 is already 0.
    eightBit[kBitsOffset] = 8;
    QByteArray notWave = wavFile(0.5);
    // Four bytes replace the four of "WAVE", so all later offsets stay valid.
    notWave.replace(8, 4, "AVI ");
    struct Case
    {
        const char* label;
        std::optional<QByteArray> bytes; // none: no file at all
        ErrorKind kind;
        QString named;
    };
    // The last row keeps 12 + 24 = 36 bytes: the form header and the whole format chunk, cut just
    // before the data chunk's name.
    const std::vector<Case> cases{
        {"no file", std::nullopt, ErrorKind::NotFound, {}},
        {"another RIFF form", notWave, ErrorKind::Malformed, "is not a WAVE file"},
        {"8-bit samples", eightBit, ErrorKind::Unsupported, "format 1 of 8 bits"},
        {"a format without data", wavFile(0.5).left(kFormEnd + 24), ErrorKind::Malformed,
         "no audio data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rows with bytes write over the same clip.wav, while missing.wav is never written.
        const QString path =
            c.bytes ? written(dir, "clip.wav", *c.bytes) : dir.filePath("missing.wav");
        const auto wav = platform::sim::readWav(path);
        ASSERT_FALSE(wav);
        EXPECT_EQ(wav.error().kind, c.kind);
        EXPECT_TRUE(wav.error().message.contains(c.named)) << wav.error().message.toStdString();
    }
}
